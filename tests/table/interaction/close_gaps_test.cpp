#include <gtest/gtest.h>

#include <vector>

#include "game/table_fixture.h"
#include "table/interaction/hand_cards.h"

namespace qv {
namespace {

using test::GameTable;

constexpr double kStep = 19.8;

// n own cards on images 0 .. n-1, on the base line from Left 300.
void Hand(GameTable& g, int n) {
  SeatRecord& own = g.c.game.custom[0];
  for (int i = 0; i < n; ++i) {
    own.cards[i] = CardEntry{MakeCardCode(SUIT_SPADE, 3 + i % 13, 0, i + 1), static_cast<int16_t>(i)};
    Image& image = g.Table().cardImage0(i);
    image.Move(300 + static_cast<float>(kStep * i), g.c.game.g_iCardTop);
    image.SetVisible(true);
  }
  own.cardCount = static_cast<int16_t>(n);
}

// The play action's part: the played entries' images are in the play area.
std::array<int16_t, kSeatCardCapacity> Play(GameTable& g, const std::vector<int>& entries) {
  std::array<int16_t, kSeatCardCapacity> played{};
  const SeatRecord& own = g.c.game.custom[0];
  for (int e : entries) {
    played[e] = 1;
    g.Table().cardImage0(own.cards[e].slot).SetTop(400);
  }
  return played;
}

TEST(CloseHandGaps, TheCardsCloseUpTowardsTheMiddle) {
  struct Case {
    const char* label;
    int n;
    std::vector<int> played;
    std::vector<double> moved;  // by image, in card steps (+ right)
  } cases[] = {
      {"17 cards, entries 3, 4 and 10 played", 17, {3, 4, 10},
       {2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1}},
      {"the middle entry played moves only the right part", 17, {8},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"the entry left of the middle played", 17, {7},
       {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"both ends played", 12, {0, 11}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"gaps in each part add up", 20, {1, 3, 12, 15},
       {2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, -2, -2, -2, -2}},
      {"nothing played", 12, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    GameTable g;
    g.NewHand();
    Hand(g, k.n);
    g.c.interaction.g_iCardSpacing = 300;
    CloseHandGaps(g.c, Play(g, k.played));
    const SeatRecord& own = g.c.game.custom[0];
    for (int i = 0; i < k.n; ++i) {
      bool played = false;
      for (int e : k.played) played |= e == i;
      if (played) continue;
      EXPECT_NEAR(g.Table().cardImage0(i).Left(), 300 + kStep * i + kStep * k.moved[i], 1e-3) << k.label << " " << i;
      EXPECT_TRUE(g.Table().cardImage0(i).Visible()) << k.label << " " << i;
    }
    ASSERT_EQ(own.cardCount, k.n - static_cast<int>(k.played.size())) << k.label;
    // The rest in order, each with its own image.
    int next = 0;
    for (int i = 0; i < own.cardCount; ++i, ++next) {
      for (bool skip = true; skip;) {
        skip = false;
        for (int e : k.played) skip |= e == next;
        if (skip) ++next;
      }
      EXPECT_EQ(own.cards[i].slot, next) << k.label;
    }
    EXPECT_EQ(g.c.interaction.g_bHandRecentred, 0) << k.label;
  }
}

TEST(CloseHandGaps, AShortHandThatDriftedIsLaidOutAroundItsPlace) {
  for (float scale : {1.0f, test::kSmall}) {
    GameTable g(scale);
    g.NewHand();
    Hand(g, 5);
    g.c.interaction.g_iCardSpacing = 200;  // entry 2 stands at 339.6
    MainForm& t = g.Table();
    t.Bank.ZOrder(1);
    CloseHandGaps(g.c, Play(g, {}));
    const double step = kStep * scale;
    const double expected[] = {200 - 2 * step, 200 - step, 200, 200 + step, 200 + 2 * step};
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(t.cardImage0(i).Left(), expected[i], 1e-3) << scale << " " << i;
      EXPECT_TRUE(t.cardImage0(i).Visible());
      if (i > 0) {
        EXPECT_LT(t.cardImage0(i).ZPosition(), t.cardImage0(i - 1).ZPosition()) << "left to right";
      }
    }
    EXPECT_EQ(g.c.interaction.g_bHandRecentred, -1);
    EXPECT_EQ(g.c.interaction.g_iRecentreCount, 5);
    EXPECT_TRUE(GameTable::InFront(t.Bank));
    EXPECT_LT(t.Location.ZPosition(), t.cardImage0(4).ZPosition());
  }
}

TEST(CloseHandGaps, AShortHandIsReCentredOnlyBeyondADriftOf70) {
  struct Case {
    const char* label;
    float drift;  // of entry 2 of five cards from its place at 300
    bool recentred;
  } cases[] = {
      {"70 to the right: not yet", 70.0f, false},
      {"70.5 to the right", 70.5f, true},
      {"70 to the left: not yet", -70.0f, false},
      {"70.5 to the left", -70.5f, true},
  };
  for (const Case& k : cases) {
    GameTable g;
    g.NewHand();
    Hand(g, 5);
    g.c.interaction.g_iCardSpacing = 300;
    for (int i = 0; i < 5; ++i)
      g.Table().cardImage0(i).SetLeft(300.0f + k.drift + static_cast<float>(kStep * (i - 2)));
    CloseHandGaps(g.c, Play(g, {}));
    EXPECT_EQ(g.c.interaction.g_bHandRecentred, k.recentred ? -1 : 0) << k.label;
    EXPECT_FLOAT_EQ(g.Table().cardImage0(2).Left(), k.recentred ? 300.0f : 300.0f + k.drift) << k.label;
  }
}

TEST(CloseHandGaps, AHandIsReCentredAgainOnlyAfterFiveMoreCardsHaveLeft) {
  struct Case {
    const char* label;
    std::vector<int> counts;      // the cards left after each play
    std::vector<bool> recentred;  // whether that play re-centred the hand
  } cases[] = {
      {"after 9 cards, next at 4", {9, 8, 7, 6, 5, 4, 3, 2, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"after 5 cards, never again", {12, 5, 4, 3, 2, 1}, {0, 1, 0, 0, 0, 0}},
      {"10 cards are never re-centred", {10}, {0}},
  };
  for (const Case& k : cases) {
    GameTable g;
    g.NewHand();
    Hand(g, 17);
    g.c.interaction.g_iCardSpacing = 100;
    SeatRecord& own = g.c.game.custom[0];
    for (size_t p = 0; p < k.counts.size(); ++p) {
      // The hand drifts away before every play; the last cards are played.
      for (int i = 0; i < own.cardCount; ++i) {
        Image& image = g.Table().cardImage0(own.cards[i].slot);
        image.SetLeft(image.Left() + 300);
      }
      std::vector<int> played;
      for (int e = k.counts[p]; e < own.cardCount; ++e) played.push_back(e);
      const int16_t before = g.c.interaction.g_iRecentreCount;
      CloseHandGaps(g.c, Play(g, played));
      ASSERT_EQ(own.cardCount, k.counts[p]) << k.label;
      const bool recentred = g.c.interaction.g_iRecentreCount != before;
      EXPECT_EQ(recentred, k.recentred[p]) << k.label << " at " << k.counts[p];
      if (recentred) {
        EXPECT_FLOAT_EQ(g.Table().cardImage0(own.cards[own.cardCount / 2].slot).Left(), 100) << k.label;
      }
    }
  }
}

TEST(CloseHandGaps, AnEmptyHandChangesNothing) {
  GameTable g;
  g.NewHand();
  g.c.interaction.g_iCardSpacing = 900;
  g.Table().cardImage0(0).SetTop(100);
  std::array<int16_t, kSeatCardCapacity> played{};
  played.fill(1);
  CloseHandGaps(g.c, played);
  EXPECT_EQ(g.c.game.custom[0].cardCount, 0);
  EXPECT_EQ(g.c.interaction.g_bHandRecentred, 0);
  EXPECT_FALSE(g.Table().cardImage0(0).Visible());
}

}  // namespace
}  // namespace qv
