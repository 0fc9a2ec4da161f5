#include "game/deal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/leave.h"
#include "core/lobby_link.h"
#include "dispatch/dispatcher.h"
#include "platform/loop/timer.h"
#include "tests/game/card_fixtures.h"
#include "tests/game/table_fixture.h"

namespace qv {
namespace {

using test::Card;
using test::GameTable;
using test::kSmall;

// A deal of n own cards: ranks cycling from 3, ids from 1; the wild 9 of
// hearts; the small joker and the 2 of clubs below.
Frame Deal(int n, int extras = 0) {
  Frame f = NewFrame(MSG_DEAL);
  f[8] = 60, f[9] = 1, f[10] = 9, f[11] = SUIT_HEART;
  f[15] = static_cast<uint8_t>(n);
  for (int j = 0; j < n && j < 27; ++j)
    FramePutU32LE(f, 16 + 4 * j, static_cast<uint32_t>(Card(3 + j % 13, 1 << (j % 4), j + 1)));
  if (n <= 18) {
    FramePutU32LE(f, 88, static_cast<uint32_t>(Card(RANK_SMALL_JOKER, 1, 53)));
    FramePutU32LE(f, 92, static_cast<uint32_t>(Card(RANK_2, SUIT_CLUB, 50)));
  }
  f[96] = static_cast<uint8_t>(extras);
  return f;
}

TEST(DealCards, LobbyFirstThenTheSoundThenTheCardsThreeAtATime) {
  GameTable g;
  g.NewHand();
  std::vector<int> atPost;  // sounds played and cards shown when the lobby heard of it
  g.lobbyDir->Get(g.lobby)->handler = [&](const WindowMessage& m) {
    if (m.msg == HALLMSG_HAND_STARTED) {
      atPost.push_back(static_cast<int>(g.c.sound.played.size()));
      atPost.push_back(g.VisibleOwnCards());
    }
    return int64_t{0};
  };
  std::vector<int> shown{0};
  Timer sampler(g.c.loop, 10);
  sampler.onTimer = [&] {
    if (g.VisibleOwnCards() != shown.back()) shown.push_back(g.VisibleOwnCards());
  };
  DealCards(g.c, test::DecodedDeal(Deal(17)));
  sampler.SetEnabled(false);
  if (g.VisibleOwnCards() != shown.back()) shown.push_back(g.VisibleOwnCards());

  EXPECT_EQ(atPost, (std::vector<int>{0, 0}));
  ASSERT_EQ(g.LobbyGot().size(), 1u) << "once per deal";
  EXPECT_EQ(g.LobbyGot()[0].msg, HALLMSG_HAND_STARTED);
  EXPECT_EQ(g.c.lobby.g_iLobbyHwnd, g.lobby);
  ASSERT_EQ(g.c.sound.played.size(), 7u) << "the deal's, then one a cycle";
  for (const auto& s : g.c.sound.played) EXPECT_EQ(s, u"/app\\..\\common\\pk\\sys010.wav");
  EXPECT_EQ(shown, (std::vector<int>{0, 3, 6, 9, 12, 15, 17}));

  const Client& c = g.c;
  MainForm& t = g.Table();
  EXPECT_EQ(c.game.g_iWildCard, MakeCardCode(SUIT_HEART, 9, CARD_KIND_WILD, 60));
  EXPECT_EQ(c.game.custom[0].cardCount, 17);
  EXPECT_EQ(c.game.g_iNextCardImage, 17);
  for (int s : {1, 2}) {
    EXPECT_EQ(c.game.custom[s].cardCount, 17);
    for (int k = 0; k < 27; ++k) EXPECT_EQ(c.game.custom[s].cards[k].slot, k);
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(t.imgDipai(i).Visible());
    EXPECT_TRUE(t.imgDipai(i).Stretch());
    EXPECT_FLOAT_EQ(t.imgDipai(i).Width(), 82);
    EXPECT_TRUE(t.shanImage(i).Visible());
  }
  EXPECT_EQ(t.imgDipai(0).GetPicture().resourceId, RANK_SMALL_JOKER);  // the picture code as the id
  EXPECT_EQ(t.imgDipai(1).GetPicture().resourceId, 16 + RANK_2);
  for (int i = 0; i < 17; ++i)  // in rank order, each image showing its entry's card
    EXPECT_EQ(t.cardImage0(c.game.custom[0].cards[i].slot).GetPicture().resourceId,
              CardPicCode(c.game.custom[0].cards[i].code)) << i;
  EXPECT_EQ(CardRankOf(c.game.custom[0].cards[0].code), RANK_3) << "no jokers: the 3s lead";
  EXPECT_EQ(CardRankOf(c.game.custom[0].cards[16].code), RANK_4);
  EXPECT_EQ(t.shanImage(0).GetPicture().resourceId, 360);  // the last step's fans
  EXPECT_EQ(t.shanImage(1).GetPicture().resourceId, 359);
  EXPECT_FALSE(t.imgFaPai.Visible());
  EXPECT_TRUE(GameTable::InFront(t.imgword2));
}

TEST(DealCards, TheRowIsCentredOnTheOwnAnchorAtBothScales) {
  struct Case {
    float scale;
    double anchor, step;
    int16_t top, middle;
  } cases[] = {
      {1.0f, 500, 19.8, 565, 455},
      {kSmall, 391, 0.22 * 90 * kSmall, 441, 356},  // the anchor rounded: 500 × 0.78125 = 390.625
  };
  for (const Case& k : cases) {
    GameTable g(k.scale);
    g.NewHand();
    DealCards(g.c, test::DecodedDeal(Deal(17)));
    MainForm& t = g.Table();
    const double first = k.anchor - 2.26 * 90 * k.scale;
    for (int i = 0; i < 17; ++i) {
      EXPECT_NEAR(t.cardImage0(i).Left(), first + k.step * i, 1e-3) << k.scale << " card " << i;
      EXPECT_FLOAT_EQ(t.cardImage0(i).Top(), k.top);
    }
    EXPECT_NEAR(t.cardImage0(0).Left(), k.scale == 1.0f ? 296.6 : 232.09, 0.01);
    EXPECT_EQ(g.c.interaction.g_iCardSpacing, k.middle) << k.scale;
  }
}

TEST(DealCards, WithoutALobbyWindowTheDealGoesOn) {
  GameTable g;
  g.NewHand();
  g.lobbyDir->Remove(g.lobby);
  g.c.lobby.g_iLobbyHwnd = 99;
  g.c.sound.g_bSoundOn = 0;
  DealCards(g.c, test::DecodedDeal(Deal(17)));
  EXPECT_EQ(g.c.lobby.g_iLobbyHwnd, 0);
  EXPECT_TRUE(g.c.sound.played.empty()) << "sounds off";
  EXPECT_EQ(g.VisibleOwnCards(), 17);
}

TEST(DealCards, LeavingDuringAnAnimationStepEndsTheDeal) {
  // Each step starts with its sound: the leave runs once step `step` (1 to
  // 6) has begun, while it lets events run.
  struct Case {
    const char* label;
    size_t step;
  } cases[] = {{"the second step", 2}, {"the third step", 3}, {"the sixth and last step", 6}};
  for (const Case& k : cases) {
    GameTable g;
    g.NewHand();
    // The leave dialog's sequence.
    Timer leave(g.c.loop, 1);
    leave.onTimer = [&] {
      if (g.c.sound.played.size() < 1 + k.step) return;
      leave.SetEnabled(false);
      g.c.core.g_bLeaving = -1;
      g.c.game.g_bTableCleared = 0;
      DisconnectTable(g.c);
      ResetHandState(g.c.game);
      ClearTable(g.c);
    };
    Frame deal = Deal(17);
    DispatchFrame(g.c, deal);
    EXPECT_FALSE(leave.Enabled()) << k.label << ": the leave ran";
    EXPECT_EQ(g.c.sound.played.size(), 1 + k.step) << k.label << ": no step after it";
    MainForm& t = g.Table();
    EXPECT_EQ(g.VisibleOwnCards(), 0) << k.label;
    EXPECT_FALSE(t.shanImage(0).Visible() || t.shanImage(1).Visible()) << k.label;
    EXPECT_FALSE(t.imgDipai(0).Visible() || t.imgDipai(1).Visible()) << k.label;
    EXPECT_EQ(g.c.game.custom[0].cardCount, 0) << k.label;
    EXPECT_EQ(g.c.game.custom[1].cardCount, 0) << k.label;
    EXPECT_EQ(g.c.game.g_bGameRunning, 0) << k.label;
    EXPECT_EQ(g.c.game.g_iNextCardImage, 0) << k.label;
  }
}

TEST(DealCards, HandsOfOtherSizes) {
  struct Case {
    const char* label;
    int n;
    int shown;
    double middle;  // g_iCardSpacing
  } cases[] = {
      {"12 cards: entries 12 to 14 stay hidden", 12, 12, 500 - (0.11 * 12 + 0.39) * 90 + 8 * 19.8},
      {"5 cards: the middle is the row's ninth place", 5, 5, 500 - (0.11 * 5 + 0.39) * 90 + 8 * 19.8},
      {"20 cards", 20, 20, 500 - (0.11 * 20 + 0.39) * 90 + 8 * 19.8},
  };
  for (const Case& k : cases) {
    GameTable g;
    g.NewHand();
    // Codes left from the hand before.
    for (int i = 0; i < 27; ++i) g.c.game.custom[0].cards[i].code = Card(RANK_K, 8, 99);
    DealCards(g.c, test::DecodedDeal(Deal(k.n)));
    EXPECT_EQ(g.VisibleOwnCards(), k.shown) << k.label;
    for (int i = 0; i < 27; ++i) {
      if (i < k.n) continue;
      EXPECT_NE(g.Table().cardImage0(i).GetPicture().resourceId, CardPicCode(Card(RANK_K, 8, 99))) << k.label << i;
    }
    EXPECT_EQ(g.c.game.custom[0].cardCount, k.n);
    EXPECT_EQ(g.c.interaction.g_iCardSpacing, static_cast<int16_t>(std::nearbyint(k.middle))) << k.label;
  }
}

TEST(DealCards, ASecondDealReplacesTheCardsStillHeld) {
  // A deal with no new-hand sequence before it (a server that deals again,
  // a watcher that joins): the held cards go, the new hand stands alone.
  struct Case {
    const char* label;
    int held;   // the first deal's cards
    int taken;  // cards taken with a play after it, slots 17 on
  } cases[] = {
      {"17 held: 34 would not fit the record", 17, 0},
      {"5 held: 22 would fit, two hands mixed", 5, 0},
      {"20 held after a take, their images beyond the new row", 17, 3},
  };
  for (const Case& k : cases) {
    GameTable g;
    g.NewHand();
    Frame first = Deal(k.held);
    DispatchFrame(g.c, first);
    SeatRecord& own = g.c.game.custom[0];
    for (int i = 0; i < k.taken; ++i) {
      own.cards[own.cardCount] = {Card(RANK_A, SUIT_SPADE, 40 + i), static_cast<int16_t>(17 + i)};
      g.Table().cardImage0(17 + i).SetVisible(true);
      ++own.cardCount;
    }
    Frame second = Deal(17);
    for (int j = 0; j < 17; ++j)  // the same cards, told apart by their ids
      FramePutU32LE(second, 16 + 4 * j, static_cast<uint32_t>(Card(3 + j % 13, 1 << (j % 4), 60 + j)));
    ASSERT_NO_THROW(DispatchFrame(g.c, second)) << k.label;
    EXPECT_EQ(own.cardCount, 17) << k.label;
    EXPECT_EQ(g.c.game.g_iNextCardImage, 17) << k.label;
    EXPECT_EQ(g.VisibleOwnCards(), 17) << k.label;
    std::vector<int> slots;
    for (int i = 0; i < 17; ++i) {
      EXPECT_GE(CardId(own.cards[i].code), 60) << k.label << " entry " << i << " is from the hand before";
      slots.push_back(own.cards[i].slot);
    }
    std::sort(slots.begin(), slots.end());
    for (int i = 0; i < 17; ++i) EXPECT_EQ(slots[i], i) << k.label << ": the new row's images, each once";
    EXPECT_EQ(g.c.game.g_bGameRunning, -1) << k.label;
  }
}

TEST(DealCards, DealsThatDoNotFitTakeTheErrorPathBeforeAnythingIsDealt) {
  struct Case {
    const char* label;
    Frame frame;
  } cases[] = {{"28 own cards", Deal(28)}, {"an extra count of 5", Deal(17, 5)}};
  for (Case& k : cases) {
    GameTable g;
    g.NewHand();
    g.c.dispatch.g_iGameSerial = 5;
    g.c.sched.g_bHoldMsg21 = -1;
    EXPECT_THROW(DispatchFrame(g.c, k.frame), ProcessEnded) << k.label;
    ASSERT_EQ(g.LobbyGot().size(), 1u) << k.label;
    EXPECT_EQ(g.LobbyGot()[0].wParam, SC_RESTORE) << "no hand-start notice";
    EXPECT_EQ(g.c.game.custom[0].cardCount, 0);
    EXPECT_TRUE(g.c.sound.played.empty());
    EXPECT_EQ(g.c.dispatch.g_iGameSerial, 5) << "nothing of the frame taken";
    EXPECT_EQ(g.c.sched.g_bHoldMsg21, -1);
  }
}

TEST(HandleDeal, TakesTheHandStartBytesAndRunsTheDeal) {
  GameTable g;
  g.NewHand();
  g.Table().TimerKeepAlive.SetEnabled(true);
  g.c.sched.g_bHoldMsg21 = -1;
  g.c.players.g_aPlayerInfo[1].coins = 1200;
  Frame f = Deal(17);
  f[116] = 1;
  f[117] = 0xB7, f[118] = 0xD1, f[119] = 'x';
  f[268] = 0x01, f[269] = 0x02;
  DispatchFrame(g.c, f);
  const DispatchState& d = g.c.dispatch;
  EXPECT_EQ(d.g_iFeeTextOnly, 1);
  EXPECT_EQ(d.g_sFeeText, u"费x");
  EXPECT_EQ(d.g_iGameSerial, 0x0201);
  EXPECT_EQ(d.g_iInHand, 1);
  EXPECT_EQ(d.g_sWealthMultiple, u"1");
  EXPECT_EQ(d.g_aInitialCoins[1], 1200);
  EXPECT_EQ(g.c.sched.g_bHoldMsg21, 0);
  EXPECT_FALSE(g.Table().TimerKeepAlive.Enabled());
  EXPECT_EQ(g.c.game.g_bGameRunning, -1);
  EXPECT_EQ(g.VisibleOwnCards(), 17);

  // With a wealth multiple the label's caption is taken; byte 116 other than 1.
  GameTable h;
  h.NewHand();
  h.c.dispatch.isWealthMutiple = 4;
  h.Table().lbwealth.SetCaption(u"3");
  Frame f2 = Deal(17);
  f2[116] = 2;
  DispatchFrame(h.c, f2);
  EXPECT_EQ(h.c.dispatch.g_sWealthMultiple, u"3");
  EXPECT_EQ(h.c.dispatch.g_iFeeTextOnly, 0);
}

}  // namespace
}  // namespace qv
