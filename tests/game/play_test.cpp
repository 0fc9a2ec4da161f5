#include "game/play.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/main_tick.h"
#include "core/transport.h"
#include "dispatch/dispatcher.h"
#include "game/deal.h"
#include "game/messages.h"
#include "game/panel_forms.h"
#include "game/play_forms.h"
#include "platform/loop/timer.h"
#include "support/loopback.h"
#include "table/interaction/hand_cards.h"
#include "tests/game/card_fixtures.h"
#include "tests/game/dealt_table.h"
#include "tests/game/seat_flags.h"

namespace qv {
namespace {

using test::Card;
using test::GameTable;
using test::kSmall;
using test::Wild;

using test::kOwn;

// The dealt table, its entries in the order the hand was given.
struct PlayTable : test::DealtTable {
  explicit PlayTable(std::vector<CardCode> hand, float scale = 1.0f) : DealtTable(hand, scale) {
    // The deal sorts the hand; the tests name cards by their place in the
    // list given, so the entries take that order back.
    SeatRecord& own = c.game.custom[0];
    for (size_t j = 0; j < hand.size(); ++j) {
      own.cards[j].code = hand[j];
      ShowCardPicture(c, 0, own.cards[j].slot, CardPicCode(hand[j]));
    }
  }

  Image& ImageOf(int entry) { return Table().cardImage0(c.game.custom[0].cards[entry].slot); }
  void Raise(std::initializer_list<int> entries) {
    for (int e : entries) ImageOf(e).SetTop(c.game.g_iCardTop - 24);
  }
  bool IsRaised(int entry) { return ImageOf(entry).Top() < c.game.g_iCardTop - 5; }

  bool NoticeShown() { return c.forms.IsLoaded(u"ChuPai") && c.forms.ChuPai().Visible(); }
};

// Byte 260-261 carry the echo bytes SendFrame adds; none here.
Frame PassFrame() {
  Frame f{};
  f[3] = 7, f[6] = kOwn, f[15] = 1;
  return f;
}

TEST(PlaySelectedCards, NothingRaised) {
  struct Case {
    const char* label;
    bool rightClick;      // else the play button
    bool rightClickBefore;  // g_bRightClickPlay left at -1 by an earlier right click
    bool tableHasPlay;
    int16_t soundOn;
    bool passes, sound;
  } cases[] = {
      {"play button on a free lead", false, false, false, -1, false, false},
      {"play button with a play on the table", false, false, true, -1, false, false},
      {"right click on a free lead", true, false, false, -1, false, true},
      {"right click with a play on the table", true, false, true, -1, true, true},
      {"right click with sounds off", true, false, true, 0, true, false},
      {"play button after a right click on a free lead", false, true, true, -1, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    PlayTable g({Card(5, 1, 1), Card(6, 1, 2), Card(9, 2, 3)});
    g.GiveTurn(!k.tableHasPlay);
    if (k.tableHasPlay) g.TableHolds(HAND_SINGLE, {8});
    g.c.sound.g_bSoundOn = k.soundOn;
    g.c.interaction.g_bRightClickPlay = k.rightClickBefore ? -1 : 0;
    g.ImageOf(1).SetTop(g.c.game.g_iCardTop - 3);  // lifted, but within the margin
    MainForm& t = g.Table();
    if (k.rightClick)
      ASSERT_TRUE(g.ui.Click(t.Pic1, vbRightButton));
    else
      ASSERT_TRUE(g.ui.Click(t.Operation(0)));
    EXPECT_EQ(g.c.sound.played.size(), k.sound ? 1u : 0u);
    if (k.sound) {
      EXPECT_EQ(g.c.sound.played[0], u"/app\\..\\common\\pk\\sys080.wav");
    }
    if (k.passes) {
      ASSERT_EQ(g.QueuedFrames().size(), 1u);
      EXPECT_EQ(g.QueuedFrames()[0], PassFrame());
      EXPECT_FALSE(t.Operation(0).Visible() || t.Operation(1).Visible() || t.Operation(2).Visible());
      EXPECT_FALSE(g.c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]);
      EXPECT_EQ(g.c.interaction.g_bAwaitingPlay, 0);
      EXPECT_EQ(g.c.interaction.g_bRightClickPlay, 0);
      EXPECT_FLOAT_EQ(g.ImageOf(1).Top(), g.c.game.g_iCardTop) << "dropped back without the margin";
    } else {
      EXPECT_TRUE(g.QueuedFrames().empty());
      EXPECT_TRUE(t.Operation(0).Visible());
      EXPECT_TRUE(g.c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]);
      EXPECT_EQ(g.c.interaction.g_bRightClickPlay, k.rightClick || k.rightClickBefore ? -1 : 0);
      EXPECT_FLOAT_EQ(g.ImageOf(1).Top(), g.c.game.g_iCardTop - 3);
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(g.ImageOf(i).Enabled()) << "re-enabled";
  }
}

TEST(PlaySelectedCards, RefusedSelectionsShowTheNoticeAndKeepTheTurn) {
  struct Case {
    const char* label;
    std::vector<int> raise;
    int tableType;
    std::vector<int> tableRanks;
  } cases[] = {
      {"a 5 and a 9 are no play", {0, 2}, HAND_NONE, {}},
      {"a pair of 5s does not beat a pair of Ks", {0, 1}, HAND_PAIR, {13, 13}},
      {"a single 9 on a straight", {2}, HAND_STRAIGHT, {4, 5, 6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    PlayTable g({Card(5, 1, 1), Card(5, 2, 2), Card(9, 2, 3)});
    g.GiveTurn(k.tableType == HAND_NONE);
    if (k.tableType != HAND_NONE) {
      g.c.game.g_vLastPlayType = static_cast<int16_t>(k.tableType);
      g.c.game.g_iLastPlayCount = static_cast<int16_t>(k.tableRanks.size());
      for (size_t i = 0; i < k.tableRanks.size(); ++i) g.c.game.g_aLastPlayRanks[i] = static_cast<int16_t>(k.tableRanks[i]);
    }
    for (int e : k.raise) g.Raise({e});
    ASSERT_TRUE(g.ui.Click(g.Table().Operation(0)));
    EXPECT_TRUE(g.NoticeShown());
    ChuPai& notice = g.c.forms.ChuPai();
    MainForm& t = g.Table();
    EXPECT_FLOAT_EQ(notice.Left(), (t.Width() - notice.Width()) / 2 + t.Left());
    EXPECT_FLOAT_EQ(notice.Top(), (t.Height() - notice.Height()) / 2 + t.Top());
    EXPECT_TRUE(g.QueuedFrames().empty());
    for (int e : k.raise) EXPECT_TRUE(g.IsRaised(e));
    EXPECT_TRUE(g.c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]) << "the countdown runs on";
    EXPECT_EQ(g.c.interaction.g_bAwaitingPlay, -1);
    EXPECT_EQ(g.c.game.custom[0].cardCount, 3);
    // The close mark hides the notice; the next attempt unloads it first.
    ASSERT_TRUE(g.ui.Click(notice.Label1));
    EXPECT_FALSE(g.NoticeShown());
    EXPECT_TRUE(g.c.forms.IsLoaded(u"ChuPai"));
    ASSERT_TRUE(g.ui.Click(t.Operation(0)));
    EXPECT_TRUE(g.NoticeShown());
  }
}

TEST(PlaySelectedCards, ASinglePlaySlidesIntoThePlayAreaAndGoesOutLast) {
  PlayTable g({Card(4, 1, 11), Card(5, 2, 12), Card(7, 4, 13), Card(8, 8, 14), Wild(9, SUIT_HEART, 50), Card(12, 1, 15)});
  g.GiveTurn(true);
  MainForm& t = g.Table();
  const float op0 = t.Operation(0).Left(), op1 = t.Operation(1).Left();
  g.Raise({0, 1, 2, 3, 4});
  ASSERT_TRUE(g.ui.Click(t.Pic1, vbRightButton));
  ASSERT_EQ(g.QueuedFrames().size(), 1u);
  Frame expect{};
  const std::pair<int, uint8_t> bytes[] = {{3, 7},   {6, kOwn}, {15, 2},  {16, 1},  {17, 5},  {18, HAND_STRAIGHT},
                                           {20, 11}, {21, 12},  {22, 50}, {23, 13}, {24, 14}, {40, 6 * 16 + 4},
                                           {41, 9},  {42, 1},   {43, 50}};
  for (auto [at, v] : bytes) expect[at] = v;
  EXPECT_EQ(g.QueuedFrames()[0], expect);

  const Client& c = g.c;
  EXPECT_EQ(c.game.g_vLastPlayType, HAND_STRAIGHT);
  EXPECT_EQ(c.game.custom[0].cardCount, 1);
  EXPECT_EQ(CardRankOf(c.game.custom[0].cards[0].code), 12);
  EXPECT_EQ(c.interaction.g_bAwaitingPlay, 0);
  EXPECT_EQ(c.interaction.g_bRightClickPlay, -1) << "only a pass or the clearing resets it";
  EXPECT_EQ(c.interaction.g_aShownCards[0][20], 5);
  EXPECT_FALSE(c.sched.g_aTaskEnabled[TASK_TURN_COUNTDOWN]);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.Operation(i).Visible() || t.Operation(i).Enabled());
  // A lead moves the play and hint buttons left by half and 0.8 of the pass button's width.
  EXPECT_FLOAT_EQ(t.Operation(0).Left(), op0 - 0.5f * 69);
  EXPECT_FLOAT_EQ(t.Operation(1).Left(), op1 - 0.8f * 69);
  // The cards rest in the play area, in play order, the size of the other seats' cards.
  const int slots[] = {0, 1, 4, 2, 3};  // 4, 5, the wild card as 6, 7, 8
  for (int k = 0; k < 5; ++k) {
    Image& card = t.cardImage0(slots[k]);
    EXPECT_EQ(c.interaction.g_aShownCards[0][k], slots[k]);
    EXPECT_TRUE(card.Visible());
    EXPECT_FLOAT_EQ(card.Top(), 400);
    EXPECT_NEAR(card.Left(), 500 - (5 * 0.11 + 0.39) * 90 + k * 0.22 * 80, 1e-3);
    EXPECT_FLOAT_EQ(card.Width(), 80);
  }
  EXPECT_TRUE(t.imgDravikkuang(0).Visible()) << "the wild card's frame";
  EXPECT_FLOAT_EQ(t.imgDravikkuang(0).Left(), t.cardImage0(4).Left());
  EXPECT_EQ(c.interaction.g_aSeatSlots6[0][5], 1);
}

TEST(PlaySelectedCards, TheOwnWildCardTakesTheNextFrameOfTheHand) {
  struct Case {
    const char* label;
    int16_t given;  // frames the left and right seats gave out before
    int frame;      // the frame shown, -1 none
  } cases[] = {
      {"the first frame", 0, 0},
      {"the fourth frame", 3, 3},
      {"a fifth wild card: no frame, no count", 4, -1},
  };
  for (const Case& k : cases) {
    PlayTable g({Card(4, 1, 11), Card(5, 2, 12), Card(7, 4, 13), Card(8, 8, 14), Wild(9, SUIT_HEART, 50), Card(12, 1, 15)});
    g.GiveTurn(true);
    g.c.interaction.g_aSeatSlots6[1][5] = static_cast<int16_t>(k.given - k.given / 2);
    g.c.interaction.g_aSeatSlots6[2][5] = static_cast<int16_t>(k.given / 2);
    g.Raise({0, 1, 2, 3, 4});
    MainForm& t = g.Table();
    ASSERT_TRUE(g.ui.Click(t.Pic1, vbRightButton)) << k.label;
    ASSERT_EQ(g.QueuedFrames().size(), 1u) << k.label;
    for (int f = 0; f < 4; ++f) EXPECT_EQ(t.imgDravikkuang(f).Visible(), f == k.frame) << k.label << " frame " << f;
    if (k.frame >= 0) {
      EXPECT_FLOAT_EQ(t.imgDravikkuang(k.frame).Left(), t.cardImage0(4).Left()) << k.label;
    }
    EXPECT_EQ(g.c.interaction.g_aSeatSlots6[0][5], k.frame >= 0 ? 1 : 0) << k.label;
    EXPECT_EQ(g.c.interaction.g_aSeatSlots6[0][0], k.given) << k.label << ": the number is kept";
  }
}

TEST(PlaySelectedCards, TheSoundOfEachTypeOverBothSwitches) {
  struct Hand {
    const char* label;
    std::vector<CardCode> cards;
    const char16_t* sound;  // with both switches on
    bool needsSoundSwitch;
  } hands[] = {
      {"straight", {Card(4, 1, 1), Card(5, 1, 2), Card(6, 1, 3)}, u"/app\\..\\common\\quonvale\\shunzi.wav", true},
      {"pair chain", {Card(4, 1, 1), Card(4, 2, 2), Card(5, 1, 3), Card(5, 2, 4), Card(6, 1, 5), Card(6, 2, 6)},
       u"/app\\..\\common\\quonvale\\liandui.wav", true},
      {"single", {Card(9, 1, 1)}, u"/app\\..\\common\\pk\\sys070.wav", false},
      {"pair", {Card(9, 1, 1), Card(9, 2, 2)}, u"/app\\..\\common\\pk\\sys070.wav", false},
      {"triple", {Card(9, 1, 1), Card(9, 2, 2), Card(9, 4, 3)}, u"/app\\..\\common\\pk\\sys070.wav", false},
      {"bomb", {Card(9, 1, 1), Card(9, 2, 2), Card(9, 4, 3), Card(9, 8, 4)}, u"/app\\..\\common\\quonvale\\zhadan.wav",
       false},
  };
  for (const Hand& h : hands) {
    for (int16_t soundOn : {-1, 0}) {
      for (int16_t voiceOn : {-1, 0}) {
        SCOPED_TRACE(std::string(h.label) + " sound " + std::to_string(soundOn) + " voice " + std::to_string(voiceOn));
        PlayTable g(h.cards);
        g.GiveTurn(true);
        g.c.sound.g_bSoundOn = soundOn;
        g.c.sound.g_bVoiceOn = voiceOn;
        for (int i = 0; i < static_cast<int>(h.cards.size()); ++i) g.Raise({i});
        ASSERT_TRUE(g.ui.Click(g.Table().Operation(0)));
        ASSERT_EQ(g.QueuedFrames().size(), 1u);
        const bool plays = voiceOn && (!h.needsSoundSwitch || soundOn);
        if (plays) {
          ASSERT_EQ(g.c.sound.played.size(), 1u);
          EXPECT_EQ(g.c.sound.played[0], h.sound);
        } else {
          EXPECT_TRUE(g.c.sound.played.empty());
        }
        EXPECT_EQ(g.Table().bombPlayer.HasAnimation(), plays && std::u16string(h.label, h.label + 4) == u"bomb");
      }
    }
  }
}

TEST(PlaySelectedCards, TheBombAnimationComesSeventyMillisecondsBeforeItsSound) {
  PlayTable g({Card(9, 1, 1), Card(9, 2, 2), Card(9, 4, 3), Card(9, 8, 4)}, kSmall);
  g.GiveTurn(true);
  g.Raise({0, 1, 2, 3});
  ucAniGIF& bomb = g.Table().bombPlayer;
  struct Seen {
    int64_t at;
    bool loaded, visible;
    size_t sounds;
  };
  std::vector<Seen> seen;
  const int64_t start = g.c.loop.NowMicros();
  Timer sampler(g.c.loop, 10);
  sampler.onTimer = [&] {
    seen.push_back({(g.c.loop.NowMicros() - start) / 1000, bomb.HasAnimation(), bomb.Visible(), g.c.sound.played.size()});
  };
  PlaySelectedCards(g.c, 0);
  const int64_t took = (g.c.loop.NowMicros() - start) / 1000;
  EXPECT_EQ(took, 6 + 70) << "the slide's 1 ms waits (cards + 2), then 70 ms";
  ASSERT_GE(seen.size(), 7u);
  for (const Seen& s : seen) {
    if (s.at <= 6) continue;
    EXPECT_TRUE(s.loaded) << s.at;  // loaded once the cards rest, hidden and silent for 70 ms
    EXPECT_FALSE(s.visible) << s.at;
    EXPECT_EQ(s.sounds, 0u) << s.at;
  }
  EXPECT_TRUE(bomb.Visible());
  EXPECT_EQ(bomb.Loops(), 1);
  EXPECT_EQ(bomb.Stretch(), 1);
  EXPECT_FLOAT_EQ(bomb.Left(), 400 * kSmall);
  EXPECT_FLOAT_EQ(bomb.Top(), 235 * kSmall);
  std::span<const uint8_t> bombGif = g.c.desktop.resources.Data(u"GIF", 896);
  ASSERT_FALSE(bombGif.empty());
  EXPECT_EQ(bomb.Animation(), std::vector<uint8_t>(bombGif.begin(), bombGif.end()));
  ASSERT_EQ(g.c.sound.played.size(), 1u);
}

TEST(PlaySelectedCards, AnOwnPlayDuringThePreviousPlaysHidesTheOwnPreviousPlayAtOnce) {
  PlayTable g({Card(5, 1, 1), Card(7, 2, 2), Card(9, 4, 3), Card(11, 8, 4), Card(13, 1, 5)});
  MainForm& t = g.Table();
  for (int play = 0; play < 2; ++play) {  // the 5 on image 0, then the 7 on image 1
    g.GiveTurn(true);
    g.Raise({0});
    ASSERT_TRUE(g.ui.Click(t.Operation(0)));
  }
  g.c.interaction.g_bPlaysShown = -1;
  ShowPreviousPlays(g.c);
  EXPECT_TRUE(t.cardImage0(0).Visible()) << "the previous play on display";
  EXPECT_FALSE(t.cardImage0(1).Visible());
  g.GiveTurn(true);
  g.Raise({0});
  ASSERT_TRUE(g.ui.Click(t.Operation(0)));  // the 9 on image 2
  EXPECT_FALSE(t.cardImage0(0).Visible()) << "hidden at once";
  EXPECT_TRUE(t.cardImage0(2).Visible());
  EXPECT_TRUE(t.Timerformer.Enabled());
  g.c.loop.RunFor(3000);
  EXPECT_FALSE(t.Timerformer.Enabled());
  EXPECT_FALSE(t.cardImage0(0).Visible());
  EXPECT_FALSE(t.cardImage0(1).Visible());
  EXPECT_TRUE(t.cardImage0(2).Visible()) << "the own new row";
  EXPECT_EQ(g.c.interaction.g_bPlaysShown, -1);
}

TEST(PlaySelectedCards, LosingTheTurnDuringTheWaitsSendsNothing) {
  PlayTable g({Card(9, 1, 1), Card(9, 2, 2), Card(9, 4, 3), Card(9, 8, 4), Card(5, 1, 5)});
  g.GiveTurn(true);
  g.Raise({0, 1, 2, 3});
  Timer lose(g.c.loop, 30);  // inside the bomb's 70 ms
  lose.onTimer = [&] {
    lose.SetEnabled(false);
    g.c.interaction.g_bMyTurn = 0;
  };
  PlaySelectedCards(g.c, 0);
  EXPECT_FALSE(lose.Enabled());
  EXPECT_TRUE(g.QueuedFrames().empty());
  EXPECT_EQ(g.c.game.custom[0].cardCount, 1) << "the play shown stays shown";
  EXPECT_TRUE(g.Table().cardImage0(0).Visible());
  EXPECT_EQ(g.c.interaction.g_aShownCards[0][20], 0);
}

TEST(PlaySelectedCards, HandsBeyondTwentyCards) {
  std::vector<CardCode> hand;
  for (int i = 0; i < 24; ++i) hand.push_back(Card(4 + i % 11, 1 << (i / 11), i + 1));
  {
    PlayTable g(hand);
    g.GiveTurn(true);
    for (int i = 0; i < 21; ++i) g.Raise({i});
    ASSERT_TRUE(g.ui.Click(g.Table().Operation(0)));
    EXPECT_TRUE(g.NoticeShown()) << "21 raised cards are no play";
    EXPECT_TRUE(g.QueuedFrames().empty());
    EXPECT_EQ(g.c.game.custom[0].cardCount, 24);
  }
  {
    PlayTable g(hand);
    g.GiveTurn(true);
    g.Raise({22});
    ASSERT_TRUE(g.ui.Click(g.Table().Operation(0)));
    EXPECT_FALSE(g.NoticeShown());
    EXPECT_EQ(g.c.game.g_aSelectedSlots[22], 1);
    ASSERT_EQ(g.QueuedFrames().size(), 1u);
    EXPECT_EQ(g.QueuedFrames()[0][20], 23) << "the card at position 22";
    EXPECT_EQ(g.c.game.custom[0].cardCount, 23);
  }
}

// ---- The reading chooser ------------------------------------------------------

TEST(ReadingChooser, ThreeWildCardsOfferNineReadingsOnTwoPages) {
  PlayTable g({Wild(9, 1, 1), Wild(9, 2, 2), Wild(9, 4, 3), Card(5, 1, 4)});
  g.GiveTurn(true);
  g.Raise({0, 1, 2});
  ASSERT_TRUE(g.ui.Click(g.Table().Operation(0)));
  ASSERT_EQ(g.c.game.g_iCandidateCount, 9);
  ASSERT_TRUE(g.c.forms.IsLoaded(u"frmSelect"));
  frmSelect& s = g.c.forms.frmSelect();
  EXPECT_TRUE(s.Visible());
  EXPECT_FALSE(g.Table().Enabled());
  EXPECT_TRUE(g.QueuedFrames().empty()) << "nothing before a choice";
  EXPECT_EQ(s.lbSelect(0).Caption(), u"456");
  EXPECT_EQ(s.lbSelect(8).Caption(), u"QKA");
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s.lbSelect(i).Visible(), i < 4) << i;
  EXPECT_FLOAT_EQ(s.lbSelect(4).Top(), s.lbSelect(0).Top() - 1.2f * 24) << "page 2 holds five, one row higher";
  ASSERT_TRUE(g.ui.Click(s.imgnext));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s.lbSelect(i).Visible(), i >= 4) << i;
  // Choosing 9-10-J on page 2 plays it.
  ASSERT_TRUE(g.ui.Click(s.lbSelect(5)));
  EXPECT_FALSE(g.c.forms.IsLoaded(u"frmSelect"));
  EXPECT_TRUE(g.Table().Enabled());
  ASSERT_EQ(g.QueuedFrames().size(), 1u);
  PlayCardsMessage m;
  ASSERT_EQ(DecodePlayCards(g.QueuedFrames()[0], m), BodyFault::kNone);
  EXPECT_EQ(m.handType, HAND_STRAIGHT);
  EXPECT_EQ(m.wildCount, 3);
  EXPECT_EQ((m.wildCards[0] >> 4) & 15, 9);
  EXPECT_EQ((m.wildCards[2] >> 4) & 15, 11);
  // Placed at once, without a slide.
  EXPECT_FLOAT_EQ(g.Table().cardImage0(0).Top(), 400);
  EXPECT_EQ(g.c.game.custom[0].cardCount, 1);
}

TEST(ReadingChooser, Paging) {
  struct Case {
    int16_t readings;
    bool pageButton;
    std::vector<int> secondPage;
  } cases[] = {
      {2, false, {}},
      {4, true, {}},
      {5, true, {4}},
      {9, true, {4, 5, 6, 7, 8}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.readings);
    GameTable g;
    g.c.game.g_iCandidateCount = k.readings;
    for (int r = 0; r < k.readings; ++r) {
      g.c.game.g_aCandidates[r][0] = HAND_STRAIGHT;
      for (int j = 0; j < 3; ++j) g.c.game.g_aCandidates[r][5 + j] = static_cast<int16_t>(4 + r + j);
    }
    OpenReadingChooser(g.c);
    frmSelect& s = g.c.forms.frmSelect();
    EXPECT_EQ(s.imgnext.Visible(), k.pageButton);
    EXPECT_EQ(s.lbNext.Enabled(), k.pageButton);
    EXPECT_EQ(s.lbNext.Caption(), u"下一页");
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.lbSelect(i).Visible() && s.lbSelect(i).Enabled(), i < std::min<int>(4, k.readings)) << i;
    if (!k.pageButton) continue;
    ASSERT_TRUE(g.ui.Click(s.imgnext));
    EXPECT_EQ(s.lbNext.Caption(), u"上一页");
    EXPECT_EQ(s.imgnext.GetPicture().resourceId, 894);
    for (int i = 0; i < 9; ++i) {
      const bool shown = std::find(k.secondPage.begin(), k.secondPage.end(), i) != k.secondPage.end();
      EXPECT_EQ(s.lbSelect(i).Visible(), shown) << i;
    }
    ASSERT_TRUE(g.ui.Click(s.imgnext));
    EXPECT_EQ(s.lbNext.Caption(), u"下一页");
    EXPECT_EQ(s.imgnext.GetPicture().resourceId, 890);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.lbSelect(i).Visible(), i < 4) << i;
  }
}

TEST(ReadingChooser, HoverPictures) {
  GameTable g;
  g.c.game.g_iCandidateCount = 5;
  OpenReadingChooser(g.c);
  frmSelect& s = g.c.forms.frmSelect();
  const struct Step {
    const char* label;
    std::function<void()> act;
    int32_t next, cancel;
  } steps[] = {
      {"over the page button", [&] { g.ui.MoveOver(s.imgnext, 15, 15); }, 891, 892},
      {"onto the window", [&] { g.ui.MoveAt(s, 15, 15); }, 890, 892},
      {"over cancel", [&] { g.ui.MoveOver(s.imgCancel, 15, 15); }, 890, 893},
      {"to page 2", [&] { g.ui.Click(s.imgnext); }, 894, 893},
      {"over the page button on page 2", [&] { g.ui.MoveOver(s.imgnext, 15, 15); }, 895, 893},
      {"onto the window", [&] { g.ui.MoveAt(s, 15, 15); }, 894, 892},
      {"back to page 1", [&] { g.ui.Click(s.imgnext); }, 890, 892},
      {"over the page button on page 1", [&] { g.ui.MoveOver(s.imgnext, 15, 15); }, 891, 892},
  };
  for (const Step& st : steps) {
    st.act();
    EXPECT_EQ(s.imgnext.GetPicture().resourceId, st.next) << st.label;
    EXPECT_EQ(s.imgCancel.GetPicture().resourceId, st.cancel) << st.label;
  }
}

TEST(ReadingChooser, GeometryAtBothScales) {
  for (float scale : {1.0f, kSmall}) {
    GameTable g(scale);
    g.c.game.g_iCandidateCount = 2;
    OpenReadingChooser(g.c);
    frmSelect& s = g.c.forms.frmSelect();
    MainForm& t = g.Table();
    if (scale == 1.0f) {
      EXPECT_FLOAT_EQ(s.Width(), 277 * 15);
      EXPECT_FLOAT_EQ(s.imgnext.Left(), 48);
      EXPECT_FLOAT_EQ(s.lbSelect(0).Width(), 245);
    } else {
      EXPECT_FLOAT_EQ(s.Width(), 3240);
      EXPECT_FLOAT_EQ(s.Height(), 2325);
      EXPECT_EQ(s.GetPicture().designName, u"choose readings small");
      EXPECT_EQ(static_cast<int>(s.imgnext.Left()), 23);
      EXPECT_EQ(static_cast<int>(s.imgnext.Top()), 121);
      EXPECT_EQ(static_cast<int>(s.imgCancel.Left()), 117);
      EXPECT_FLOAT_EQ(s.lbSelect(0).Width(), 245 * kSmall + 2);
      EXPECT_FLOAT_EQ(s.lbSelect(0).Height(), 24 * kSmall + 1);
      EXPECT_FLOAT_EQ(s.lbSelect(0).Left(), 16 - 7 * kSmall);
      EXPECT_FLOAT_EQ(s.lbSelect(1).Top(), s.lbSelect(0).Top() + 1.2f * s.lbSelect(0).Height());
    }
    EXPECT_TRUE(s.Topmost());
    EXPECT_FLOAT_EQ(s.Left(), t.Left() + (t.Width() - s.Width()) / 2);
    EXPECT_FLOAT_EQ(s.Top(), t.Top() + (t.Height() - s.Height()) / 2);
  }
}

TEST(ReadingChooser, CancelSendsNothingAndLeavesTheCardsRaised) {
  PlayTable g({Card(5, 1, 1), Card(6, 1, 2), Wild(9, 4, 3)});
  g.GiveTurn(true);
  g.Raise({0, 1, 2});
  ASSERT_TRUE(g.ui.Click(g.Table().Operation(0)));
  ASSERT_EQ(g.c.game.g_iCandidateCount, 2);
  frmSelect& s = g.c.forms.frmSelect();
  EXPECT_EQ(s.lbSelect(0).Caption(), u"456");
  EXPECT_EQ(s.lbSelect(1).Caption(), u"567");
  EXPECT_FALSE(s.imgnext.Visible());
  ASSERT_TRUE(g.ui.Click(s.imgCancel));
  EXPECT_FALSE(g.c.forms.IsLoaded(u"frmSelect"));
  EXPECT_TRUE(g.Table().Enabled());
  EXPECT_TRUE(g.QueuedFrames().empty());
  for (int e : {0, 1, 2}) EXPECT_TRUE(g.IsRaised(e));
  EXPECT_EQ(g.c.interaction.g_bAwaitingPlay, -1);
}

TEST(ReadingChooser, AConfirmThatNoLongerMatchesSendsNothing) {
  struct Case {
    const char* label;
    std::function<void(PlayTable&)> meanwhile;
  } cases[] = {
      {"a card lowered", [](PlayTable& g) { g.ImageOf(0).SetTop(g.c.game.g_iCardTop); }},
      {"another card raised", [](PlayTable& g) { g.Raise({3}); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    PlayTable g({Card(5, 1, 1), Card(6, 1, 2), Wild(9, 4, 3), Card(12, 2, 4)});
    g.GiveTurn(true);
    g.Raise({0, 1, 2});
    ASSERT_TRUE(g.ui.Click(g.Table().Operation(0)));
    k.meanwhile(g);
    ASSERT_TRUE(g.ui.Click(g.c.forms.frmSelect().lbSelect(1)));
    EXPECT_TRUE(g.NoticeShown());
    EXPECT_FALSE(g.c.forms.IsLoaded(u"frmSelect"));
    EXPECT_TRUE(g.Table().Enabled());
    EXPECT_TRUE(g.QueuedFrames().empty());
    EXPECT_EQ(g.c.game.custom[0].cardCount, 4);
  }
}

TEST(ReadingChooser, AChosenReadingThatDoesNotBeatTheTable) {
  PlayTable g({Card(5, 1, 1), Card(6, 1, 2), Wild(9, 4, 3)});
  g.GiveTurn(false);
  g.TableHolds(HAND_STRAIGHT, {5, 6, 7});
  g.Raise({0, 1, 2});
  ASSERT_TRUE(g.ui.Click(g.Table().Operation(0)));
  ASSERT_EQ(g.c.game.g_iCandidateCount, 2);
  g.c.forms.Score().Show();
  ASSERT_TRUE(g.ui.Click(g.c.forms.frmSelect().lbSelect(0)));  // 4-5-6 on 5-6-7
  EXPECT_TRUE(g.NoticeShown());
  EXPECT_FALSE(g.c.forms.IsLoaded(u"frmSelect"));
  EXPECT_FALSE(g.c.forms.Score().Visible());
  EXPECT_TRUE(g.QueuedFrames().empty());
  for (int e : {0, 1, 2}) EXPECT_TRUE(g.IsRaised(e));
}

}  // namespace
}  // namespace qv
