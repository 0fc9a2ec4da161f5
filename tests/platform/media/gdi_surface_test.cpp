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

}  // namespace
}  // namespace qv
