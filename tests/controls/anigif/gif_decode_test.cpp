// The scanner, the LZW decoder and the frame strip, against the file's own
// structure and against giflib; the composited frames against the reference
// compositor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/anigif/gif_picture.h"
#include "gif_fixtures.h"

namespace qv::test {
namespace {

WFrame Solid(int w, int h, uint8_t index, bool gce = false) {
  WFrame f;
  f.width = w;
  f.height = h;
  f.pixels.assign(static_cast<size_t>(w * h), index);
  f.gce = gce;
  return f;
}

WGif TwoFrames() {
  WGif g;
  g.width = g.height = 16;
  g.globalTable = Ramp(4);
  g.loops = 0;
  WFrame a = Solid(16, 16, 1, true), b = Solid(8, 8, 2, true);
  a.delay = 10;
  b.delay = 25;
  b.left = 4;
  b.top = 2;
  g.frames = {a, b};
  return g;
}

struct ScanCase {
  std::string label;
  std::vector<uint8_t> bytes;
  int frames;
  int width, height, loops;
  std::vector<int> delays, disposals, transparent, transIndex;
};

std::vector<ScanCase> ScanCases() {
  std::vector<ScanCase> cases;
  cases.push_back({"two frames, loops 0, delays 10 and 25", WriteGif(TwoFrames()), 2, 16, 16, 0, {100, 250}, {0, 0},
                   {0, 0}, {0, 0}});
  {
    WGif g = TwoFrames();
    g.frames[0].disposal = 3;
    g.frames[1].disposal = 3;
    cases.push_back({"disposal 3 reads 0 before frame 1 and stays 3 after", WriteGif(g), 2, 16, 16, 0, {100, 250},
                     {0, 3}, {0, 0}, {0, 0}});
  }
  {
    WGif g = TwoFrames();
    g.frames[0].disposal = 5;
    g.frames[1].disposal = 7;
    cases.push_back({"disposal values 4-7 keep their low two bits", WriteGif(g), 2, 16, 16, 0, {100, 250}, {1, 3},
                     {0, 0}, {0, 0}});
  }
  {
    WGif g = TwoFrames();
    g.frames = {Solid(20, 4, 1)};
    g.frames[0].left = 10;
    cases.push_back({"the logical size comes from the frames, not the header", WriteGif(g), 1, 30, 4, 0, {0}, {0},
                     {0}, {0}});
  }
  {
    WGif g = TwoFrames();
    g.comment = true;
    g.loops = 3;
    cases.push_back({"comments, plain text and zero bytes between frames change nothing", WriteGif(g), 2, 16, 16, 3,
                     {100, 250}, {0, 0}, {0, 0}, {0, 0}});
  }
  {
    auto b = WriteGif(TwoFrames());
    auto first = WriteGif([] {
      WGif g = TwoFrames();
      g.frames.pop_back();
      return g;
    }());
    first.back() = 0x99;  // a stray byte where the next block should start
    first.insert(first.end(), b.end() - 20, b.end());
    cases.push_back({"a stray byte ends the scan with the frames so far", first, 1, 16, 16, 0, {100}, {0}, {0}, {0}});
  }
  {
    WGif g = TwoFrames();
    g.frames[1].transparent = true;
    g.frames[1].transIndex = 3;
    g.frames[0].transIndex = 2;  // written, but without the flag it is not read
    cases.push_back({"transparency only with its flag", WriteGif(g), 2, 16, 16, 0, {100, 250}, {0, 0}, {0, 1},
                     {0, 3}});
  }
  {
    WGif g = TwoFrames();
    g.globalTable.clear();
    g.frames[0].localTable = Ramp(4);
    cases.push_back({"an image without any colour table fails the whole load", WriteGif(g), 0, 0, 0, 0, {}, {}, {},
                     {}});
  }
  {
    WGif g = TwoFrames();
    g.signature = "gIf87A";
    cases.push_back({"the signature in any case", WriteGif(g), 2, 16, 16, 0, {100, 250}, {0, 0}, {0, 0}, {0, 0}});
    g.signature = "GIF90a";
    cases.push_back({"another version is no GIF", WriteGif(g), 0, 0, 0, 0, {}, {}, {}, {}});
  }
  cases.push_back({"fewer than six bytes", {'G', 'I', 'F', '8', '9'}, 0, 0, 0, 0, {}, {}, {}, {}});
  {
    auto b = WriteGif(TwoFrames());
    b.resize(13 + 6);  // inside the global table
    cases.push_back({"a cut in the global table", b, 0, 0, 0, 0, {}, {}, {}, {}});
  }
  return cases;
}

TEST(GifScan, BlocksFramesAndTables) {
  for (const auto& c : ScanCases()) {
    GifPicture p;
    ASSERT_EQ(ScanGifBlocks(p, c.bytes), c.frames) << c.label;
    if (c.frames == 0) continue;
    EXPECT_EQ(p.m_lWidth, c.width) << c.label;
    EXPECT_EQ(p.m_lHeight, c.height) << c.label;
    EXPECT_EQ(p.m_lLoops, c.loops) << c.label;
    for (int i = 0; i < c.frames; ++i) {
      const GifFrame& f = p.m_aFrames[static_cast<size_t>(i)];
      EXPECT_EQ(f.delay, c.delays[static_cast<size_t>(i)]) << c.label << " frame " << i + 1;
      EXPECT_EQ(f.disposal, c.disposals[static_cast<size_t>(i)]) << c.label << " frame " << i + 1;
      EXPECT_EQ(f.transparent, c.transparent[static_cast<size_t>(i)]) << c.label << " frame " << i + 1;
      EXPECT_EQ(f.transIndex, c.transIndex[static_cast<size_t>(i)]) << c.label << " frame " << i + 1;
    }
  }
}

// Cut at every length: a frame counts once its LZW minimum code size byte is
// in; its block then runs at most to the end of the data, and the load draws
// what there is.
TEST(GifScan, TruncationAtEveryOffsetOfATwoFrameFile) {
  WGif g = TwoFrames();
  g.frames[1].localTable = Ramp(8, 3);
  g.frames[1].pixels = Noise(8, 8, 8, 4);
  const auto full = WriteGif(g);
  std::vector<size_t> codeSizeAt;
  {
    GifPicture p;
    ASSERT_EQ(ScanGifBlocks(p, full), 2);
    for (const auto& b : p.m_aBlocks) {
      size_t at = static_cast<size_t>(b.start - 1) + 10;
      if (full[static_cast<size_t>(b.start - 1) + 9] & 0x80) at += size_t{3} << ((full[static_cast<size_t>(b.start - 1) + 9] & 7) + 1);
      codeSizeAt.push_back(at);
    }
  }
  for (size_t len = 0; len <= full.size(); ++len) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
    int expected = 0;
    for (size_t at : codeSizeAt) expected += len > at ? 1 : 0;
    GifPicture p;
    ASSERT_EQ(ScanGifBlocks(p, cut), expected) << "cut at " << len;
    for (const auto& b : p.m_aBlocks) EXPECT_LE(b.start - 1 + b.length, static_cast<int64_t>(len)) << "cut at " << len;
    GifPicture loaded;
    EXPECT_EQ(LoadGifPicture(loaded, cut), expected) << "cut at " << len;
    loaded.m_sngScaleX = loaded.m_sngScaleY = 1;
    RgbSurface s;
    s.Create(16, 16);
    for (int i = 1; i <= loaded.FrameCount(); ++i) PaintCurrentFrame(loaded, i, s);
  }
}

// Raw code streams: codes and their widths, packed least significant bit first.
std::vector<uint8_t> Pack(const std::vector<std::pair<int, int>>& codes) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (auto [code, width] : codes) {
    acc |= static_cast<uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits) out.push_back(static_cast<uint8_t>(acc));
  return out;
}

std::vector<uint8_t> Decoded(const WFrame& f) {
  WGif g;
  g.globalTable = Ramp(4);
  g.frames = {f};
  GifPicture p;
  if (LoadGifPicture(p, WriteGif(g)) != 1) return {};
  return {p.strip.px.begin(), p.strip.px.end()};
}

TEST(GifDecoder, BrokenCodeStreamsEndTheFrameKeepingWhatWasDecoded) {
  struct Case {
    std::string label;
    int minCodeSize;
    std::vector<uint8_t> data;
    std::vector<uint8_t> expected;  // of a 6 × 1 frame
  };
  const std::vector<Case> cases = {
      {"a self-referencing code", 2, Pack({{4, 3}, {1, 3}, {6, 3}, {5, 3}}), {1, 1, 1, 0, 0, 0}},
      {"a code above the next free one", 2, Pack({{4, 3}, {1, 3}, {7, 3}, {2, 3}}), {1, 0, 0, 0, 0, 0}},
      {"a non-literal first code after a clear", 2, Pack({{4, 3}, {6, 3}, {1, 3}}), {0, 0, 0, 0, 0, 0}},
      {"a non-literal first code after a second clear", 2, Pack({{4, 3}, {2, 3}, {4, 3}, {6, 3}}), {2, 0, 0, 0, 0, 0}},
      {"no clear code first", 2, Pack({{3, 3}, {2, 3}, {5, 3}}), {3, 2, 0, 0, 0, 0}},
      {"the end code ends it; data after it is ignored", 2, Pack({{4, 3}, {1, 3}, {5, 3}, {2, 3}, {2, 3}}),
       {1, 0, 0, 0, 0, 0}},
      {"more pixels than the frame holds", 2, Pack({{4, 3}, {1, 3}, {6, 3}, {7, 3}, {7, 4}, {5, 4}}),
       {1, 1, 1, 1, 1, 1}},
      {"minimum code size 0", 0, {0x01, 0x02, 0x03}, {0, 0, 0, 0, 0, 0}},
      {"minimum code size 1", 1, {0x01, 0x02, 0x03}, {0, 0, 0, 0, 0, 0}},
      {"minimum code size 9", 9, {0x01, 0x02, 0x03}, {0, 0, 0, 0, 0, 0}},
      {"minimum code size 12", 12, {0x01, 0x02, 0x03}, {0, 0, 0, 0, 0, 0}},
      {"minimum code size 255", 255, {0x01, 0x02, 0x03}, {0, 0, 0, 0, 0, 0}},
      {"no data at all", 2, {}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    WFrame f;
    f.width = 6;
    f.minCodeSize = c.minCodeSize;
    f.rawData = c.data.empty() ? std::vector<uint8_t>{0} : c.data;
    if (c.data.empty()) f.rawData.clear(), f.pixels.clear();
    WGif g;
    g.globalTable = Ramp(4);
    g.frames = {f};
    auto bytes = WriteGif(g);
    if (c.data.empty()) {
      // An image block whose data is only its terminator.
      bytes = {'G', 'I', 'F', '8', '9', 'a', 6, 0, 1, 0, 0x81, 0, 0};
      auto t = Ramp(4);
      PutTable(bytes, t);
      for (int b : {0x2C, 0, 0, 0, 0, 6, 0, 1, 0, 0, 2, 0, 0x3B}) bytes.push_back(static_cast<uint8_t>(b));
    }
    GifPicture p;
    ASSERT_EQ(LoadGifPicture(p, bytes), 1) << c.label;
    EXPECT_EQ(std::vector<uint8_t>(p.strip.px.begin(), p.strip.px.end()), c.expected) << c.label;
  }
}

TEST(GifDecoder, TwelveBitCodesWithADeferredClearAndInterlacedRows) {
  struct Case {
    std::string label;
    int w, h, colours;
    bool deferred, interlace;
  };
  for (const auto& c : std::vector<Case>{{"noise past 4,095 codes, cleared", 97, 61, 256, false, false},
                                         {"noise past 4,095 codes without a clear", 97, 61, 256, true, false},
                                         // Long strings: the full table's last entries are used.
                                         {"two colours past 4,095 codes without a clear", 300, 200, 2, true, false},
                                         {"interlaced, 13 rows", 11, 13, 16, false, true},
                                         {"interlaced, 1 row", 5, 1, 4, false, true},
                                         {"interlaced, 4 rows", 5, 4, 4, false, true}}) {
    WFrame f;
    f.width = c.w;
    f.height = c.h;
    f.pixels = Noise(c.w, c.h, c.colours, 11);
    f.deferredClear = c.deferred;
    f.interlace = c.interlace;
    f.localTable = Ramp(c.colours);
    EXPECT_EQ(Decoded(f), f.pixels) << c.label;
    // giflib reads the same file the same way.
    WGif g;
    g.frames = {f};
    Slurped s = Slurp(WriteGif(g));
    ASSERT_TRUE(s.ok) << c.label;
    EXPECT_EQ(s.frames[0].raster, f.pixels) << c.label;
  }
}

// The oracle files: made byte by byte and by ImageMagick.
using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

Files MakeOracleFiles() {
  Files files;
  // Every order of the disposals 0-3 over four frames that overlap, with
  // transparency, local tables and frames off the first one's rectangle.
  std::vector<int> order = {0, 1, 2, 3};
  int k = 0;
  do {
    WGif g;
    g.width = g.height = 20;
    g.globalTable = Ramp(8, 5);
    for (int i = 0; i < 4; ++i) {
      WFrame f;
      f.gce = true;
      f.disposal = order[static_cast<size_t>(i)];
      f.left = i * 3;
      f.top = (i * 5) % 7;
      f.width = 10 + i;
      f.height = 9 + (i & 1) * 4;
      f.pixels = Noise(f.width, f.height, 8, static_cast<uint32_t>(k * 4 + i));
      f.transparent = (k + i) % 3 != 0;
      f.transIndex = static_cast<uint8_t>(i + 1);
      f.delay = i;
      if (i == 2) f.localTable = Ramp(16, static_cast<uint32_t>(k));
      if (i == 3) f.interlace = true;
      g.frames.push_back(f);
    }
    files.emplace_back("disposals " + std::to_string(order[0]) + std::to_string(order[1]) +
                           std::to_string(order[2]) + std::to_string(order[3]),
                       WriteGif(g));
    ++k;
  } while (std::next_permutation(order.begin(), order.end()));
  {
    WGif g;
    g.globalTable = Ramp(4);
    for (int i = 0; i < 3; ++i) {
      WFrame f = Solid(6, 5, static_cast<uint8_t>(i + 1), true);
      f.disposal = 2;
      f.left = i * 2;
      f.transparent = i == 1;
      f.pixels[3] = 0;
      g.frames.push_back(f);
    }
    files.emplace_back("every frame restores the background (no composite)", WriteGif(g));
  }
  {
    WGif g;
    g.globalTable = Ramp(4);
    WFrame a = Solid(8, 6, 1, true), b = Solid(4, 4, 2, true);
    b.left = 2;
    b.top = 1;
    b.transparent = true;
    b.transIndex = 2;
    g.frames = {a, b};
    files.emplace_back("composite without a mask", WriteGif(g));
  }
  {
    // Fifty small sub-rectangles over a full first frame, the disposals 0-3
    // in turn, two of three transparent: the usual web animation.
    WGif g;
    g.globalTable = Ramp(32, 11);
    WFrame first;
    first.width = 90;
    first.height = 70;
    first.pixels = Noise(90, 70, 32, 1);
    g.frames.push_back(first);
    std::mt19937 r(9);
    for (int i = 1; i < 50; ++i) {
      WFrame f;
      f.gce = true;
      f.width = 3 + static_cast<int>(r() % 20);
      f.height = 2 + static_cast<int>(r() % 20);
      f.left = static_cast<int>(r() % static_cast<uint32_t>(90 - f.width));
      f.top = static_cast<int>(r() % static_cast<uint32_t>(70 - f.height));
      f.pixels = Noise(f.width, f.height, 32, static_cast<uint32_t>(100 + i));
      f.disposal = i % 4;
      f.transparent = i % 3 != 0;
      f.transIndex = static_cast<uint8_t>(i % 32);
      g.frames.push_back(f);
    }
    files.emplace_back("fifty small rectangles, every disposal", WriteGif(g));
  }
  {
    // Interlaced frames, each with a local table of its own and a height
    // that leaves every interlace pass a different count of rows.
    WGif g;
    g.globalTable = Ramp(4, 2);
    for (int i = 0; i < 4; ++i) {
      WFrame f;
      f.gce = true;
      f.interlace = true;
      f.width = 23 - i * 3;
      f.height = 29 - i * 5;
      f.left = i;
      f.top = i * 2;
      f.localTable = Ramp(i == 2 ? 256 : 64, static_cast<uint32_t>(20 + i));
      f.pixels = Noise(f.width, f.height, i == 2 ? 256 : 64, static_cast<uint32_t>(30 + i));
      f.disposal = i == 3 ? 3 : 1;
      f.transparent = i > 0;
      f.transIndex = static_cast<uint8_t>(5 + i);
      g.frames.push_back(f);
    }
    files.emplace_back("interlaced frames with local tables", WriteGif(g));
  }
  const std::string plasma = "-size 48x40 -seed 7 plasma: -seed 8 plasma: -seed 9 plasma: ";
  struct M {
    std::string name, args;
  };
  for (const auto& m : std::vector<M>{
           {"optimized", "-delay 10 -loop 0 " + plasma + "-layers Optimize"},
           {"dispose background", "-dispose Background -delay 20 " + plasma + "-layers Optimize"},
           {"dispose previous", "-dispose Previous -delay 3 " + plasma + "-layers Optimize"},
           {"interlaced", "-interlace GIF -delay 5 " + plasma},
           {"two colours", plasma + "-colors 2"},
           {"sixteen colours", plasma + "-colors 16 -loop 2"},
           {"256 colours", plasma + "-colors 256 -loop 5"},
       }) {
    auto bytes = Magick(m.args, "oracle-" + std::to_string(files.size()) + ".gif");
    EXPECT_FALSE(bytes.empty()) << "ImageMagick made no " << m.name;
    files.emplace_back("ImageMagick " + m.name, bytes);
  }
  return files;
}

const Files& OracleFiles() {
  static const Files files = MakeOracleFiles();
  return files;
}

TEST(GifOracle, FramesTablesAndStripIndicesMatchGiflib) {
  for (const auto& [label, bytes] : OracleFiles()) {
    Slurped s = Slurp(bytes);
    ASSERT_TRUE(s.ok) << label;
    GifPicture p;
    ASSERT_EQ(LoadGifPicture(p, bytes), static_cast<int>(s.frames.size())) << label;
    for (size_t i = 0; i < s.frames.size(); ++i) {
      const auto& want = s.frames[i];
      const GifFrame& f = p.m_aFrames[i];
      const std::string at = label + " frame " + std::to_string(i + 1);
      EXPECT_EQ(f.left, want.left) << at;
      EXPECT_EQ(f.top, want.top) << at;
      EXPECT_EQ(f.width, want.width) << at;
      EXPECT_EQ(f.height, want.height) << at;
      EXPECT_EQ(f.delay, want.delay) << at;
      EXPECT_EQ(f.disposal, i == 0 && want.disposal == 3 ? 0 : want.disposal) << at;
      EXPECT_EQ(f.transparent != 0, want.transparent >= 0) << at;
      if (want.transparent >= 0) {
        EXPECT_EQ(f.transIndex, want.transparent) << at;
      }
      EXPECT_EQ(p.m_aColorTables[static_cast<size_t>(f.colorTable)].entries, want.table) << at;
      std::vector<uint8_t> strip;
      for (int y = 0; y < f.height; ++y)
        strip.insert(strip.end(), p.strip.Row(y) + f.xOffset, p.strip.Row(y) + f.xOffset + f.width);
      EXPECT_EQ(strip, want.raster) << at;
    }
  }
}

TEST(GifOracle, CompositedFramesMatchTheReferenceCompositor) {
  for (const auto& [label, bytes] : OracleFiles()) {
    Slurped s = Slurp(bytes);
    ASSERT_TRUE(s.ok) << label;
    auto want = ReferenceFrames(s);
    auto got = OurFrames(bytes);
    ASSERT_EQ(got.size(), want.size()) << label;
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(got[i].size(), want[i].size()) << label;
      size_t diff = 0;
      for (size_t k = 0; k < want[i].size(); ++k) diff += got[i][k] != want[i][k];
      EXPECT_EQ(diff, 0u) << label << " frame " << i + 1;
    }
  }
}

TEST(GifPicture, HostileSizesLoadNothingOrWhatFits) {
  struct Case {
    std::string label;
    WGif gif;
    int frames;
  };
  std::vector<Case> cases;
  {
    WGif g;
    g.globalTable = Ramp(2);
    WFrame a = Solid(1, 1, 1), b = Solid(1, 1, 0);
    b.left = b.top = 65535;
    g.frames = {a, b};
    cases.push_back({"two frames, one at 65535,65535: the composite is too large", g, 0});
    g.frames = {b};
    cases.push_back({"one frame at 65535,65535 has no composite", g, 1});
  }
  {
    WGif g;
    g.globalTable = Ramp(2);
    WFrame z = Solid(0, 0, 0);
    z.pixels.clear();
    g.frames = {z};
    cases.push_back({"a picture of 0 x 0", g, 0});
    WFrame wide = Solid(1, 1, 1);
    wide.width = 0;
    wide.height = 7;
    wide.pixels.clear();
    g.frames = {wide};
    cases.push_back({"a picture of 0 x 7", g, 0});
  }
  {
    WGif g;
    g.globalTable = Ramp(2);
    WFrame tall = Solid(1, 1, 1);
    tall.width = 65535;
    tall.height = 65535;
    tall.pixels.clear();
    tall.rawData = {0x00};
    tall.minCodeSize = 2;
    g.frames = {tall};
    cases.push_back({"one frame of 65535 x 65535", g, 0});
  }
  {
    WGif g;
    g.globalTable = Ramp(2);
    for (int i = 0; i < 10000; ++i) g.frames.push_back(Solid(1, 1, static_cast<uint8_t>(i & 1)));
    cases.push_back({"10,000 one-pixel frames", g, 10000});
  }
  for (const auto& c : cases) {
    GifPicture p;
    EXPECT_EQ(LoadGifPicture(p, WriteGif(c.gif)), c.frames) << c.label;
    RgbSurface s;
    s.Create(64, 64);
    p.m_sngScaleX = p.m_sngScaleY = 1;
    for (int i = 1; i <= std::min(p.FrameCount(), 50); ++i) PaintCurrentFrame(p, i, s);
  }
}

}  // namespace
}  // namespace qv::test
