// WAV files: the RIFF reader and writer of the sound layer.
//
// Only plain PCM is read (format 1, 8 or 16 bits, 1 or 2 channels): what the
// client's sound files are and what the stand-in set is written as. Every
// read of the file's bytes is checked against its length; a file that is
// not such a WAV (missing, empty, cut short, another format, a folder) gives
// nothing, never a partial sound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct WavData {
  uint16_t channels = 1;
  uint32_t sampleRate = 22050;
  uint16_t bitsPerSample = 16;
  std::vector<uint8_t> samples;  // the data chunk as stored, frames interleaved

  uint32_t BlockAlign() const { return static_cast<uint32_t>(channels) * (bitsPerSample / 8); }
  // Whole frames in the data chunk.
  uint32_t Frames() const { return BlockAlign() ? static_cast<uint32_t>(samples.size() / BlockAlign()) : 0; }
};

// Reads a WAV from its bytes: "RIFF", "WAVE", a "fmt " chunk of PCM and a
// "data" chunk, other chunks skipped. A data chunk that claims more bytes
// than the file holds is taken to the file's end (as writers that stream
// leave it); a "fmt " chunk that is cut short, or no data at all, is no WAV.
std::optional<WavData> ParseWav(const uint8_t* bytes, size_t size);
std::optional<WavData> ReadWavFile(const std::string& path);

std::vector<uint8_t> EncodeWav(const WavData& wav);
// False when the file could not be written whole.
bool WriteWavFile(const std::string& path, const WavData& wav);

// 16-bit mono samples as a WAV.
WavData MonoPcm16(uint32_t sampleRate, const std::vector<int16_t>& samples);
// The samples of a 16-bit WAV, channel 0 (empty for other formats).
std::vector<int16_t> Pcm16Channel0(const WavData& wav);

}  // namespace qv
