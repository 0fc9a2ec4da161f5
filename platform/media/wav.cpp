#include "platform/media/wav.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace qv {

namespace {

constexpr size_t kMaxWavBytes = 64u << 20;  // no sound of the client comes near

// A checked little-endian reader over the file's bytes.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Has(size_t at, size_t len) const { return at <= n_ && len <= n_ - at; }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(p_[at] | p_[at + 1] << 8); }
  uint32_t U32(size_t at) const {
    return static_cast<uint32_t>(p_[at]) | static_cast<uint32_t>(p_[at + 1]) << 8 |
           static_cast<uint32_t>(p_[at + 2]) << 16 | static_cast<uint32_t>(p_[at + 3]) << 24;
  }
  bool Tag(size_t at, const char* tag) const { return Has(at, 4) && std::memcmp(p_ + at, tag, 4) == 0; }
  const uint8_t* At(size_t at) const { return p_ + at; }
  size_t Size() const { return n_; }

 private:
  const uint8_t* p_;
  size_t n_;
};

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::optional<WavData> ParseWav(const uint8_t* bytes, size_t size) {
  Reader r(bytes, size);
  if (!r.Tag(0, "RIFF") || !r.Tag(8, "WAVE")) return std::nullopt;
  std::optional<WavData> fmt;
  size_t at = 12;
  while (r.Has(at, 8)) {
    uint32_t len = r.U32(at + 4);
    size_t body = at + 8;
    if (r.Tag(at, "fmt ")) {
      if (len < 16 || !r.Has(body, 16)) return std::nullopt;
      uint16_t format = r.U16(body);
      WavData w;
      w.channels = r.U16(body + 2);
      w.sampleRate = r.U32(body + 4);
      w.bitsPerSample = r.U16(body + 14);
      if (format != 1 || (w.channels != 1 && w.channels != 2) || (w.bitsPerSample != 8 && w.bitsPerSample != 16) ||
          w.sampleRate < 1000 || w.sampleRate > 192000)
        return std::nullopt;
      fmt = std::move(w);
    } else if (r.Tag(at, "data")) {
      if (!fmt) return std::nullopt;
      size_t take = r.Has(body, len) ? len : r.Size() - body;
      take -= take % fmt->BlockAlign();
      if (take == 0) return std::nullopt;
      fmt->samples.assign(r.At(body), r.At(body) + take);
      return fmt;
    }
    if (!r.Has(body, len)) return std::nullopt;
    at = body + len + (len & 1);
  }
  return std::nullopt;
}

std::optional<WavData> ReadWavFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<uint64_t>(st.st_size) > kMaxWavBytes)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseWav(bytes.data(), bytes.size());
}

std::vector<uint8_t> EncodeWav(const WavData& w) {
  std::vector<uint8_t> out;
  uint32_t dataLen = static_cast<uint32_t>(w.samples.size());
  PutTag(out, "RIFF");
  PutU32(out, 36 + dataLen + (dataLen & 1));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, w.channels);
  PutU32(out, w.sampleRate);
  PutU32(out, w.sampleRate * w.BlockAlign());
  PutU16(out, static_cast<uint16_t>(w.BlockAlign()));
  PutU16(out, w.bitsPerSample);
  PutTag(out, "data");
  PutU32(out, dataLen);
  out.insert(out.end(), w.samples.begin(), w.samples.end());
  if (dataLen & 1) out.push_back(0);
  return out;
}

bool WriteWavFile(const std::string& path, const WavData& wav) {
  std::vector<uint8_t> bytes = EncodeWav(wav);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

WavData MonoPcm16(uint32_t sampleRate, const std::vector<int16_t>& samples) {
  WavData w;
  w.channels = 1;
  w.sampleRate = sampleRate;
  w.bitsPerSample = 16;
  w.samples.reserve(samples.size() * 2);
  for (int16_t s : samples) {
    w.samples.push_back(static_cast<uint8_t>(s & 0xFF));
    w.samples.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
  }
  return w;
}

std::vector<int16_t> Pcm16Channel0(const WavData& w) {
  std::vector<int16_t> out;
  if (w.bitsPerSample != 16 || w.BlockAlign() == 0) return out;
  for (size_t at = 0; at + w.BlockAlign() <= w.samples.size(); at += w.BlockAlign())
    out.push_back(static_cast<int16_t>(w.samples[at] | w.samples[at + 1] << 8));
  return out;
}

}  // namespace qv
