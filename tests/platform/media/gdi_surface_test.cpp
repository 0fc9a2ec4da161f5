#include "platform/media/gdi_surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace qv {
namespace {

std::vector<uint8_t> Bytes(const UnclearedBuffer<uint8_t>& b) { return {b.begin(), b.end()}; }

// The strip's storage: what is written stays through growth, copies, moves
// and a fit; a fill writes every element; the sizes follow each step.
TEST(UnclearedBuffer, KeepsWhatWasWrittenThroughEveryStep) {
  UnclearedBuffer<uint8_t> b;
  EXPECT_TRUE(b.empty());
  b.assign(5, 7);
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{7, 7, 7, 7, 7}));
  b[1] = 1, b[4] = 4;
  b.resize(300);  // grown past its room: the first five move along
  ASSERT_EQ(b.size(), 300u);
  b.resize(5);
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{7, 1, 7, 7, 4}));
  b.shrink_to_fit();
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{7, 1, 7, 7, 4}));

  UnclearedBuffer<uint8_t> copy = b;
  EXPECT_TRUE(copy == b);
  copy[0] = 9;
  EXPECT_FALSE(copy == b);
  EXPECT_EQ(b[0], 7) << "a copy has its own elements";
  UnclearedBuffer<uint8_t> moved = std::move(copy);
  EXPECT_EQ(Bytes(moved), (std::vector<uint8_t>{9, 1, 7, 7, 4}));
  EXPECT_TRUE(copy.empty());

  b.clear();
  EXPECT_TRUE(b.empty());
  EXPECT_FALSE(b == moved);
}

// Grown past the size that takes pages from the system and back, and
// copied there: the elements stay, the last one is reachable.
TEST(UnclearedBuffer, KeepsItsElementsOnTheSystemsPages) {
  UnclearedBuffer<uint8_t> b;
  b.assign(3, 5);
  const size_t big = UnclearedBuffer<uint8_t>::kPagedBytes + 7;
  b.resize(big);
  ASSERT_EQ(b.size(), big);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[2], 5);
  b[big - 1] = 9;
  UnclearedBuffer<uint8_t> copy = b;
  EXPECT_EQ(copy[big - 1], 9);
  EXPECT_EQ(copy[1], 5);
  b.resize(4);
  b.shrink_to_fit();
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{5, 5, 5, b[3]}));
  UnclearedBuffer<uint8_t> moved = std::move(copy);
  EXPECT_EQ(moved[big - 1], 9);
  EXPECT_TRUE(copy.empty());
}

TEST(UnclearedBuffer, AnIndexSurfaceIsMadeAndClearedByItsSize) {
  IndexSurface s;
  ASSERT_TRUE(s.Create(3, 2));
  EXPECT_EQ(std::vector<uint8_t>(s.px.begin(), s.px.end()), std::vector<uint8_t>(6, 0));
  s.Row(1)[2] = 5;
  EXPECT_EQ(s.At(2, 1), 5);
  ASSERT_TRUE(s.Create(4, 4, false));
  EXPECT_EQ(s.px.size(), 16u);
  EXPECT_FALSE(s.Create(0, 4));
  EXPECT_TRUE(s.Empty());
}


// A picture with transparent parts is painted by its mask's AND and its
// colour's OR; the blit that does both in one pass paints the pixels the two
// blits paint one after the other, for every way a stretch can go: shrunk,
// grown, both at once, cut by the destination, a source rectangle inside
// the source or reaching past it, and pixel for pixel.
TEST(StretchBltMasked, PaintsWhatTheMasksAndThenTheColoursBlitPaint) {
  constexpr int32_t kW = 37, kH = 29;
  MaskSurface mask;
  UnclearedRgbSurface colour;
  IndexSurface indices;
  ASSERT_TRUE(mask.Create(kW, kH) && colour.Create(kW, kH) && indices.Create(kW, kH));
  Palette palette = {};
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<Rgb>(i * 0x9E3779B1u) & 0xFFFFFFu;
  constexpr uint8_t kTransparent = 7;
  palette[kTransparent] = 0;  // black where the mask is white, as a frame's paint palette has it
  Palette white = {};
  white[kTransparent] = 0xFFFFFFu;
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      // Runs of white and single white pixels among the black.
      mask.Row(y)[x] = (x / 5 + y / 3) % 3 == 0 || next() % 7 == 0;
      colour.Row(y)[x] = next() & 0xFFFFFFu;
      indices.Row(y)[x] = next() % 5 == 0 ? kTransparent : static_cast<uint8_t>(next() % 40);
    }
  struct Case {
    const char* label;
    BlitRect d, s;
  } cases[] = {
      {"shrunk", {2, 3, 24, 17}, {0, 0, kW, kH}},
      {"shrunk to a third", {0, 0, 12, 9}, {0, 0, kW, kH}},
      {"shrunk to a sixth, more than four pixels to a column", {0, 0, 6, 5}, {0, 0, kW, kH}},
      {"grown", {-3, 1, 80, 61}, {0, 0, kW, kH}},
      {"shrunk across, grown down", {5, -4, 20, 70}, {0, 0, kW, kH}},
      {"a part of the source", {1, 1, 30, 20}, {4, 6, 21, 13}},
      {"a source reaching past its edges", {0, 0, 40, 30}, {-5, 10, 50, 30}},
      {"cut on every side", {-20, -15, 100, 90}, {0, 0, kW, kH}},
      {"pixel for pixel", {3, 2, kW, kH}, {0, 0, kW, kH}},
  };
  for (const Case& c : cases) {
    RgbSurface twice, once, twiceIndexed, onceIndexed;
    for (RgbSurface* d : {&twice, &once, &twiceIndexed, &onceIndexed}) {
      ASSERT_TRUE(d->Create(60, 45));
      for (size_t i = 0; i < d->px.size(); ++i) d->px[i] = static_cast<Rgb>(i * 0x01030507u) & 0xFFFFFFu;
    }
    StretchBlt(twice, c.d, mask, c.s, SRCAND);
    StretchBlt(twice, c.d, colour, c.s, SRCPAINT);
    StretchBltMasked(once, c.d, mask, colour, c.s);
    EXPECT_EQ(once.px, twice.px) << c.label << ": mask and colour";
    StretchBlt(twiceIndexed, c.d, indices, c.s, white, SRCAND);
    StretchBlt(twiceIndexed, c.d, indices, c.s, palette, SRCPAINT);
    StretchBltMasked(onceIndexed, c.d, indices, c.s, kTransparent, palette);
    EXPECT_EQ(onceIndexed.px, twiceIndexed.px) << c.label << ": palette indices";
  }
}

}  // namespace
}  // namespace qv
