#include "game/classify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/card_fixtures.h"

namespace qv {
namespace {

using test::Card;
using test::Cards;
using test::Wild;

// A reading written out: its type, the ranks of the wild rows and of the rank rows.
struct Reading {
  int16_t type;
  std::vector<int16_t> wild;
  std::vector<int16_t> ranks;
};

PlayReading Rows(const Reading& r) {
  PlayReading rows{};
  rows[0] = r.type;
  for (size_t i = 0; i < r.wild.size(); ++i) rows[1 + i] = r.wild[i];
  for (size_t i = 0; i < r.ranks.size(); ++i) rows[kFirstRankRow + i] = r.ranks[i];
  return rows;
}

std::string Show(const PlayReading& rows) {
  std::string s = "type " + std::to_string(rows[0]) + " wild";
  for (int i = 1; i < kFirstRankRow; ++i) s += " " + std::to_string(rows[i]);
  s += " ranks";
  for (int i = kFirstRankRow; i < kCandidateRows; ++i) s += " " + std::to_string(rows[i]);
  return s;
}

// Classifies and checks the result and every row of the counted readings.
// Columns beyond the count may keep rows of starts that failed.
void ExpectClassified(int16_t prevType, const std::vector<CardCode>& cards, int16_t result,
                      const std::vector<Reading>& readings, const std::string& label) {
  SCOPED_TRACE(label);
  GameState g;
  for (PlayReading& r : g.g_aCandidates) r.fill(99);  // left over from an earlier selection
  EXPECT_EQ(ClassifyHand(g, prevType, static_cast<int16_t>(cards.size()), cards), result);
  ASSERT_EQ(g.g_iCandidateCount, static_cast<int16_t>(readings.size()));
  for (size_t i = 0; i < readings.size(); ++i) {
    EXPECT_EQ(g.g_aCandidates[i], Rows(readings[i])) << "reading " << i << ": " << Show(g.g_aCandidates[i]);
  }
}

std::vector<CardCode> Join(std::vector<CardCode> a, const std::vector<CardCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ClassifyHand, PlaysOfOneToFourCards) {
  const auto jokers = Cards({16, 17});
  struct Case {
    const char* label;
    int16_t prev;
    std::vector<CardCode> cards;
    int16_t result;
    std::vector<Reading> readings;
  } cases[] = {
      {"single on a free lead", HAND_NONE, Cards({9}), 1, {{1, {}, {9}}}},
      {"single against a single", HAND_SINGLE, Cards({17}), 1, {{1, {}, {17}}}},
      {"single against a pair", HAND_PAIR, Cards({9}), 0, {}},
      {"single against a straight", HAND_STRAIGHT, Cards({9}), 0, {}},
      {"wild single", HAND_SINGLE, {Wild(7)}, 1, {{1, {7}, {7}}}},
      {"jokers on a free lead", HAND_NONE, jokers, 10, {{10, {}, {16, 17}}}},
      {"jokers against two 4s", HAND_PAIR_OF_FOURS, jokers, 10, {{10, {}, {16, 17}}}},
      {"jokers big first", HAND_TRIPLE, Cards({17, 16}), 10, {{10, {}, {17, 16}}}},
      {"small joker with a 2", HAND_NONE, Cards({16, 15}), 0, {}},
      {"pair", HAND_PAIR, Cards({12, 12}), 2, {{2, {}, {12, 12}}}},
      {"two 4s against a triple", HAND_TRIPLE, Cards({4, 4}), 11, {{11, {}, {4, 4}}}},
      {"two 4s on a free lead", HAND_NONE, Cards({4, 4}), 2, {{2, {}, {4, 4}}}},
      {"two 4s against a bomb", HAND_BOMB, Cards({4, 4}), 2, {{2, {}, {4, 4}}}},
      {"two wild cards", HAND_NONE, {Wild(9, SUIT_HEART), Wild(9, SUIT_CLUB)}, 2, {{2, {9, 9}, {9, 9}}}},
      {"wild 4s against a triple", HAND_TRIPLE, {Wild(4, SUIT_HEART), Wild(4, SUIT_CLUB)}, 11, {{11, {4, 4}, {4, 4}}}},
      {"ordinary card with a wild card", HAND_NONE, {Card(5), Wild(9)}, 0, {}},
      {"triple", HAND_NONE, Cards({7, 7, 7}), 9, {{9, {}, {7, 7, 7}}}},
      {"triple of 3s", HAND_TRIPLE, Cards({3, 3, 3}), 9, {{9, {}, {3, 3, 3}}}},
      {"triple of 2s", HAND_NONE, Cards({15, 15, 15}), 9, {{9, {}, {15, 15, 15}}}},
      {"two 7s and a wild card", HAND_NONE, Join(Cards({7, 7}), {Wild(9)}), 0, {}},
      {"two 7s and a wild 7", HAND_TRIPLE, Join(Cards({7, 7}), {Wild(7)}), 0, {}},
      {"three wild cards against a triple", HAND_TRIPLE, {Wild(9, 1), Wild(9, 2), Wild(9, 4)}, 0, {}},
      {"three 4s against a bomb", HAND_BOMB, Cards({4, 4, 4}), 12, {{12, {}, {4, 4, 4}}}},
      {"three 4s on a free lead", HAND_NONE, Cards({4, 4, 4}), 9, {{9, {}, {4, 4, 4}}}},
      {"three 4s against a triple", HAND_TRIPLE, Cards({4, 4, 4}), 9, {{9, {}, {4, 4, 4}}}},
      {"bomb", HAND_PAIR, Cards({9, 9, 9, 9}), 10, {{10, {}, {9, 9, 9, 9}}}},
      {"three 9s and a wild card", HAND_BOMB, Join(Cards({9, 9, 9}), {Wild(5)}), 0, {}},
      {"four of a kind plus one", HAND_NONE, Cards({9, 9, 9, 9, 10}), 0, {}},
  };
  for (const Case& c : cases) ExpectClassified(c.prev, c.cards, c.result, c.readings, c.label);
}

TEST(ClassifyHand, Chains) {
  struct Case {
    const char* label;
    int16_t prev;
    std::vector<CardCode> cards;
    int16_t result;
    std::vector<Reading> readings;
  } cases[] = {
      {"5 6 7 on a free lead", HAND_NONE, Cards({5, 6, 7}), 4, {{3, {}, {5, 6, 7}}}},
      {"straight against a straight", HAND_STRAIGHT, Cards({9, 7, 8, 10, 11}), 4, {{3, {}, {7, 8, 9, 10, 11}}}},
      {"straight against a single", HAND_SINGLE, Cards({5, 6, 7}), 0, {}},
      {"straight against a triple", HAND_TRIPLE, Cards({5, 6, 7, 8, 9}), 0, {}},
      {"6 7 8 and a wild card", HAND_NONE, Join(Cards({6, 7, 8}), {Wild(12)}), 4,
       {{3, {5}, {5, 6, 7, 8}}, {3, {9}, {6, 7, 8, 9}}}},
      {"Q K A and a wild card", HAND_NONE, Join(Cards({12, 13, 14}), {Wild(7)}), 4, {{3, {11}, {11, 12, 13, 14}}}},
      {"wild cards fill the inner gaps", HAND_STRAIGHT, Join(Cards({4, 8}), {Wild(10, 1), Wild(10, 2), Wild(10, 4)}), 4,
       {{3, {5, 6, 7}, {4, 5, 6, 7, 8}}}},
      {"pair chain on a free lead", HAND_NONE, Cards({5, 5, 6, 6, 7, 7}), 8, {{4, {}, {5, 5, 6, 6, 7, 7}}}},
      {"pair chain against a straight", HAND_STRAIGHT, Cards({5, 5, 6, 6, 7, 7}), 0, {}},
      {"pair chain against a pair chain", HAND_PAIR_CHAIN, Cards({7, 7, 5, 5, 6, 6}), 8, {{4, {}, {5, 5, 6, 6, 7, 7}}}},
      {"pair chain with a wild card", HAND_PAIR_CHAIN, Join(Cards({5, 5, 6, 7, 7}), {Wild(10)}), 8,
       {{4, {6}, {5, 5, 6, 6, 7, 7}}}},
      {"five cards against a pair chain", HAND_PAIR_CHAIN, Cards({5, 6, 7, 8, 9}), 0, {}},
      {"both chain types, pair chains first", HAND_NONE, Join(Cards({5, 6, 7}), {Wild(11, 1), Wild(11, 2), Wild(11, 4)}),
       12,
       {{4, {5, 6, 7}, {5, 5, 6, 6, 7, 7}}, {3, {4, 8, 9}, {4, 5, 6, 7, 8, 9}}, {3, {8, 9, 10}, {5, 6, 7, 8, 9, 10}}}},
      {"the same cards against a straight", HAND_STRAIGHT,
       Join(Cards({5, 6, 7}), {Wild(11, 1), Wild(11, 2), Wild(11, 4)}), 4,
       {{3, {4, 8, 9}, {4, 5, 6, 7, 8, 9}}, {3, {8, 9, 10}, {5, 6, 7, 8, 9, 10}}}},
      {"the same cards against a pair chain", HAND_PAIR_CHAIN,
       Join(Cards({5, 6, 7}), {Wild(11, 1), Wild(11, 2), Wild(11, 4)}), 8, {{4, {5, 6, 7}, {5, 5, 6, 6, 7, 7}}}},
      {"straight with a 2", HAND_NONE, Cards({11, 12, 13, 14, 15}), 0, {}},
      {"straight with a 3", HAND_NONE, Cards({3, 4, 5, 6, 7}), 0, {}},
      {"straight with a joker", HAND_NONE, Cards({10, 11, 12, 13, 16}), 0, {}},
      {"twelve consecutive singles", HAND_NONE, Cards({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), 0, {}},
      {"twelve cards against a straight", HAND_STRAIGHT, Join(Cards({4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), {Wild(9)}),
       0, {}},
      {"longest straight", HAND_NONE, Cards({4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), 4,
       {{3, {}, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}}},
      {"twenty-card pair chain", HAND_NONE, Cards({4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13}),
       8, {{4, {}, {4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13}}}},
      {"two cards never make a chain", HAND_NONE, {Card(5), Wild(9)}, 0, {}},
  };
  for (const Case& c : cases) ExpectClassified(c.prev, c.cards, c.result, c.readings, c.label);
}

TEST(ClassifyHand, ThreeWildCardsGiveTheMostReadings) {
  // Three wild cards alone read as a three-card straight from every start
  // 4 to Q: nine readings, the most a selection of four wild cards or fewer has.
  std::vector<Reading> nine;
  for (int16_t s = 4; s <= 12; ++s) {
    nine.push_back({3, {s, int16_t(s + 1), int16_t(s + 2)}, {s, int16_t(s + 1), int16_t(s + 2)}});
  }
  const std::vector<CardCode> three{Wild(8, 1), Wild(8, 2), Wild(8, 4)};
  ExpectClassified(HAND_NONE, three, 4, nine, "three wild cards");
  ExpectClassified(HAND_STRAIGHT, three, 4, nine, "three wild cards against a straight");

  std::vector<Reading> eight;
  for (int16_t s = 4; s <= 11; ++s) {
    eight.push_back({3, {s, int16_t(s + 1), int16_t(s + 2), int16_t(s + 3)},
                     {s, int16_t(s + 1), int16_t(s + 2), int16_t(s + 3)}});
  }
  ExpectClassified(HAND_NONE, {Wild(8, 1), Wild(8, 2), Wild(8, 4), Wild(8, 8)}, 4, eight, "four wild cards");
}

TEST(ClassifyHand, SelectionsThatCannotBePlaysGetNoReading) {
  GameState g;
  const std::vector<CardCode> pairs = Cards({4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14});
  EXPECT_EQ(ClassifyHand(g, HAND_NONE, 21, pairs), 0) << "more cards than a play holds";
  EXPECT_EQ(g.g_iCandidateCount, 0);
  EXPECT_EQ(ClassifyHand(g, HAND_NONE, 0, pairs), 0);
  EXPECT_EQ(ClassifyHand(g, HAND_NONE, -1, pairs), 0);
  EXPECT_EQ(ClassifyHand(g, HAND_NONE, 4, std::span<const CardCode>(pairs).first(3)), 0) << "count beyond the array";

  // More wild cards than a reading has wild rows.
  const std::vector<CardCode> fiveWild{Wild(9, 1), Wild(9, 2), Wild(9, 4), Wild(9, 8), Wild(9, 1)};
  EXPECT_EQ(ClassifyHand(g, HAND_NONE, 5, fiveWild), 0);
  EXPECT_EQ(g.g_iCandidateCount, 0);
  const auto sixWithFive = Join(Cards({7}), fiveWild);
  EXPECT_EQ(ClassifyHand(g, HAND_STRAIGHT, 6, sixWithFive), 0);
  EXPECT_EQ(g.g_iCandidateCount, 0);

  // A card, ordinary or wild, whose rank lies outside 3..17 is no card of
  // the game: the selection reads as nothing.
  struct Odd {
    const char* label;
    int16_t prevType;
    std::vector<CardCode> cards;
  } odds[] = {
      {"an ordinary card of rank 200", HAND_NONE, {Card(5), Card(6), MakeCardCode(SUIT_SPADE, 200)}},
      {"an ordinary card of rank 2", HAND_NONE, {MakeCardCode(SUIT_SPADE, 2)}},
      {"a wild card of rank 0", HAND_NONE, {Wild(0)}},
      {"two wild cards of rank 200 on a pair", HAND_PAIR, {Wild(200, 1), Wild(200, 2)}},
      {"a wild card of rank 18 in a pair", HAND_NONE, {Card(9), Wild(18)}},
      {"a wild card of rank 2 in a straight", HAND_NONE, {Card(5), Card(6), Card(7), Card(8), Wild(2)}},
  };
  for (const Odd& o : odds) {
    EXPECT_EQ(ClassifyHand(g, o.prevType, static_cast<int16_t>(o.cards.size()), o.cards), 0) << o.label;
    EXPECT_EQ(g.g_iCandidateCount, 0) << o.label;
  }
}

TEST(MatchChain, LeavesTheCountsAndAppendsAfterEarlierReadings) {
  GameState g;
  g.g_aCandidates[0][0] = 77;
  g.g_iCandidateCount = 1;
  RankCounts counts{};
  counts[0] = 1;
  counts[RANK_6] = counts[RANK_7] = counts[RANK_8] = 1;
  const RankCounts before = counts;
  EXPECT_TRUE(MatchChain(g, HAND_STRAIGHT, 4, 1, 4, RANK_A, counts));
  EXPECT_EQ(counts, before);
  EXPECT_EQ(g.g_iCandidateCount, 3);
  EXPECT_EQ(g.g_aCandidates[0][0], 77);
  EXPECT_EQ(g.g_aCandidates[1], Rows({3, {5}, {5, 6, 7, 8}}));
  EXPECT_EQ(g.g_aCandidates[2], Rows({3, {9}, {6, 7, 8, 9}}));
}

TEST(MatchChain, ATenthReadingStopsTheSearchAndAddsNothing) {
  // Two wild cards as a two-rank run fit ten starts; the table keeps nine.
  GameState g;
  RankCounts counts{};
  counts[0] = 2;
  bool overflowed = false;
  EXPECT_FALSE(MatchChain(g, HAND_STRAIGHT, 2, 1, 2, RANK_A, counts, overflowed));
  EXPECT_TRUE(overflowed);
  EXPECT_EQ(g.g_iCandidateCount, kMaxReadings);
  for (int i = 0; i < kMaxReadings; ++i) {
    const auto s = static_cast<int16_t>(4 + i);
    EXPECT_EQ(g.g_aCandidates[i], Rows({3, {s, int16_t(s + 1)}, {s, int16_t(s + 1)}})) << i;
  }

  // Nine readings exactly fit without overflow.
  GameState h;
  counts[0] = 3;
  overflowed = false;
  EXPECT_TRUE(MatchChain(h, HAND_STRAIGHT, 3, 1, 3, RANK_A, counts, overflowed));
  EXPECT_FALSE(overflowed);
  EXPECT_EQ(h.g_iCandidateCount, 9);

  // A full table takes no further reading: the first success stops at once.
  overflowed = false;
  EXPECT_FALSE(MatchChain(h, HAND_STRAIGHT, 3, 1, 3, RANK_A, counts, overflowed));
  EXPECT_TRUE(overflowed);
  EXPECT_EQ(h.g_iCandidateCount, 9);
}

TEST(MatchChain, GuardsKeepRowsAndRanksInsideTheirTables) {
  GameState g;
  RankCounts counts{};
  for (int r = 4; r <= 14; ++r) counts[r] = 2;
  EXPECT_FALSE(MatchChain(g, HAND_PAIR_CHAIN, 22, 2, 11, RANK_A, counts)) << "22 cards do not fit 20 rank rows";
  EXPECT_EQ(g.g_iCandidateCount, 0);

  RankCounts wild{};
  wild[0] = 5;
  EXPECT_FALSE(MatchChain(g, HAND_STRAIGHT, 5, 1, 5, RANK_A, wild)) << "five wild rows do not fit four";
  EXPECT_EQ(g.g_iCandidateCount, 0);

  RankCounts high{};
  high[0] = 1;
  high[RANK_BIG_JOKER] = 1;
  // The same table still holds the rows of the refused five-wild starts; the
  // new reading carries none of them.
  EXPECT_TRUE(MatchChain(g, HAND_STRAIGHT, 2, 1, 2, 40, high)) << "a top rank beyond the jokers";
  EXPECT_EQ(g.g_iCandidateCount, 1);
  EXPECT_EQ(g.g_aCandidates[0], Rows({3, {16}, {16, 17}}));

  EXPECT_FALSE(MatchChain(g, HAND_STRAIGHT, 0, 1, 0, RANK_A, high));
  EXPECT_FALSE(MatchChain(g, HAND_STRAIGHT, 2, 0, 2, RANK_A, high));
}

}  // namespace
}  // namespace qv
