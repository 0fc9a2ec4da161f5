#include "platform/media/wav.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string U32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return "fmt " + U32(16) + std::string{char(format), char(format >> 8), char(channels), 0} + U32(rate) +
         U32(rate * align) + std::string{char(align), 0, char(bits), 0};
}

TEST(WavTest, ReaderTakesPlainPcmOnly) {
  const std::string pcm16 = Fmt(1, 1, 22050, 16);
  struct Case {
    const char* label;
    std::string bytes;
    bool ok;
    size_t sampleBytes;
  } cases[] = {
      {"16-bit mono", "RIFF" + U32(40) + "WAVE" + pcm16 + "data" + U32(4) + "abcd", true, 4},
      {"8-bit stereo", "RIFF" + U32(40) + "WAVE" + Fmt(1, 2, 8000, 8) + "data" + U32(4) + "abcd", true, 4},
      {"a chunk to skip, odd length padded", "RIFF" + U32(0) + "WAVE" + pcm16 + "LIST" + U32(3) + "xyz" + std::string(1, 0) +
                                                "data" + U32(2) + "ab", true, 2},
      {"data longer than the file: to its end", "RIFF" + U32(0) + "WAVE" + pcm16 + "data" + U32(0xFFFFFFFF) + "abcdef",
       true, 6},
      {"a half frame at the end is dropped", "RIFF" + U32(0) + "WAVE" + pcm16 + "data" + U32(5) + "abcde", true, 4},
      {"no RIFF", "RIFX" + U32(40) + "WAVE" + pcm16 + "data" + U32(4) + "abcd", false, 0},
      {"not WAVE", "RIFF" + U32(40) + "AVI " + pcm16 + "data" + U32(4) + "abcd", false, 0},
      {"compressed", "RIFF" + U32(40) + "WAVE" + Fmt(2, 1, 22050, 16) + "data" + U32(4) + "abcd", false, 0},
      {"24 bits", "RIFF" + U32(40) + "WAVE" + Fmt(1, 1, 22050, 24) + "data" + U32(6) + "abcdef", false, 0},
      {"no channels", "RIFF" + U32(40) + "WAVE" + Fmt(1, 0, 22050, 16) + "data" + U32(4) + "abcd", false, 0},
      {"data before fmt", "RIFF" + U32(40) + "WAVE" + "data" + U32(4) + "abcd" + pcm16, false, 0},
      {"fmt cut short", "RIFF" + U32(40) + "WAVE" + pcm16.substr(0, 14), false, 0},
      {"a chunk past the end", "RIFF" + U32(40) + "WAVE" + pcm16 + "junk" + U32(1000) + "ab", false, 0},
      {"no data", "RIFF" + U32(40) + "WAVE" + pcm16, false, 0},
      {"empty data", "RIFF" + U32(40) + "WAVE" + pcm16 + "data" + U32(0), false, 0},
      {"empty", "", false, 0},
  };
  for (const auto& k : cases) {
    auto b = Bytes(k.bytes);
    auto w = ParseWav(b.data(), b.size());
    EXPECT_EQ(w.has_value(), k.ok) << k.label;
    if (w) {
      EXPECT_EQ(w->samples.size(), k.sampleBytes) << k.label;
    }
  }
}

TEST(WavTest, WriteThenReadAndFilesThatAreNoSound) {
  char tmpl[] = "/tmp/qv-wav-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  WavData w = MonoPcm16(22050, {0, 1000, -1000, 32767, -32768});
  ASSERT_TRUE(WriteWavFile((dir / "a.wav").string(), w));
  auto back = ReadWavFile((dir / "a.wav").string());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sampleRate, 22050u);
  EXPECT_EQ(Pcm16Channel0(*back), (std::vector<int16_t>{0, 1000, -1000, 32767, -32768}));
  fs::create_directories(dir / "folder.wav");
  std::ofstream(dir / "empty.wav");
  EXPECT_FALSE(ReadWavFile((dir / "folder.wav").string()));
  EXPECT_FALSE(ReadWavFile((dir / "empty.wav").string()));
  EXPECT_FALSE(ReadWavFile((dir / "missing.wav").string()));
  EXPECT_FALSE(WriteWavFile((dir / "nowhere" / "b.wav").string(), w));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
