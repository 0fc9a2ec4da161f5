#include "game/hint.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/classify.h"
#include "game/compare.h"
#include "tests/game/card_fixtures.h"

namespace qv {
namespace {

using test::Card;
using test::Cards;
using test::Wild;

// A hint written out: type and ranks (the card count is the number of ranks).
struct Hint {
  int16_t type;
  std::vector<int16_t> ranks;
  bool operator==(const Hint&) const = default;
};

std::vector<Hint> Hints(const GameState& g) {
  std::vector<Hint> out;
  for (int i = 0; i < g.g_iHintCount; ++i) {
    const HintCandidate& c = g.g_aHints[i];
    Hint h{c[0], {}};
    for (int k = 0; k < c[1]; ++k) h.ranks.push_back(c[kFirstRankRow + k]);
    out.push_back(h);
  }
  return out;
}

std::string Show(const std::vector<Hint>& hints) {
  std::string s;
  for (const Hint& h : hints) {
    s += "[" + std::to_string(h.type) + ":";
    for (int16_t r : h.ranks) s += " " + std::to_string(r);
    s += "] ";
  }
  return s;
}

std::vector<Hint> Search(GameState& g, int16_t type, std::initializer_list<int> table) {
  test::SetTable(g, type, table);
  FindPromptPlays(g, g.g_vLastPlayType, g.g_iLastPlayCount, g.g_aLastPlayRanks);
  return Hints(g);
}

std::vector<CardCode> Join(std::vector<CardCode> a, const std::vector<CardCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Hint kJokers{HAND_BOMB, {16, 17}};

TEST(FindPromptPlays, AgainstSingles) {
  GameState g;
  test::SetWildRank(g, 10);
  test::GiveOwnHand(g, Cards({3, 5, 7, 7, 7, 9, 9, 9, 9, 14, 15, 16, 17}));
  const Hint t7{9, {7, 7, 7}}, t9{9, {9, 9, 9}}, b9{10, {9, 9, 9, 9}};

  auto got = Search(g, HAND_SINGLE, {13});
  EXPECT_EQ(got, (std::vector<Hint>{{1, {14}}, {1, {15}}, {1, {16}}, {1, {17}}, {1, {3}}, t7, t9, b9, kJokers}))
      << "single K: " << Show(got);
  got = Search(g, HAND_SINGLE, {3});
  EXPECT_EQ(got, (std::vector<Hint>{{1, {16}}, {1, {17}}, t7, t9, b9, kJokers})) << "single 3: " << Show(got);
  got = Search(g, HAND_SINGLE, {17});
  EXPECT_EQ(got, (std::vector<Hint>{t7, t9, b9, kJokers})) << "big joker: " << Show(got);
  got = Search(g, HAND_SINGLE, {16});
  EXPECT_EQ(got, (std::vector<Hint>{{1, {17}}, t7, t9, b9, kJokers})) << "small joker: " << Show(got);
  got = Search(g, HAND_SINGLE, {15});
  EXPECT_EQ(got, (std::vector<Hint>{{1, {16}}, {1, {17}}, {1, {3}}, t7, t9, b9, kJokers})) << "single 2: " << Show(got);
}

TEST(FindPromptPlays, AgainstPairsAndTriples) {
  GameState g;
  test::SetWildRank(g, 10);
  test::GiveOwnHand(g, Cards({3, 3, 3, 4, 4, 8, 8, 14, 14, 14, 15, 15, 16, 17}));
  const Hint t3{9, {3, 3, 3}}, tA{9, {14, 14, 14}};

  auto got = Search(g, HAND_PAIR, {15, 15});
  EXPECT_EQ(got, (std::vector<Hint>{{2, {3, 3}}, t3, tA, kJokers})) << "pair of 2s: " << Show(got);
  got = Search(g, HAND_PAIR, {5, 5});
  EXPECT_EQ(got, (std::vector<Hint>{{2, {8, 8}}, {2, {14, 14}}, {2, {15, 15}}, {2, {3, 3}}, t3, tA, kJokers}))
      << "pair of 5s: " << Show(got);
  got = Search(g, HAND_PAIR, {3, 3});
  EXPECT_EQ(got, (std::vector<Hint>{t3, tA, kJokers})) << "pair of 3s: " << Show(got);

  got = Search(g, HAND_TRIPLE, {3, 3, 3});
  EXPECT_EQ(got, (std::vector<Hint>{kJokers, {11, {4, 4}}})) << "triple of 3s: " << Show(got);
  got = Search(g, HAND_TRIPLE, {9, 9, 9});
  EXPECT_EQ(got, (std::vector<Hint>{tA, t3, kJokers, {11, {4, 4}}})) << "triple of 9s: " << Show(got);
}

TEST(FindPromptPlays, AgainstChains) {
  GameState g;
  test::SetWildRank(g, 3);
  test::GiveOwnHand(g, Join(Cards({4, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 12, 12, 12, 16, 17}), {Wild(3, 1), Wild(3, 2)}));
  const Hint tQ{9, {12, 12, 12}};

  auto got = Search(g, HAND_STRAIGHT, {9, 5, 6, 7, 8});
  EXPECT_EQ(got, (std::vector<Hint>{{3, {6, 7, 8, 9, 10}}, {3, {7, 8, 9, 10, 11}}, {3, {8, 9, 10, 11, 12}}, tQ, kJokers}))
      << "straight 5-9: " << Show(got);
  got = Search(g, HAND_PAIR_CHAIN, {6, 6, 7, 7, 8, 8});
  EXPECT_EQ(got, (std::vector<Hint>{{4, {7, 7, 8, 8, 9, 9}}, {4, {8, 8, 9, 9, 10, 10}}, tQ, kJokers}))
      << "pair chain 6-8: " << Show(got);

  // A hand of fewer cards than the table play offers nothing of its kind.
  test::GiveOwnHand(g, Cards({6, 7, 8, 9, 10, 11}));
  got = Search(g, HAND_STRAIGHT, {4, 5, 6, 7, 8, 9, 10});
  EXPECT_TRUE(got.empty()) << Show(got);
  test::GiveOwnHand(g, Cards({6, 7, 8, 9, 10, 11, 11}));
  got = Search(g, HAND_STRAIGHT, {4, 5, 6, 7, 8, 9});
  EXPECT_EQ(got, (std::vector<Hint>{{3, {6, 7, 8, 9, 10, 11}}})) << Show(got);
}

TEST(FindPromptPlays, AgainstBombsAndFours) {
  GameState g;
  test::SetWildRank(g, 10);
  test::GiveOwnHand(g, Cards({4, 4, 4, 5, 5, 5, 5, 14, 14, 14, 14, 16, 17}));
  const Hint b5{10, {5, 5, 5, 5}}, bA{10, {14, 14, 14, 14}}, fours3{12, {4, 4, 4}};

  auto got = Search(g, HAND_BOMB, {13, 13, 13, 13});
  EXPECT_EQ(got, (std::vector<Hint>{b5, bA, kJokers, fours3})) << "bomb of Ks: " << Show(got);
  got = Search(g, HAND_BOMB, {16, 17});
  EXPECT_EQ(got, (std::vector<Hint>{b5, bA, kJokers, fours3})) << "the jokers: " << Show(got);

  // Nothing but the joker pair follows two or three 4s; the earlier hints are gone.
  got = Search(g, HAND_PAIR_OF_FOURS, {4, 4});
  EXPECT_EQ(got, (std::vector<Hint>{kJokers})) << "two 4s: " << Show(got);
  got = Search(g, HAND_TRIPLE_OF_FOURS, {4, 4, 4});
  EXPECT_EQ(got, (std::vector<Hint>{kJokers})) << "three 4s: " << Show(got);

  test::GiveOwnHand(g, Cards({4, 4, 5, 5, 5, 5}));
  got = Search(g, HAND_BOMB, {13, 13, 13, 13});
  EXPECT_EQ(got, (std::vector<Hint>{b5})) << "two 4s do not answer a bomb: " << Show(got);
}

TEST(FindPromptPlays, WildCardsOfferedAtTheirOwnRank) {
  GameState g;
  test::SetWildRank(g, 10);
  const std::vector<CardCode> base = Cards({9, 9, 11, 11});
  struct Case {
    const char* label;
    int wild;
    int16_t type;
    std::initializer_list<int> table;
    std::vector<Hint> hints;
  } cases[] = {
      {"one wild card, single 8", 1, HAND_SINGLE, {8}, {{1, {9}}, {1, {10}}, {1, {11}}}},
      {"two wild cards, single 8", 2, HAND_SINGLE, {8}, {{1, {9}}, {1, {11}}}},
      {"two wild cards, pair of 8s", 2, HAND_PAIR, {8, 8}, {{2, {9, 9}}, {2, {10, 10}}, {2, {11, 11}}}},
      {"two wild cards, pair of 10s", 2, HAND_PAIR, {10, 10}, {{2, {11, 11}}}},
      {"three wild cards, pair of 8s", 3, HAND_PAIR, {8, 8}, {{2, {9, 9}}, {2, {11, 11}}, {9, {10, 10, 10}}}},
      {"three wild cards, triple of 8s", 3, HAND_TRIPLE, {8, 8, 8}, {{9, {10, 10, 10}}}},
      {"four wild cards, straight", 4, HAND_STRAIGHT, {4, 5, 6}, {{10, {10, 10, 10, 10}}}},
      {"four wild cards, bomb", 4, HAND_BOMB, {15, 15, 15, 15}, {{10, {10, 10, 10, 10}}}},
  };
  const int suits[] = {1, 2, 4, 8};
  for (const Case& c : cases) {
    std::vector<CardCode> hand = base;
    for (int i = 0; i < c.wild; ++i) hand.push_back(Wild(10, suits[i], 40 + i));
    test::GiveOwnHand(g, hand);
    test::SetTable(g, c.type, c.table);
    FindPromptPlays(g, g.g_vLastPlayType, g.g_iLastPlayCount, g.g_aLastPlayRanks);
    EXPECT_EQ(Hints(g), c.hints) << c.label << ": " << Show(Hints(g));
  }
}

TEST(FindPromptPlays, AFullHandAgainstASingleFourFillsTheTable) {
  // Singles 5 to the big joker (the 10 is this hand's one wild card), a 3, and
  // four ranks made up to bombs: the searches stop at 21, leaving out the
  // fourth bomb, and the joker pair follows as the 22nd candidate.
  GameState g;
  test::SetWildRank(g, 10);
  auto hand = Join(Cards({5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 3, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 4}),
                   {Wild(10)});
  ASSERT_EQ(hand.size(), 27u);
  test::GiveOwnHand(g, hand);
  auto got = Search(g, HAND_SINGLE, {4});
  ASSERT_EQ(g.g_iHintCount, kMaxHints) << Show(got);
  std::vector<Hint> want;
  for (int16_t r = 5; r <= 17; ++r) want.push_back({1, {r}});
  want.push_back({1, {3}});
  for (int16_t r = 5; r <= 8; ++r) want.push_back({9, {r, r, r}});
  for (int16_t r = 5; r <= 7; ++r) want.push_back({10, {r, r, r, r}});
  want.push_back(kJokers);
  EXPECT_EQ(got, want) << Show(got);
}

TEST(FindPromptPlays, MalformedTablePlaysAndHandsStayInsideTheirTables) {
  GameState g;
  test::SetWildRank(g, 10);
  test::GiveOwnHand(g, Cards({5, 5, 6, 6, 7, 7, 9, 9, 9, 16, 17}));

  // A pair with two different ranks has no group to start above.
  auto got = Search(g, HAND_PAIR, {5, 6});
  EXPECT_EQ(got, (std::vector<Hint>{{9, {9, 9, 9}}, kJokers})) << Show(got);

  // Ranks without a slot, a count beyond the rank array.
  g.g_vLastPlayType = HAND_PAIR_CHAIN;
  g.g_iLastPlayCount = 300;
  for (int i = 0; i < kTablePlayCards; ++i) g.g_aLastPlayRanks[i] = static_cast<int16_t>(i % 2 ? 200 : -7);
  FindPromptPlays(g, g.g_vLastPlayType, g.g_iLastPlayCount, g.g_aLastPlayRanks);
  EXPECT_EQ(Hints(g), (std::vector<Hint>{{9, {9, 9, 9}}, kJokers}));

  // A straight of no cards offers no empty runs.
  got = Search(g, HAND_STRAIGHT, {});
  EXPECT_EQ(got, (std::vector<Hint>{{9, {9, 9, 9}}, kJokers})) << Show(got);

  // A card count beyond the seat record's entries, cards without a rank slot.
  g.custom[0].cardCount = 400;
  g.custom[0].cards[11].code = MakeCardCode(SUIT_SPADE, 250);
  got = Search(g, HAND_SINGLE, {15});
  EXPECT_EQ(got, (std::vector<Hint>{{1, {16}}, {1, {17}}, {9, {9, 9, 9}}, kJokers})) << Show(got);
}

TEST(PressHint, RaisesTheCandidatesInTurnAndSearchesOncePerTurn) {
  GameState g;
  test::SetWildRank(g, 9);
  // Hand order is not rank order; the wild 9s are picked by their own rank.
  test::GiveOwnHand(g, {Card(12, 1, 1), Card(5, 1, 2), Card(12, 2, 3), Wild(9, 4, 4), Card(5, 2, 5), Wild(9, 8, 6),
                        Card(12, 4, 7), Card(4, 1, 8)});
  test::SetTable(g, HAND_PAIR, {6, 6});
  HandMarks raise{};
  auto marked = [&]() {
    std::vector<int> out;
    for (int i = 0; i < kSeatCardCapacity; ++i) {
      if (raise[i]) out.push_back(i);
    }
    return out;
  };

  ASSERT_EQ(PressHint(g, raise), HintPress::kRaise);
  EXPECT_EQ(g.g_bHintSearched, -1);
  EXPECT_EQ(Hints(g), (std::vector<Hint>{{2, {9, 9}}, {2, {12, 12}}, {9, {12, 12, 12}}}));
  EXPECT_EQ(marked(), (std::vector<int>{3, 5}));
  EXPECT_EQ(g.g_iHintIndex, 1);

  // The hand changes, but the table of this turn stays.
  g.custom[0].cardCount = 7;
  ASSERT_EQ(PressHint(g, raise), HintPress::kRaise);
  EXPECT_EQ(marked(), (std::vector<int>{0, 2}));
  ASSERT_EQ(PressHint(g, raise), HintPress::kRaise);
  EXPECT_EQ(marked(), (std::vector<int>{0, 2, 6}));
  EXPECT_EQ(g.g_iHintIndex, 0);
  ASSERT_EQ(PressHint(g, raise), HintPress::kRaise);
  EXPECT_EQ(marked(), (std::vector<int>{3, 5}));

  // A new play on the table: the dispatcher clears the search state.
  g.g_iHintIndex = 0;
  g.g_bHintSearched = 0;
  test::SetTable(g, HAND_TRIPLE, {13, 13, 13});
  EXPECT_EQ(PressHint(g, raise), HintPress::kPass);
  EXPECT_EQ(g.g_iHintCount, 0);

  test::SetTable(g, HAND_NONE, {});
  g.g_bHintSearched = 0;
  EXPECT_EQ(PressHint(g, raise), HintPress::kNothing);
  EXPECT_EQ(g.g_bHintSearched, 0);
}

TEST(PickHintCards, ARankMissingFromTheHandTakesTheNextFallbackPositionFromTheLeft) {
  struct Case {
    const char* label;
    std::vector<int> hand;
    std::vector<int16_t> ranks;
    int count;  // row 1: more than the ranks listed reads the rows after them (0)
    std::vector<int> raised;
  } cases[] = {
      {"every rank found", {7, 5, 7, 8}, {7, 7}, 2, {0, 2}},
      // The third 7 is missing: position 0 again, already raised.
      {"fallback onto a raised card", {7, 5, 7, 8}, {7, 7, 7}, 3, {0, 2}},
      // A wild card at the left end stands for the missing rank.
      {"the wild card at the left end", {15, 7, 7, 8}, {7, 7, 7}, 3, {0, 1, 2}},
      {"two missing ranks", {15, 15, 9, 9, 4}, {9, 9, 9, 9}, 4, {0, 1, 2, 3}},
      // More ranks than a candidate holds: the fallback stops at the hand's end.
      {"past the hand", {7, 5, 7, 8}, {7, 7, 7}, 900, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    GameState g;
    std::vector<CardCode> hand;
    for (int r : c.hand) hand.push_back(r == 15 ? test::Wild(r, SUIT_HEART, 90 + static_cast<int>(hand.size()))
                                                : test::Card(r, SUIT_SPADE, static_cast<int>(hand.size()) + 1));
    test::GiveOwnHand(g, hand);
    HintCandidate hint{};
    hint[0] = HAND_TRIPLE;
    hint[1] = static_cast<int16_t>(c.count);
    for (size_t k = 0; k < c.ranks.size(); ++k) hint[5 + k] = c.ranks[k];
    HandMarks raise{};
    PickHintCards(g, hint, raise);
    std::vector<int> got;
    for (int i = 0; i < static_cast<int>(raise.size()); ++i)
      if (raise[i]) got.push_back(i);
    EXPECT_EQ(got, c.raised) << c.label;
  }
}

// The hints, raised as the button raises them and collected as the play action
// collects a selection (ordinary cards in hand order, then the wild cards),
// against what classification and comparison make of them.
TEST(HintProperty, RaisedHintsAreLegalPlaysExceptTheKnownOnes) {
  test::Rng rng(0x41a7'0b1e'55edULL);
  std::map<std::string, int> seen;
  for (int iter = 0; iter < 20000; ++iter) {
    GameState g;
    const int wildRank = rng.Between(3, 15);
    test::SetWildRank(g, wildRank);
    std::vector<CardCode> deck = test::Deck(wildRank);
    std::vector<CardCode> wilds, ordinary;
    for (CardCode c : deck) (IsWildCard(c) ? wilds : ordinary).push_back(c);
    rng.Shuffle(ordinary);
    const int nWild = rng.Between(0, 4);
    const int size = rng.Chance(70) ? rng.Between(17, 27) : rng.Between(1, 16);
    std::vector<CardCode> hand(wilds.begin(), wilds.begin() + std::min(nWild, size));
    while (static_cast<int>(hand.size()) < size) {
      hand.push_back(ordinary.back());
      ordinary.pop_back();
    }
    rng.Shuffle(hand);
    test::GiveOwnHand(g, hand);

    const test::TablePlay table = test::RandomPlay(rng, test::kPlayTypes[rng.Between(0, 7)]);
    g.g_vLastPlayType = table.type;
    g.g_iLastPlayCount = static_cast<int16_t>(table.ranks.size());
    std::copy(table.ranks.begin(), table.ranks.end(), g.g_aLastPlayRanks.begin());

    std::map<int, int> held;
    for (CardCode c : hand) ++held[CardRankOf(c)];

    HandMarks raise{};
    int presses = 0;
    do {
      const int index = g.g_iHintIndex;
      const HintPress press = PressHint(g, raise);
      if (press == HintPress::kPass) break;
      ASSERT_EQ(press, HintPress::kRaise);
      ASSERT_LE(g.g_iHintCount, kMaxHints);
      const HintCandidate hint = g.g_aHints[index];
      const int n = hint[1];
      std::string label = "table type " + std::to_string(table.type) + " hint " + std::to_string(index) + " type " +
                          std::to_string(hint[0]) + " of " + std::to_string(n) + " cards, wild rank " +
                          std::to_string(wildRank);

      // No hint uses more cards of a rank than the hand holds.
      std::map<int, int> used;
      for (int k = 0; k < n; ++k) ++used[hint[kFirstRankRow + k]];
      for (auto [rank, count] : used) ASSERT_LE(count, held[rank]) << label << " rank " << rank;

      std::vector<CardCode> selection;
      for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < size; ++i) {
          if (raise[i] && IsWildCard(hand[i]) == (pass == 1)) selection.push_back(hand[i]);
        }
      }
      ASSERT_EQ(static_cast<int>(selection.size()), n) << label;
      std::map<int, int> raisedRanks;
      for (CardCode c : selection) ++raisedRanks[CardRankOf(c)];
      ASSERT_EQ(raisedRanks, used) << label;

      const int16_t result = ClassifyHand(g, table.type, static_cast<int16_t>(n), selection);
      const bool wildGroup = hint[kFirstRankRow] == wildRank && (hint[0] == HAND_TRIPLE || hint[0] == HAND_BOMB);
      if (wildGroup) {
        // Wild cards never read as a triple or a bomb: refused, or read as
        // straights of three or four cards (several readings for the chooser)
        // when a straight lies on the table.
        const bool asStraight = table.type == HAND_STRAIGHT;
        ASSERT_EQ(result, asStraight ? 4 : 0) << label;
        if (asStraight) {
          ASSERT_GT(g.g_iCandidateCount, 1) << label;
          for (int i = 0; i < g.g_iCandidateCount; ++i) ASSERT_EQ(g.g_aCandidates[i][0], HAND_STRAIGHT) << label;
        }
        ++seen[asStraight ? "wild group read as straights" : "wild group refused"];
        continue;
      }
      ASSERT_EQ(g.g_iCandidateCount, 1) << label;
      const PlayReading& reading = g.g_aCandidates[0];
      ASSERT_EQ(reading[0], hint[0]) << label;
      ASSERT_EQ(result, hint[0] == HAND_STRAIGHT ? 4 : hint[0] == HAND_PAIR_CHAIN ? 8 : hint[0]) << label;

      std::array<int16_t, 20> ranks{};
      for (int k = 0; k < n; ++k) ranks[k] = reading[kFirstRankRow + k];
      std::array<int16_t, 20> tableRanks = g.g_aLastPlayRanks;
      const bool beats = CompareHands(ranks, static_cast<int16_t>(n), reading[0], tableRanks, g.g_iLastPlayCount,
                                      g.g_vLastPlayType);
      if (table.type == HAND_PAIR_OF_FOURS || table.type == HAND_TRIPLE_OF_FOURS) {
        // Only the joker pair is offered there, and it does not beat 4s.
        ASSERT_EQ(used, (std::map<int, int>{{16, 1}, {17, 1}})) << label;
        ASSERT_FALSE(beats) << label;
        ++seen["joker pair on 4s"];
        continue;
      }
      ASSERT_TRUE(beats) << label;
      ++seen["legal type " + std::to_string(hint[0])];
    } while (++presses < g.g_iHintCount);
  }
  for (const char* kind : {"wild group refused", "wild group read as straights", "joker pair on 4s", "legal type 1",
                           "legal type 2", "legal type 3", "legal type 4", "legal type 9", "legal type 10",
                           "legal type 11", "legal type 12"}) {
    EXPECT_GT(seen[kind], 0) << kind;
  }
}

}  // namespace
}  // namespace qv
