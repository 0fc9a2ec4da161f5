// Fuzz target for the WAV reader: any bytes give a sound or nothing. A sound
// holds whole frames of a format the mixer takes, never more bytes than the
// input, and survives being written and read again unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/media/wav.h"

namespace {
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "wav_fuzz: %s\n", what);
    abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto wav = qv::ParseWav(data, size);
  if (!wav) return 0;
  Check(wav->channels == 1 || wav->channels == 2, "channels");
  Check(wav->bitsPerSample == 8 || wav->bitsPerSample == 16, "bits");
  Check(!wav->samples.empty() && wav->samples.size() % wav->BlockAlign() == 0, "whole frames");
  Check(wav->samples.size() <= size, "more bytes than the input");
  std::vector<uint8_t> again = qv::EncodeWav(*wav);
  auto back = qv::ParseWav(again.data(), again.size());
  Check(back && back->samples == wav->samples && back->sampleRate == wav->sampleRate &&
            back->channels == wav->channels && back->bitsPerSample == wav->bitsPerSample,
        "round trip");
  return 0;
}
