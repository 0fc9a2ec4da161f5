#include "game/cards.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "game/game_state.h"
#include "platform/loop/errors.h"
#include "tests/game/card_fixtures.h"

namespace qv {
namespace {

using test::Card;
using test::Wild;

TEST(CardCode, FieldsAreReadBytewise) {
  // Played wild cards carry the rank they stood for in the high nibble of
  // byte 0; the suit is the low nibble only.
  const CardCode code = MakeCardCode(0x94, RANK_7, 0x31, 200);
  EXPECT_EQ(CardSuit(code), SUIT_HEART);
  EXPECT_EQ(CardRankOf(code), RANK_7);
  EXPECT_EQ(CardKindOf(code), CARD_KIND_WILD);
  EXPECT_TRUE(IsWildCard(code));
  EXPECT_EQ(CardId(code), 200);
  EXPECT_LT(code, 0);  // an id of 128 or more makes the signed code negative
}

TEST(CardCode, WildCardCountsInSlotZeroOnly) {
  RankCounts counts{};
  const std::array<CardCode, 3> cards{Wild(RANK_7, SUIT_HEART), Card(RANK_7, SUIT_CLUB), Card(RANK_BIG_JOKER)};
  ASSERT_TRUE(CountRanks(cards, counts));
  EXPECT_EQ(CardRankOf(cards[0]), 7);
  EXPECT_EQ(CardSuit(cards[0]), 4);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[RANK_7], 1);
  EXPECT_EQ(counts[RANK_BIG_JOKER], 1);
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[2], 0);
}

TEST(CardCode, RankWithoutSlotIsLeftOutOfTheCounts) {
  RankCounts counts{};
  const std::array<CardCode, 3> cards{Card(RANK_5), MakeCardCode(SUIT_SPADE, 200), MakeCardCode(SUIT_SPADE, 2)};
  EXPECT_FALSE(CountRanks(cards, counts));
  EXPECT_EQ(counts[RANK_5], 1);
  EXPECT_EQ(counts[0] + counts[1] + counts[2], 0);
}

TEST(RankOrder, GameOrderFromFourToBigJoker) {
  const int order[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 3, 16, 17};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(RankOrder(static_cast<int16_t>(order[i])), i) << order[i];
  EXPECT_EQ(RankOrder(2), -1);
  EXPECT_EQ(RankOrder(18), -1);
  // RankBeats agrees with the order for every pair of ranks.
  for (int a = 3; a <= 17; ++a) {
    for (int b = 3; b <= 17; ++b) {
      EXPECT_EQ(RankBeats(static_cast<int16_t>(a), static_cast<int16_t>(b)),
                RankOrder(static_cast<int16_t>(a)) > RankOrder(static_cast<int16_t>(b)))
          << a << " vs " << b;
    }
  }
}

TEST(RankOrder, ThreeBetweenTwoAndJokers) {
  struct Case {
    int16_t a, b;
    bool beats;
  } cases[] = {
      {RANK_3, RANK_2, true},           {RANK_3, RANK_A, true},          {RANK_3, RANK_SMALL_JOKER, false},
      {RANK_3, RANK_BIG_JOKER, false},  {RANK_3, RANK_3, false},         {RANK_2, RANK_A, true},
      {RANK_BIG_JOKER, RANK_3, true},   {RANK_BIG_JOKER, RANK_SMALL_JOKER, true},
      {RANK_4, RANK_3, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RankBeats(c.a, c.b), c.beats) << c.a << " vs " << c.b;
}

TEST(Helpers, Log2Floor) {
  const std::pair<int32_t, int> cases[] = {{-5, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2},
                                           {8, 3},  {15, 3}, {16, 4}, {INT32_MAX, 30}};
  for (auto [v, want] : cases) EXPECT_EQ(Log2Floor(v), want) << v;
}

TEST(Helpers, PowerOfTwo) {
  const std::pair<int16_t, int16_t> cases[] = {{-3, 1}, {0, 1}, {2, 4}, {3, 8}, {14, 16384}};
  for (auto [n, want] : cases) EXPECT_EQ(PowerOfTwo(n), want) << n;
  try {
    PowerOfTwo(15);
    FAIL() << "2^15 does not fit 16 bits";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, kErrOverflow);
  }
}

TEST(Helpers, SortDescendingSortsOnlyTheFirstN) {
  std::array<int16_t, 4> v{5, 9, 5, 12};
  SortDescending(v, 3);
  EXPECT_EQ(v, (std::array<int16_t, 4>{9, 5, 5, 12}));

  std::array<int16_t, 5> w{-1, 3, 17, 0, 3};
  SortDescending(w, 5);
  EXPECT_EQ(w, (std::array<int16_t, 5>{17, 3, 3, 0, -1}));

  std::array<int16_t, 2> one{1, 7};
  SortDescending(one, 1);
  SortDescending(one, 0);
  EXPECT_EQ(one, (std::array<int16_t, 2>{1, 7}));
}

TEST(Helpers, SortDescendingBeyondTheArrayIsASubscriptError) {
  std::array<int16_t, 3> v{1, 2, 3};
  try {
    SortDescending(v, 4);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, kErrSubscript);
  }
  EXPECT_EQ(v, (std::array<int16_t, 3>{1, 2, 3}));
}

TEST(Helpers, CardPicCode) {
  struct Case {
    CardCode code;
    int16_t pic;
  } cases[] = {
      {Card(RANK_3, SUIT_SPADE), 51},
      {Card(RANK_2, SUIT_DIAMOND), 15},
      {Card(RANK_10, SUIT_HEART), 42},
      {Card(RANK_K, SUIT_CLUB), 29},
      {Card(RANK_SMALL_JOKER, SUIT_DIAMOND), 16},
      {Card(RANK_BIG_JOKER, SUIT_DIAMOND), 17},
      {Wild(RANK_9, SUIT_HEART), 41},                                  // a wild card shows its own face
      {MakeCardCode(6 * 16 + SUIT_CLUB, RANK_9, CARD_KIND_WILD), 25},  // the chosen rank is not the face
  };
  for (const Case& c : cases) EXPECT_EQ(CardPicCode(c.code), c.pic) << std::hex << c.code;
}

TEST(Seats, RelSeatOfFlagWithOwnFlagTwo) {
  EXPECT_EQ(RelSeatOfFlag(1, 2), REL_SEAT_RIGHT);
  EXPECT_EQ(RelSeatOfFlag(2, 2), REL_SEAT_SELF);
  EXPECT_EQ(RelSeatOfFlag(4, 2), REL_SEAT_LEFT);
}

TEST(Seats, RelSeatOfFlagIsABijectionWithTheOwnSeatAtZero) {
  for (int own : {1, 2, 4}) {
    std::set<int> seats;
    for (int flag : {1, 2, 4}) {
      const int rel = RelSeatOfFlag(flag, own);
      ASSERT_GE(rel, 0);
      ASSERT_LE(rel, 2);
      seats.insert(rel);
      if (flag == own) {
        EXPECT_EQ(rel, REL_SEAT_SELF);
      }
    }
    EXPECT_EQ(seats.size(), 3u) << "own flag " << own;
  }
}

TEST(Seats, RelSeatOfFlagStaysASeatIndexForAnyFlags) {
  for (int own = 0; own < 256; ++own) {
    for (int flag = 0; flag < 256; ++flag) {
      const int rel = RelSeatOfFlag(flag, own);
      ASSERT_TRUE(rel >= 0 && rel <= 2) << flag << " seen from " << own;
    }
  }
}

TEST(Seats, IsSlotInOwnHand) {
  GameState g;
  test::GiveOwnHand(g, test::Cards({5, 6, 7}));
  g.custom[0].cards[1].slot = 12;
  g.custom[0].cards[3].slot = 30;  // beyond the held cards
  g.custom[1].cards[0].slot = 40;  // another seat
  EXPECT_TRUE(IsSlotInOwnHand(g, 0));
  EXPECT_TRUE(IsSlotInOwnHand(g, 12));
  EXPECT_FALSE(IsSlotInOwnHand(g, 1));
  EXPECT_FALSE(IsSlotInOwnHand(g, 30));
  EXPECT_FALSE(IsSlotInOwnHand(g, 40));

  // A count beyond the record's 27 entries reads only the entries there are.
  g.custom[0].cardCount = 300;
  g.custom[0].cards[26].slot = 77;
  EXPECT_TRUE(IsSlotInOwnHand(g, 77));
  EXPECT_FALSE(IsSlotInOwnHand(g, 78));
}

}  // namespace
}  // namespace qv
