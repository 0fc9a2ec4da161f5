// The renderer's sizes and scaled paints, mirroring, and the GIF encoder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "controls/anigif/gif_picture.h"
#include "gif_fixtures.h"

namespace qv::test {
namespace {

GifPicture Sized(int32_t w, int32_t h) {
  GifPicture p;
  p.m_lWidth = w;
  p.m_lHeight = h;
  return p;
}

TEST(GifRender, ComputeStretchSizesAndScales) {
  struct Case {
    std::string label;
    int32_t stretch, w, h, cx, cy;
    int32_t wantCx, wantCy;
    float wantX, wantY;
  };
  const std::vector<Case> cases = {
      {"0: never scaled, a larger control shrinks", 0, 40, 30, 100, 50, 40, 30, 1, 1},
      {"0: a smaller control keeps its size", 0, 40, 30, 20, 50, 20, 30, 1, 1},
      {"1: aspect kept, enlarged", 1, 10, 4, 25, 20, 25, 10, 2.5f, 2.5f},
      {"1: a half rounds to even (7.5 -> 8)", 1, 4, 3, 10, 10, 10, 8, 2.5f, 2.5f},
      {"1: a half rounds to even (12.5 -> 12)", 1, 2, 5, 5, 100, 5, 12, 2.5f, 2.5f},
      {"2: fills the control", 2, 10, 4, 25, 20, 25, 20, 2.5f, 5},
      {"3: four times larger draws 1:1 and shrinks the control", 3, 10, 8, 40, 32, 10, 8, 1, 1},
      {"3: half as wide draws at 0.5", 3, 10, 8, 5, 32, 5, 4, 0.5f, 0.5f},
      {"4: the control takes the picture's size", 4, 10, 8, 3, 300, 10, 8, 1, 1},
      {"7: nothing", 7, 10, 8, 3, 300, 3, 300, -1, -1},
      {"-1: nothing", -1, 10, 8, 3, 300, 3, 300, -1, -1},
      {"a picture without size: nothing", 1, 0, 8, 3, 300, 3, 300, -1, -1},
  };
  for (const auto& c : cases) {
    GifPicture p = Sized(c.w, c.h);
    int32_t cx = c.cx, cy = c.cy;
    float sx = -1, sy = -1;
    ComputeStretch(p, c.stretch, cx, cy, sx, sy);
    EXPECT_EQ(cx, c.wantCx) << c.label;
    EXPECT_EQ(cy, c.wantCy) << c.label;
    EXPECT_EQ(sx, c.wantX) << c.label;
    EXPECT_EQ(sy, c.wantY) << c.label;
  }
}

// One frame of noise at (2, 3) in a 40 × 30 picture (a second frame makes
// the logical size).
std::vector<uint8_t> NoiseFrame(std::vector<uint8_t>* pixels, bool transparent) {
  WGif g;
  g.globalTable = Ramp(64, 9);
  WFrame f;
  f.left = 2;
  f.top = 3;
  f.width = 36;
  f.height = 26;
  f.pixels = Noise(36, 26, 64, 5);
  f.gce = transparent;
  f.transparent = transparent;
  f.transIndex = 7;
  if (pixels) *pixels = f.pixels;
  WFrame corner;
  corner.left = 39;
  corner.top = 29;
  corner.pixels = {1};
  corner.gce = true;
  corner.disposal = 2;
  f.disposal = 2;
  f.gce = true;
  g.frames = {f, corner};
  return WriteGif(g);
}

// A scaled paint lands on its rectangle (rounded halves to even) and stays
// within a small error of the exact area average (shrinking) or of the
// nearest source pixels (growing); nothing outside the rectangle changes.
TEST(GifRender, ScaledPaintsByRectangleAgainstABoxFilter) {
  std::vector<uint8_t> px;
  const auto bytes = NoiseFrame(&px, false);
  const std::vector<Rgb> table = Ramp(64, 9);
  for (double scale : {0.5, 0.73, 1.25, 2.0}) {
    GifPicture p;
    ASSERT_EQ(LoadGifPicture(p, bytes), 2);
    ASSERT_FALSE(p.hasComp);
    p.m_sngScaleX = p.m_sngScaleY = static_cast<float>(scale);
    RgbSurface s;
    s.Create(100, 80);
    std::fill(s.px.begin(), s.px.end(), 0x123456u);
    ASSERT_TRUE(PaintCurrentFrame(p, 1, s));
    const int32_t x0 = RoundHalfEven(scale * 2), y0 = RoundHalfEven(scale * 3);
    const int32_t w = RoundHalfEven(scale * 36), h = RoundHalfEven(scale * 26);
    double worst = 0;
    for (int32_t y = 0; y < s.height; ++y)
      for (int32_t x = 0; x < s.width; ++x) {
        const bool inside = x >= x0 && y >= y0 && x < x0 + w && y < y0 + h;
        if (!inside) {
          ASSERT_EQ(s.Row(y)[x], 0x123456u) << "scale " << scale << " at " << x << "," << y;
          continue;
        }
        // The source area of this pixel, box filtered per channel.
        const double ax = (x - x0) * 36.0 / w, bx = (x - x0 + 1) * 36.0 / w;
        const double ay = (y - y0) * 26.0 / h, by = (y - y0 + 1) * 26.0 / h;
        double lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0}, sum[3] = {0, 0, 0}, area = 0;
        for (int sy = static_cast<int>(ay) - 1; sy <= static_cast<int>(by) + 1; ++sy)
          for (int sx = static_cast<int>(ax) - 1; sx <= static_cast<int>(bx) + 1; ++sx) {
            if (sx < 0 || sy < 0 || sx >= 36 || sy >= 26) continue;
            const double cover = std::max(0.0, std::min<double>(bx, sx + 1) - std::max<double>(ax, sx)) *
                                 std::max(0.0, std::min<double>(by, sy + 1) - std::max<double>(ay, sy));
            const Rgb c = table[px[static_cast<size_t>(sy * 36 + sx)]];
            for (int k = 0; k < 3; ++k) {
              const double v = (c >> (16 - 8 * k)) & 0xFF;
              lo[k] = std::min(lo[k], v);
              hi[k] = std::max(hi[k], v);
              sum[k] += cover * v;
            }
            area += cover;
          }
        const Rgb got = s.Row(y)[x];
        for (int k = 0; k < 3; ++k) {
          const double v = (got >> (16 - 8 * k)) & 0xFF;
          if (scale < 1) {
            worst = std::max(worst, std::abs(v - sum[k] / area));
          } else {
            EXPECT_GE(v, lo[k] - 0.5) << "scale " << scale;
            EXPECT_LE(v, hi[k] + 0.5) << "scale " << scale;
          }
        }
      }
    EXPECT_LE(worst, 1.0) << "scale " << scale;
  }
}

// A stretch that reaches past its destination on any side paints the part
// the destination holds exactly as the whole stretch paints it there.
TEST(GifRender, AStretchCutByItsDestinationPaintsWhatTheWholeStretchPaintsThere) {
  RgbSurface src;
  src.Create(36, 26);
  for (int32_t y = 0; y < 26; ++y)
    for (int32_t x = 0; x < 36; ++x) src.Row(y)[x] = static_cast<Rgb>(x * 7 + y * 31) * 0x010203u & 0xFFFFFFu;
  struct Case {
    const char* label;
    BlitRect d;  // in the whole picture
  } cases[] = {
      {"shrunk", {3, 2, 25, 17}},           {"grown", {4, 5, 83, 61}},
      {"grown past every edge", {-9, -7, 90, 70}}, {"shrunk in one axis, grown in the other", {-2, 1, 20, 53}},
  };
  for (const Case& c : cases) {
    for (RasterOp op : {SRCCOPY, SRCAND, SRCPAINT}) {
      RgbSurface whole;
      whole.Create(100, 80);
      std::fill(whole.px.begin(), whole.px.end(), 0x5A5A5Au);
      StretchBlt(whole, c.d, src, {0, 0, 36, 26}, op);
      // A window of 23 × 19 onto the whole picture at (ox, oy).
      for (auto [ox, oy] : {std::pair{0, 0}, std::pair{11, 9}, std::pair{40, 30}}) {
        RgbSurface part;
        part.Create(23, 19);
        std::fill(part.px.begin(), part.px.end(), 0x5A5A5Au);
        StretchBlt(part, {c.d.x - ox, c.d.y - oy, c.d.w, c.d.h}, src, {0, 0, 36, 26}, op);
        for (int32_t y = 0; y < 19; ++y)
          for (int32_t x = 0; x < 23; ++x)
            ASSERT_EQ(part.Row(y)[x], whole.Row(y + oy)[x + ox])
                << c.label << " op " << op << " window at " << ox << "," << oy << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(GifRender, MirroringMovesFramesAndFlipsTheirPixels) {
  WGif g;
  g.globalTable = Ramp(8);
  WFrame a;
  a.width = 10;
  a.height = 2;
  a.pixels.assign(20, 1);
  WFrame b;
  b.left = 2;
  b.width = 5;
  b.height = 2;
  b.pixels = {1, 2, 3, 4, 5, 6, 7, 0, 1, 2};
  g.frames = {a, b};
  GifPicture p;
  ASSERT_EQ(LoadGifPicture(p, WriteGif(g)), 2);
  struct Case {
    std::string label;
    int32_t style;
    int32_t left, top;
    std::vector<uint8_t> row0;
  };
  for (const auto& c : std::vector<Case>{{"horizontal", 1, 3, 0, {5, 4, 3, 2, 1}},
                                         {"both", 3, 3, 0, {2, 1, 0, 7, 6}},
                                         {"vertical", 2, 2, 0, {6, 7, 0, 1, 2}},
                                         {"back to none", 0, 2, 0, {1, 2, 3, 4, 5}}}) {
    ApplyMirror(p, c.style, false, true);
    const GifFrame& f = p.Frame(2);
    EXPECT_EQ(f.left, c.left) << c.label;
    EXPECT_EQ(f.top, c.top) << c.label;
    std::vector<uint8_t> row(p.strip.Row(0) + f.xOffset, p.strip.Row(0) + f.xOffset + 5);
    EXPECT_EQ(row, c.row0) << c.label;
  }
  // Frame 1 only.
  ApplyMirror(p, 1, true, false);
  EXPECT_EQ(p.Frame(2).left, 2);
  EXPECT_EQ(p.Frame(1).mirror, 1);
}

// Mirroring the composite mid-way: every later picture over a flat
// background is the flip of the unmirrored one, rows the mask shows whole,
// clears whole or mixes alike.
TEST(GifRender, AMirroredCompositeShowsTheFlipOfTheUnmirroredPictures) {
  WGif g;
  g.globalTable = Ramp(16, 3);
  WFrame first;
  first.width = 24;
  first.height = 12;  // the lower rows stay uncovered until later frames
  first.pixels = Noise(24, 12, 16, 1);
  first.gce = first.transparent = true;
  first.transIndex = 2;
  g.frames.push_back(first);
  for (int i = 1; i < 9; ++i) {
    WFrame f;
    f.gce = true;
    f.left = i * 2;
    f.top = (i * 5) % 14;
    f.width = 8 + i;
    f.height = 6 + i % 3;
    f.pixels = Noise(f.width, f.height, 16, static_cast<uint32_t>(10 + i));
    f.disposal = i % 4;
    f.transparent = i % 2 == 0;
    f.transIndex = 5;
    g.frames.push_back(f);
  }
  const auto bytes = WriteGif(g);
  GifPicture plain, flipped;
  ASSERT_EQ(LoadGifPicture(plain, bytes), 9);
  ASSERT_EQ(LoadGifPicture(flipped, bytes), 9);
  ASSERT_TRUE(plain.hasMask);
  plain.m_sngScaleX = plain.m_sngScaleY = flipped.m_sngScaleX = flipped.m_sngScaleY = 1;
  RgbSurface a, b;
  a.Create(plain.m_lWidth, plain.m_lHeight);
  b.Create(plain.m_lWidth, plain.m_lHeight);
  for (int32_t i = 1; i <= 9; ++i) {
    if (i == 4) ApplyMirror(flipped, 2, false, true);
    std::fill(a.px.begin(), a.px.end(), 0x3060A0u);
    std::fill(b.px.begin(), b.px.end(), 0x3060A0u);
    PaintCurrentFrame(plain, i, a);
    PaintCurrentFrame(flipped, i, b);
    if (i < 4) continue;
    Mirror(a, {0, 0, a.width, a.height}, false, true);
    EXPECT_EQ(a.px, b.px) << "frame " << i;
  }
}

// The picture of one frame with the given pixels, table and transparency.
GifPicture OneFrame(int w, int h, std::vector<uint8_t> px, std::vector<Rgb> table, int trans = -1) {
  WGif g;
  WFrame f;
  f.width = w;
  f.height = h;
  f.pixels = std::move(px);
  f.localTable = std::move(table);
  f.gce = trans >= 0;
  f.transparent = trans >= 0;
  f.transIndex = static_cast<uint8_t>(trans < 0 ? 0 : trans);
  g.frames = {f};
  GifPicture p;
  LoadGifPicture(p, WriteGif(g));
  return p;
}

std::vector<uint8_t> Hex(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TEST(GifEncoder, BytesOfTheFile) {
  {
    GifPicture p = OneFrame(1, 1, {5}, Ramp(8));
    auto gif = EncodeFrameAsGif(p, 1);
    ASSERT_EQ(gif.size(), 13u + 768 + 10 + 1 + 7);
    EXPECT_EQ(std::vector<uint8_t>(gif.begin(), gif.begin() + 13),
              Hex({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x87, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(gif.end() - 18, gif.end()),
              Hex({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00, 0x3B}));
  }
  {
    GifPicture p = OneFrame(2, 1, {7, 1}, Ramp(16, 4), 7);
    auto gif = EncodeFrameAsGif(p, 1);
    EXPECT_EQ(gif[10], 0x87);
    const auto table = Ramp(16, 4);
    for (size_t i = 0; i < 256; ++i) {
      Rgb c = i < 16 ? table[i] : 0;
      EXPECT_EQ(gif[13 + 3 * i] << 16 | gif[14 + 3 * i] << 8 | gif[15 + 3 * i], static_cast<int>(c)) << i;
    }
    EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 781, gif.begin() + 790),
              Hex({0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x07, 0x00, 0x2C}));
  }
}

// Frames re-read from the encoder's file by giflib and by our own decoder
// are the frames in the strip.
TEST(GifEncoder, RoundTripsThroughGiflibAndOurDecoder) {
  struct Case {
    std::string label;
    int w, h, colours;
    uint32_t seed;
    bool runs;
  };
  std::vector<Case> cases = {{"100 x 100 of one colour", 100, 100, 1, 1, true},
                             {"noise that fills the table: it clears back to 9 bits", 120, 110, 256, 2, false},
                             {"a full row of 254-byte blocks", 300, 200, 200, 3, false}};
  std::mt19937 r(77);
  for (int i = 0; i < 20; ++i)
    cases.push_back({"random " + std::to_string(i), 1 + static_cast<int>(r() % 60), 1 + static_cast<int>(r() % 40),
                     1 + static_cast<int>(r() % 256), static_cast<uint32_t>(r()), (i & 1) != 0});
  for (const auto& c : cases) {
    std::vector<uint8_t> px = Noise(c.w, c.h, c.colours, c.seed);
    if (c.runs)
      for (size_t k = 0; k < px.size(); ++k) px[k] = px[k - k % 7];
    GifPicture p = OneFrame(c.w, c.h, px, Ramp(256, c.seed));
    auto gif = EncodeFrameAsGif(p, 1);
    Slurped s = Slurp(gif);
    ASSERT_TRUE(s.ok) << c.label;
    ASSERT_EQ(s.frames.size(), 1u) << c.label;
    EXPECT_EQ(s.frames[0].raster, px) << c.label;
    GifPicture again;
    ASSERT_EQ(LoadGifPicture(again, gif), 1) << c.label;
    EXPECT_EQ(std::vector<uint8_t>(again.strip.px.begin(), again.strip.px.end()), px) << c.label;
  }
}

TEST(GifEncoder, AFrameShorterThanTheStripStartsWithItsOwnTopLeftPixel) {
  WGif g;
  g.globalTable = Ramp(16);
  WFrame a, b;
  a.width = 10;
  a.height = 8;
  a.pixels = Noise(10, 8, 16, 1);
  b.width = 20;
  b.height = 5;
  b.pixels = Noise(20, 5, 16, 2);
  g.frames = {a, b};
  GifPicture p;
  ASSERT_EQ(LoadGifPicture(p, WriteGif(g)), 2);
  EXPECT_EQ(p.strip.width, 30);
  EXPECT_EQ(p.strip.height, 8);
  EXPECT_EQ(p.Frame(2).xOffset, 10);
  for (int i : {1, 2}) {
    Slurped s = Slurp(EncodeFrameAsGif(p, i));
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.frames[0].raster, (i == 1 ? a : b).pixels) << "frame " << i;
  }
}

}  // namespace
}  // namespace qv::test
