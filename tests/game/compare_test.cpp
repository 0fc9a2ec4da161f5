#include "game/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/game/card_fixtures.h"

namespace qv {
namespace {

using Ranks = std::vector<int16_t>;

bool Beats(int16_t newType, Ranks newRanks, int16_t tableType, Ranks tableRanks) {
  std::array<int16_t, 20> a{}, b{};
  std::copy(newRanks.begin(), newRanks.end(), a.begin());
  std::copy(tableRanks.begin(), tableRanks.end(), b.begin());
  return CompareHands(a, static_cast<int16_t>(newRanks.size()), newType, b, static_cast<int16_t>(tableRanks.size()),
                      tableType);
}

TEST(CompareHands, PlaysOfTheSameType) {
  struct Case {
    const char* label;
    int16_t type;
    Ranks play, table;
    bool beats;
  } cases[] = {
      {"3 on 2", HAND_SINGLE, {3}, {15}, true},
      {"2 on 3", HAND_SINGLE, {15}, {3}, false},
      {"3 on 3", HAND_SINGLE, {3}, {3}, false},
      {"small joker on 3", HAND_SINGLE, {16}, {3}, true},
      {"3 on small joker", HAND_SINGLE, {3}, {16}, false},
      {"big joker on small joker", HAND_SINGLE, {17}, {16}, true},
      {"K on K", HAND_SINGLE, {13}, {13}, false},
      {"pair of 3s on As", HAND_PAIR, {3, 3}, {14, 14}, true},
      {"pair of As on 3s", HAND_PAIR, {14, 14}, {3, 3}, false},
      {"straight 6-10 on 5-9", HAND_STRAIGHT, {6, 7, 8, 9, 10}, {5, 6, 7, 8, 9}, true},
      {"straight 6-10 on 5-10", HAND_STRAIGHT, {6, 7, 8, 9, 10}, {5, 6, 7, 8, 9, 10}, false},
      {"straight 5-9 on 6-10", HAND_STRAIGHT, {9, 5, 7, 6, 8}, {6, 7, 8, 9, 10}, false},
      {"pair chain 7-9 on 6-8", HAND_PAIR_CHAIN, {7, 7, 8, 8, 9, 9}, {6, 6, 7, 7, 8, 8}, true},
      {"pair chain 6-8 on 6-8", HAND_PAIR_CHAIN, {6, 6, 7, 7, 8, 8}, {8, 8, 7, 7, 6, 6}, false},
      {"triple of 3s on 2s", HAND_TRIPLE, {3, 3, 3}, {15, 15, 15}, true},
      {"triple of 2s on 3s", HAND_TRIPLE, {15, 15, 15}, {3, 3, 3}, false},
      {"four 5s on four Ks", HAND_BOMB, {5, 5, 5, 5}, {13, 13, 13, 13}, true},
      {"four Ks on the jokers", HAND_BOMB, {13, 13, 13, 13}, {16, 17}, true},
      {"the jokers on four 5s", HAND_BOMB, {16, 17}, {5, 5, 5, 5}, true},
      {"two 4s on two 4s", HAND_PAIR_OF_FOURS, {4, 4}, {4, 4}, false},
      {"three 4s on three 4s", HAND_TRIPLE_OF_FOURS, {4, 4, 4}, {4, 4, 4}, false},
      {"nothing on nothing", HAND_NONE, {5}, {4}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Beats(c.type, c.play, c.type, c.table), c.beats) << c.label;
}

TEST(CompareHands, PlaysOfDifferentTypes) {
  const Ranks of[13] = {{},        {9},          {9, 9},       {5, 6, 7}, {5, 5, 6, 6, 7, 7}, {}, {}, {},
                        {},        {9, 9, 9},    {9, 9, 9, 9}, {4, 4},    {4, 4, 4}};
  const int16_t types[] = {HAND_SINGLE, HAND_PAIR,  HAND_STRAIGHT,      HAND_PAIR_CHAIN,
                           HAND_TRIPLE, HAND_BOMB, HAND_PAIR_OF_FOURS, HAND_TRIPLE_OF_FOURS};
  for (int16_t a : types) {
    for (int16_t b : types) {
      if (a == b) continue;
      // A higher type wins only from the triple upwards, whatever the ranks.
      const bool want = a > b && a >= HAND_TRIPLE;
      EXPECT_EQ(Beats(a, of[a], b, of[b]), want) << a << " on " << b;
      EXPECT_EQ(Beats(a, {3}, b, {17, 17, 17, 17}), want) << a << " on " << b << ", ranks ignored";
    }
  }
  EXPECT_FALSE(Beats(HAND_BOMB, {9, 9, 9, 9}, HAND_PAIR_OF_FOURS, {4, 4})) << "a bomb against two 4s";
  EXPECT_TRUE(Beats(HAND_PAIR_OF_FOURS, {4, 4}, HAND_TRIPLE, {15, 15, 15}));
  EXPECT_TRUE(Beats(HAND_TRIPLE_OF_FOURS, {4, 4, 4}, HAND_BOMB, {16, 17}));
  EXPECT_FALSE(Beats(HAND_SINGLE, {17}, HAND_PAIR, {4, 4})) << "a single against a pair";
  EXPECT_FALSE(Beats(HAND_PAIR, {14, 14}, HAND_STRAIGHT, {4, 5, 6})) << "a pair against a straight";
  EXPECT_FALSE(Beats(HAND_PAIR, {5, 5}, HAND_NONE, {})) << "a free lead is the caller's to allow";
}

TEST(CompareHands, SortsBothRankArraysHighestFirst) {
  std::array<int16_t, 20> play{7, 3, 9, 8};
  std::array<int16_t, 20> table{5, 6, 4, 8, 7};
  table[5] = 2;  // beyond the table's count: untouched
  EXPECT_FALSE(CompareHands(play, 4, HAND_STRAIGHT, table, 5, HAND_STRAIGHT));
  EXPECT_EQ((std::vector<int16_t>(play.begin(), play.begin() + 5)), (std::vector<int16_t>{9, 8, 7, 3, 0}));
  EXPECT_EQ((std::vector<int16_t>(table.begin(), table.begin() + 6)), (std::vector<int16_t>{8, 7, 6, 5, 4, 2}));
}

TEST(CompareHands, CountsBeyondTheRankArraysSortWhatIsThere) {
  std::array<int16_t, 20> play{}, table{};
  for (int i = 0; i < 20; ++i) {
    play[i] = static_cast<int16_t>(4 + i % 10);
    table[i] = static_cast<int16_t>(3 + i % 11);
  }
  EXPECT_FALSE(CompareHands(play, 300, HAND_PAIR_CHAIN, table, 300, HAND_PAIR_CHAIN));
  EXPECT_EQ(play[0], 13);
  EXPECT_EQ(table[0], 13);
  EXPECT_TRUE(std::is_sorted(table.rbegin(), table.rend()));
  EXPECT_TRUE(CompareHands(play, 4, HAND_BOMB, table, 255, HAND_BOMB));
  EXPECT_FALSE(CompareHands(play, -2, HAND_SINGLE, table, 1, HAND_SINGLE));
}

TEST(CompareHandsProperty, NoTwoPlaysBeatEachOtherButBombs) {
  test::Rng rng(0xc0bb'a7e5ULL);
  int bothBombs = 0;
  for (int iter = 0; iter < 60000; ++iter) {
    test::TablePlay a, b;
    if (rng.Chance(70)) {
      a = test::RandomPlay(rng, test::kPlayTypes[rng.Between(0, 7)]);
      b = test::RandomPlay(rng, rng.Chance(50) ? a.type : test::kPlayTypes[rng.Between(0, 7)]);
    } else {
      // Anything at all: types 0..12, up to 20 ranks of any value in 0..17.
      for (test::TablePlay* p : {&a, &b}) {
        p->type = static_cast<int16_t>(rng.Between(0, 12));
        const int n = rng.Between(0, 20);
        for (int i = 0; i < n; ++i) p->ranks.push_back(static_cast<int16_t>(rng.Between(0, 17)));
      }
    }
    const bool ab = Beats(a.type, a.ranks, b.type, b.ranks);
    const bool ba = Beats(b.type, b.ranks, a.type, a.ranks);
    if (ab && ba) {
      ASSERT_EQ(a.type, HAND_BOMB);
      ASSERT_EQ(b.type, HAND_BOMB);
      ++bothBombs;
    }
    if (a.type == HAND_BOMB && b.type == HAND_BOMB) {
      ASSERT_TRUE(ab && ba);
    }
  }
  EXPECT_GT(bothBombs, 100);
}

}  // namespace
}  // namespace qv
