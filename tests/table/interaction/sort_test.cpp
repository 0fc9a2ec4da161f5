#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/table_fixture.h"
#include "table/interaction/card_names.h"
#include "table/interaction/hand_cards.h"

namespace qv {
namespace {

using test::GameTable;
using test::NamedHand;
using test::SeatHand;

// A hand in the own seat, entry i on image i, every card on the base line.
void Deal(GameTable& g, const std::string& hand) {
  const std::vector<CardCode> cards = NamedHand(hand);
  SeatRecord& own = g.c.game.custom[0];
  MainForm& t = g.Table();
  for (size_t i = 0; i < cards.size(); ++i) {
    own.cards[i] = CardEntry{cards[i], static_cast<int16_t>(i)};
    Image& image = t.cardImage0(static_cast<int>(i));
    image.Move(300 + 20.0f * static_cast<float>(i), g.c.game.g_iCardTop);
    image.SetVisible(true);
  }
  own.cardCount = static_cast<int16_t>(cards.size());
}

const char* const k19 = "BJ 3H 7Sw 5D 3C SJ 7Hw 2S AH 9C 9D KS 4H QD 3S 10C JH 2D 6S";

TEST(HandSorting, TheExchangeSortsGiveTheGameOrders) {
  struct Case {
    const char* label;
    bool byCount, wild;
    const char* start;
    const char* result;
  } cases[] = {
      {"jokers, then 3s, then the rest", false, false, "3S 2H BJ SJ AD", "BJ SJ 3S 2H AD"},
      {"3s are not ordered by suit", false, false, "3D 3S BJ", "BJ 3S 3D"},
      {"3s kept as they stand", false, false, "3S 3D", "3S 3D"},
      {"one rank by suit flag", false, false, "9D 9S 9C 9H", "9S 9H 9C 9D"},
      {"wild: no order, start 1", false, true, "7Cw BJ 3D", "3D 7Cw BJ"},
      {"wild: no order, start 2", false, true, "BJ 3D 7Cw", "7Cw BJ 3D"},
      {"wild: no order, start 3", false, true, "3D 7Cw BJ", "BJ 3D 7Cw"},
      {"two wild cards in force", false, true, "9H 7Cw 2S 7Dw KH 3C", "3C 7Cw 7Dw 2S KH 9H"},
      {"two wild cards not in force", false, false, "9H 7Cw 2S 7Dw KH 3C", "3C 2S KH 9H 7Cw 7Dw"},
      {"wild cards, jokers and 3s mixed", false, true, "3C 7Hw SJ 3D 7Dw BJ 3S", "3S 7Dw BJ SJ 3D 3C 7Hw"},
      {"19 cards, wild", false, true, k19,
       "3S 7Hw SJ 3C 7Sw BJ 3H 2S 2D AH KS QD JH 10C 9C 9D 6S 5D 4H"},
      {"19 cards, not wild", false, false, k19,
       "BJ SJ 3C 3H 3S 2S 2D AH KS QD JH 10C 9C 9D 7Sw 7Hw 6S 5D 4H"},
      {"count: groups first", true, false, "4D 5S 4S BJ 3C 5H 4H SJ 2D KC", "4S 4H 4D 5S 5H BJ SJ 3C 2D KC"},
      {"count: wild cards count 10", true, true, "4D 5S 4S BJ 3C 5H 4H SJ 2D KC 7Cw 7Hw",
       "7Hw 7Cw 4S 4H 4D 5S 5H BJ SJ 3C 2D KC"},
      {"count: wild cards as a pair", true, false, "4D 5S 4S BJ 3C 5H 4H SJ 2D KC 7Cw 7Hw",
       "4S 4H 4D 7Hw 7Cw 5S 5H BJ SJ 3C 2D KC"},
      {"count: equal counts by the rank rule", true, false, "9H 9D 3C 3S 2H BJ", "3C 3S 9H 9D BJ 2H"},
      {"count: a wild card counts 10, beyond four 3s", true, true, "3C 3D 3H 3S 7Hw", "7Hw 3D 3H 3S 3C"},
      {"count: wild ranks counted without the wild cards", true, true,
       "3C 7Hw 9H SJ 3D 9S 7Dw BJ 3S 9D KH KC 2S", "7Hw 7Dw 3D 3C 3S 9S 9H 9D KH KC BJ SJ 2S"},
  };
  for (const Case& k : cases) {
    GameTable g;
    g.NewHand();
    Deal(g, k.start);
    const int16_t n = g.c.game.custom[0].cardCount;
    if (k.byCount)
      SortHandByCount(g.c, 0, n, k.wild);
    else
      SortHandByRank(g.c, 0, n, k.wild, 0);
    EXPECT_EQ(SeatHand(g.c.game.custom[0], 0, n), k.result) << k.label;
    // Every image in its place, its picture the entry's card, stacked in
    // entry order under the table elements.
    MainForm& t = g.Table();
    for (int i = 0; i < n; ++i) {
      const Image& image = t.cardImage0(i);
      EXPECT_EQ(g.c.game.custom[0].cards[i].slot, i) << k.label;
      EXPECT_FLOAT_EQ(image.Left(), 300 + 20.0f * static_cast<float>(i)) << k.label;
      EXPECT_TRUE(image.Visible()) << k.label << " " << i;
      if (i > 0) {
        EXPECT_LT(image.ZPosition(), t.cardImage0(i - 1).ZPosition()) << k.label << " " << i;
      }
    }
    EXPECT_TRUE(GameTable::InFront(t.Bank)) << k.label;
    EXPECT_LT(t.imgword2.ZPosition(), t.cardImage0(n - 1).ZPosition()) << k.label;
    EXPECT_LT(t.imgLocation.ZPosition(), t.cardImage0(n - 1).ZPosition()) << k.label;
  }
}

TEST(HandSorting, OnlyTheEntriesWhoseCardChangedAreLoadedAgain) {
  for (bool byCount : {false, true}) {
    GameTable g;
    g.NewHand();
    Deal(g, "3S 2H BJ SJ AD 9C");
    MainForm& t = g.Table();
    for (int i = 0; i < 6; ++i) t.cardImage0(i).SetPicture(Picture::FromDesign(u"sentinel", 90, 120));
    if (byCount)
      SortHandByCount(g.c, 0, 6, false);
    else
      SortHandByRank(g.c, 0, 6, false, 0);
    // BJ SJ 3S 2H AD 9C: the last two stay.
    const SeatRecord& own = g.c.game.custom[0];
    for (int i = 0; i < 6; ++i) {
      const Picture& p = t.cardImage0(i).GetPicture();
      if (i >= 4)
        EXPECT_EQ(p.designName, u"sentinel") << byCount << " " << i;
      else
        EXPECT_EQ(p.resourceId, CardPicCode(own.cards[i].code)) << byCount << " " << i;
    }
  }
}

TEST(HandSorting, RankOrderLowersRaisedCardsAndCountOrderCarriesThem) {
  // 2H and AD raised; rank order puts them at entries 3 and 4.
  for (bool byCount : {false, true}) {
    GameTable g;
    g.NewHand();
    Deal(g, "3S 2H BJ SJ AD");
    MainForm& t = g.Table();
    const float base = g.c.game.g_iCardTop, up = base - 24;
    t.cardImage0(1).SetTop(up);
    t.cardImage0(4).SetTop(up);
    g.c.interaction.g_iRaisedCount = 2;
    if (byCount)
      SortHandByCount(g.c, 0, 5, false);
    else
      SortHandByRank(g.c, 0, 5, false, 0);
    EXPECT_EQ(SeatHand(g.c.game.custom[0], 0, 5), "BJ SJ 3S 2H AD");
    for (int i = 0; i < 5; ++i) {
      const bool raised = byCount && (i == 3 || i == 4);
      EXPECT_FLOAT_EQ(t.cardImage0(i).Top(), raised ? up : base) << byCount << " " << i;
    }
    EXPECT_EQ(g.c.interaction.g_iRaisedCount, byCount ? 2 : 0);
  }
}

TEST(HandSorting, ARevealedHandLiesAsARowInItsPlayArea) {
  GameTable g;
  g.NewHand();
  SeatRecord& left = g.c.game.custom[1];
  const std::vector<CardCode> cards = NamedHand("4H 5D 3C 7S 8S 9S 10S JS QS KS AS 2S 4S 5S 6S BJ 9H");
  for (size_t i = 0; i < cards.size(); ++i) left.cards[i] = CardEntry{cards[i], static_cast<int16_t>(i)};
  left.cardCount = 17;
  left.playLeft = 220;
  ASSERT_EQ(left.play2Top, 330);
  MainForm& t = g.Table();
  for (int i = 0; i < 27; ++i) t.cardImage1(i).SetStretch(true);
  for (int i = 0; i < 17; ++i) t.cardImage1(i).Move(0, 0, 80, 108);
  g.c.interaction.g_iRaisedCount = 3;
  SortHandByRank(g.c, 1, 17, true, 0);

  EXPECT_EQ(SeatHand(left, 0, 3), "BJ 3C 2S");
  for (int i = 0; i < 17; ++i) {
    const Image& image = t.cardImage1(i);
    EXPECT_NEAR(image.Left(), 39.2 + 17.6 * i, 1e-4) << i;
    EXPECT_FLOAT_EQ(image.Top(), 330 - 1.5f * 108) << i;
    EXPECT_TRUE(image.Visible()) << i;
    EXPECT_EQ(image.GetPicture().resourceId, CardPicCode(left.cards[i].code)) << i;
  }
  EXPECT_NEAR(t.cardImage1(16).Left(), 320.8, 1e-4);
  EXPECT_EQ(g.c.interaction.g_iRaisedCount, 0);
  EXPECT_TRUE(GameTable::InFront(t.Bank));
}

TEST(HandSorting, ARevealedRowStopsAtEntry26WithoutTheFinish) {
  GameTable g;
  g.NewHand();
  SeatRecord& right = g.c.game.custom[2];
  for (int i = 0; i < 27; ++i) right.cards[i] = CardEntry{NamedHand("9S")[0], static_cast<int16_t>(i)};
  g.c.game.g_aRevealCount[1] = 20;
  g.c.interaction.g_iRaisedCount = 3;
  MainForm& t = g.Table();
  t.cardImage0(0).ZOrder(0);
  SortHandByRank(g.c, 2, 9, true, 20);  // entries 20 to 28 asked for
  for (int i = 20; i < 26; ++i) EXPECT_TRUE(t.cardImage2(i).Visible()) << i;
  EXPECT_FALSE(t.cardImage2(26).Visible());
  EXPECT_EQ(g.c.interaction.g_iRaisedCount, 3) << "no finish";
  EXPECT_FALSE(GameTable::InFront(t.Bank));
}

TEST(HandSorting, CountsFromTheServerNeverReachPastTheHand) {
  struct Case {
    const char* label;
    int16_t seat, count, first;
    bool byCount;
  } cases[] = {
      {"a range past entry 26 is cut there", 0, 40, 0, false},
      {"a range from a late first entry", 0, 20, 20, false},
      {"a negative first entry", 0, 5, -3, false},
      {"a negative count", 0, -4, 0, false},
      {"a count beyond the hand", 0, 300, 0, true},
      {"a negative count by count", 0, -1, 0, true},
      {"a seat that does not exist", 7, 5, 0, false},
  };
  for (const Case& k : cases) {
    GameTable g;
    g.NewHand();
    Deal(g, "4D 5S 4S BJ 3C 5H 4H SJ 2D KC 9H 9D 3S 2H 8C 8D 8H 6S 6C 10D JD QD KD AD 7C 7H 7S");
    // Ranks outside the game's in the last entries: they count 0.
    g.c.game.custom[0].cards[26].code = MakeCardCode(SUIT_SPADE, 200, 0, 99);
    g.c.interaction.g_iRaisedCount = 2;
    if (k.byCount)
      SortHandByCount(g.c, k.seat, k.count, true);
    else
      SortHandByRank(g.c, k.seat, k.count, true, k.first);
    EXPECT_EQ(g.c.game.custom[0].cardCount, 27) << k.label;
    if (k.seat == 0 && !k.byCount) {
      EXPECT_EQ(g.c.interaction.g_iRaisedCount, 0) << k.label << ": the finish ran";
    }
  }
}

}  // namespace
}  // namespace qv
