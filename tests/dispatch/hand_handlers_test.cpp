// The hand's branches of the dispatcher: the deal's start, the bidding, the
// plays and passes with the turn, and the settlement, on a laid-out table
// whose own seat is flag 1 (bob, flag 2, on the left; carol, flag 4, on the
// right).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/exit_forms.h"
#include "core/lobby_link.h"
#include "core/main_tick.h"
#include "core/transport.h"
#include "dispatch/dispatcher.h"
#include "chat/chat_forms.h"
#include "game/panel_forms.h"
#include "props/plugin_poll.h"
#include "tests/game/card_fixtures.h"
#include "tests/game/table_fixture.h"

namespace qv {
namespace {

using test::Card;
using test::GameTable;

struct HandTable : GameTable {
  explicit HandTable(float scale = 1.0f) : GameTable(scale) {
    c.game.custom[0].seatFlag = 1;
    c.game.custom[1].seatFlag = 2;
    c.game.custom[2].seatFlag = 4;
    c.sched.g_bCountdownsOn = -1;
    NewHand();
  }
  MainForm& t() { return Table(); }
  void Dispatch(Frame f) { DispatchFrame(c, f); }

  // A deal of 17 own cards (ranks from 3 up, ids from 1), the wild 9 of
  // hearts, two bottom cards.
  static Frame Deal() {
    Frame f = NewFrame(MSG_DEAL);
    f[8] = 60, f[9] = 1, f[10] = 9, f[11] = SUIT_HEART;
    f[15] = 17;
    for (int j = 0; j < 17; ++j)
      FramePutU32LE(f, 16 + 4 * j, static_cast<uint32_t>(Card(3 + j % 13, 1 << (j % 4), j + 1)));
    FramePutU32LE(f, 88, static_cast<uint32_t>(Card(RANK_SMALL_JOKER, 1, 53)));
    FramePutU32LE(f, 92, static_cast<uint32_t>(Card(RANK_2, SUIT_CLUB, 50)));
    return f;
  }
  static Frame Bid(uint8_t seat, uint8_t answered, uint8_t kind, uint8_t next) {
    Frame f = NewFrame(MSG_BID, seat);
    f[11] = answered, f[12] = kind, f[15] = next;
    return f;
  }
  static Frame Play(uint8_t seat, uint8_t next, uint8_t lead, uint8_t seconds = 15) {
    Frame f = NewFrame(MSG_PLAY, seat);
    f[11] = next, f[15] = lead, f[255] = seconds;
    return f;
  }
  bool Armed(int slot) { return c.sched.g_aTaskEnabled[slot] != 0; }
};

// ---- The hand's start ---------------------------------------------------------

TEST(HandStart, ParkedFramesGoOutOnceAndOnlyWithTheirFlagClear) {
  struct Case {
    const char* label;
    bool flagA, flagB;
    uint8_t a3, b3;
    std::vector<uint8_t> sent;  // the request codes queued, in order
  };
  const Case cases[] = {
      {"nothing parked", false, false, 0, 0, {}},
      {"both parked, flags clear", false, false, 45, 45, {0xA, 0xB}},
      {"A parked, flag A set", true, false, 45, 0, {}},
      {"B parked, flag B set", false, true, 0, 45, {}},
      {"both flags set: nothing goes", true, true, 45, 45, {}},
  };
  for (const Case& k : cases) {
    HandTable h;
    SchedulerState& s = h.c.sched;
    s.g_bParkMsg45A = k.flagA ? -1 : 0;
    s.g_bParkMsg45B = k.flagB ? -1 : 0;
    s.g_aParkedFrameA[3] = k.a3, s.g_aParkedFrameA[8] = 0xA;
    s.g_aParkedFrameB[3] = k.b3, s.g_aParkedFrameB[8] = 0xB;
    const int32_t before = h.c.net.g_iSendWritePos;
    h.Dispatch(HandTable::Deal());
    std::vector<uint8_t> sent;
    for (int32_t at = before; at < h.c.net.g_iSendWritePos; at += kFrameSize)
      if (h.c.net.g_aSendRing[at + 3] == MSG_PROP_REQUEST) sent.push_back(h.c.net.g_aSendRing[at + 8]);
    EXPECT_EQ(sent, k.sent) << k.label;
    EXPECT_EQ(s.g_aParkedFrameA[3], k.flagA ? k.a3 : 0) << k.label;
    EXPECT_EQ(s.g_aParkedFrameB[3], k.flagB ? k.b3 : 0) << k.label;
    EXPECT_EQ(s.g_bParkMsg45A, k.flagA ? -1 : 0) << k.label << ": flag A is not the deal's to clear";
    EXPECT_EQ(s.g_bParkMsg45B, 0) << k.label;
  }
}

TEST(HandStart, AMinimisedTableComesBackBeforeTheDealUnlessTheBossKeyHidIt) {
  for (bool bossKey : {false, true}) {
    HandTable h;
    h.t().SetWindowState(vbMinimized);
    h.LobbyGot().clear();
    h.c.core.g_bFastBid = bossKey ? -1 : 0;
    h.c.forms.Score().Show();  // another window has the focus
    h.Dispatch(HandTable::Deal());
    // The restored table has the focus; one the boss key hid does not.
    EXPECT_EQ(h.c.desktop.ActiveWindow() == &h.t(), !bossKey);
    std::vector<std::pair<uint32_t, int64_t>> got;
    for (const WindowMessage& m : h.LobbyGot()) got.emplace_back(m.msg, m.wParam);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().first, HALLMSG_HAND_STARTED) << "the lobby hears of the hand last";
    const bool minimised = std::count(got.begin(), got.end(), std::make_pair(WM_SYSCOMMAND, SC_MINIMIZE)) > 0;
    EXPECT_EQ(h.t().WindowState(), bossKey ? vbMinimized : vbNormal);
    EXPECT_EQ(minimised, !bossKey);
    EXPECT_EQ(got.size(), bossKey ? 1u : got.size());
  }
}

TEST(HandStart, TheSecondVideoPathLogsInAgainWhileTheSwitchIsOn) {
  struct Case {
    const char* label;
    int16_t videoOff, videoOn, changeNum;
    bool login;
    int16_t changeAfter;
  } cases[] = {
      {"a change with video on: a new login", 0, -1, 2, true, 0},
      {"a change with video off: only the count goes", 0, 0, 2, false, 0},
      {"no change", 0, -1, 0, false, 0},
      {"the start-up's switches: nothing", -1, -1, 2, false, 2},
  };
  for (const Case& k : cases) {
    HandTable h;
    h.c.game.custom[0].name = u"alice";
    h.c.video.g_bVideoOff = k.videoOff;
    h.c.core.g_bVideoOn = k.videoOn;
    h.c.dispatch.g_iChangeNum = k.changeNum;
    h.c.video.g_aVideoOnce[0] = h.c.video.g_aVideoOnce[1] = -1;  // the camera and the first login are done
    h.c.video.g_bVideoServerOnline = -1;
    h.c.video.g_bVideoPeersRequested = -1;
    h.t().P2PSocket1.ClearJournal();
    h.Dispatch(HandTable::Deal());
    const std::vector<std::string>& calls = h.t().P2PSocket1.Journal();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Login alice"), k.login ? 1 : 0) << k.label;
    EXPECT_EQ(h.c.video.g_bVideoServerOnline, k.login ? 0 : -1) << k.label;
    EXPECT_EQ(h.c.video.g_bVideoPeersRequested, k.login ? 0 : -1) << k.label;
    EXPECT_EQ(h.c.dispatch.g_iChangeNum, k.changeAfter) << k.label;
  }
}

TEST(HandStart, TheHandRunsWithItsButtonsTheFeeTheSerialAndTheCoins) {
  HandTable h;
  MainForm& t = h.t();
  h.c.players.g_aPlayerInfo[0].coins = 1000;
  h.c.players.g_aPlayerInfo[2].coins = 30;
  t.TimerKeepAlive.SetEnabled(true);
  ArmTask(h.c.sched, TASK_BID_COUNTDOWN);
  ArmTask(h.c.sched, TASK_TURN_COUNTDOWN);
  h.c.sched.g_bHoldMsg21 = -1;
  for (int i = 0; i < 3; ++i) t.OK(i).SetVisible(true);
  h.c.forms.frmExit().Show();
  Frame deal = HandTable::Deal();
  deal[116] = 1;
  const std::string fee = TextToGbk(u"服务费");
  std::copy(fee.begin(), fee.end(), deal.begin() + 117);
  deal[268] = 255, deal[269] = 1, deal[270] = 0, deal[271] = 128;
  h.Dispatch(deal);

  EXPECT_EQ(h.c.game.g_bGameRunning, -1);
  EXPECT_EQ(h.c.dispatch.g_iInHand, 1);
  EXPECT_EQ(h.c.dispatch.g_bTimeLimit, -1);
  EXPECT_EQ(h.c.sched.g_bHoldMsg21, 0);
  EXPECT_FALSE(t.TimerKeepAlive.Enabled());
  EXPECT_FALSE(h.Armed(TASK_BID_COUNTDOWN));
  EXPECT_FALSE(h.Armed(TASK_TURN_COUNTDOWN));
  EXPECT_FALSE(h.c.forms.IsLoaded(u"frmExit"));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.OK(i).Visible()) << i;
  for (int i = 3; i <= 5; ++i) EXPECT_TRUE(t.Operation(i).Visible() && t.Operation(i).Enabled()) << i;
  EXPECT_EQ(h.c.dispatch.g_iFeeTextOnly, 1);
  EXPECT_EQ(h.c.dispatch.g_sFeeText, u"服务费");
  EXPECT_EQ(h.c.dispatch.g_sWealthMultiple, u"1");
  EXPECT_EQ(h.c.dispatch.g_aInitialCoins, (std::array<double, 3>{1000, 0, 30}));
  // The serial as its four bytes came, and back the same in a reconnect frame.
  EXPECT_EQ(static_cast<uint32_t>(h.c.dispatch.g_iGameSerial), 0x800001FFu);
  Frame login{};
  Reconnect(h.c, login);
  EXPECT_EQ((std::array<uint8_t, 4>{login[268], login[269], login[270], login[271]}),
            (std::array<uint8_t, 4>{255, 1, 0, 128}));
}

TEST(HandStart, ALeaveConfirmedDuringTheDealDealsButStartsNoHand) {
  HandTable h;
  h.c.loop.Post([&] { h.c.core.g_bLeaving = -1; });
  h.Dispatch(HandTable::Deal());
  EXPECT_EQ(h.c.game.g_bGameRunning, 0);
  EXPECT_FALSE(h.t().Operation(3).Visible());
  EXPECT_EQ(h.c.dispatch.g_aInitialCoins, (std::array<double, 3>{}));
}

// ---- The bidding -----------------------------------------------------------------

TEST(Bidding, AnOwnCallTakesTheBottomCardsRaisedAndSortsTheHand) {
  for (uint8_t gender : {0, 1}) {
    HandTable h;
    MainForm& t = h.t();
    h.c.players.g_aPlayerInfo[0].gender = gender;
    h.Dispatch(HandTable::Deal());
    std::vector<float> raisedTops;
    Frame call = HandTable::Bid(1, 1, 1, 0);
    FramePutU32LE(call, 16, static_cast<uint32_t>(Card(RANK_BIG_JOKER, 1, 54)));
    FramePutU32LE(call, 20, static_cast<uint32_t>(Card(5, SUIT_HEART, 55)));
    call[116] = 1, call[117] = 2, call[118] = 4;
    call[119] = 19, call[120] = 17, call[121] = 17;
    h.Dispatch(call);

    const SeatRecord& own = h.c.game.custom[0];
    EXPECT_EQ(own.isLandlord, -1);
    ASSERT_EQ(own.cardCount, 19);
    EXPECT_EQ(h.c.game.g_iNextCardImage, 19);
    // The two bottom cards join the hand; the rank sort that follows puts
    // them in their places and lowers every card.
    int bottom = 0;
    for (int i = 0; i < own.cardCount; ++i) {
      const Image& card = t.cardImage0(own.cards[i].slot);
      EXPECT_TRUE(card.Visible()) << i;
      EXPECT_FLOAT_EQ(card.Top(), h.c.game.g_iCardTop) << i;
      if (own.cards[i].code == Card(RANK_BIG_JOKER, 1, 54) || own.cards[i].code == Card(5, SUIT_HEART, 55)) ++bottom;
    }
    EXPECT_EQ(bottom, 2);
    EXPECT_EQ(own.cards[0].code, Card(RANK_BIG_JOKER, 1, 54)) << "the big joker leads the rank order";
    EXPECT_EQ(h.c.interaction.g_iRaisedCount, 0);
    EXPECT_TRUE(t.UcDiZhu.Visible());
    EXPECT_FLOAT_EQ(t.UcDiZhu.Left(), 130);
    EXPECT_FLOAT_EQ(t.UcDiZhu.Top(), 527);
    EXPECT_EQ(t.UcDiZhu.Loops(), 0);
    const auto want = h.c.desktop.resources.Data(u"GIF", gender == 0 ? 197 : 196);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), t.UcDiZhu.Animation().begin(), t.UcDiZhu.Animation().end()))
        << int{gender};
    EXPECT_EQ(h.c.players.g_aPlayerInfo[0].genderTag, gender == 0 ? 2 : 3);
    EXPECT_FALSE(t.Speak(0).Visible()) << "the own answer shows no bubble";
  }
}

TEST(Bidding, TheMarkerOfASmallScreenAndOfTheOtherSeats) {
  struct Case {
    const char* label;
    float scale;
    uint8_t seat;
    float left, top;
    bool visible;
  };
  const Case cases[] = {
      {"own, full size", 1.0f, 1, 130, 527, true},
      {"own, small screen", test::kSmall, 1, 130 * test::kSmall, 490 * test::kSmall, true},
      {"left", 1.0f, 2, 150, 180, true},
      {"right", 1.0f, 4, 810, 180, true},
  };
  for (const Case& k : cases) {
    HandTable h(k.scale);
    h.Dispatch(HandTable::Deal());
    h.Dispatch(HandTable::Bid(k.seat, 1, 1, 0));
    EXPECT_FLOAT_EQ(h.t().UcDiZhu.Left(), k.left) << k.label;
    EXPECT_FLOAT_EQ(h.t().UcDiZhu.Top(), k.top) << k.label;
    EXPECT_EQ(h.t().UcDiZhu.Visible(), k.visible) << k.label;
  }
}

TEST(Bidding, BubblesBySeatKindNextAndColour) {
  struct Case {
    const char* label;
    uint8_t seat, kind, next;
    bool blue;
    int shownSeat;  // 0: none
    int index;
  };
  const Case cases[] = {
      {"left calls", 2, 1, 0, false, 1, 0},
      {"left grabs", 2, 2, 0, false, 1, 1},
      {"left kicks, last", 2, 3, 0, false, 1, 2},
      {"left kicks, an offer follows: grab", 2, 3, 4, false, 1, 1},
      {"right calls", 4, 1, 0, false, 2, 3},
      {"right calls, blue", 4, 1, 0, true, 2, 11},
      {"right kicks, blue", 4, 3, 0, true, 2, 13},
      {"own grab: none", 1, 2, 0, false, 0, 0},
      {"kind 0: none", 2, 0, 0, false, 0, 0},
      {"kind 4: none", 2, 4, 0, false, 0, 0},
      {"kind 255: none", 4, 255, 1, false, 0, 0},
  };
  for (const Case& k : cases) {
    HandTable h;
    h.c.layout.g_bAltTableColour = k.blue ? -1 : 0;
    h.Dispatch(HandTable::Deal());
    h.Dispatch(HandTable::Bid(k.seat, 1, k.kind, k.next));
    for (int s : {1, 2}) EXPECT_EQ(h.t().Speak(s).Visible(), s == k.shownSeat) << k.label << " seat " << s;
    if (k.shownSeat) {
      EXPECT_EQ(h.c.game.g_iSpeakPicIndex, k.index) << k.label;
      EXPECT_EQ(h.t().Speak(k.shownSeat).GetPicture().resourceId, 730 + k.index) << k.label;
    }
    EXPECT_TRUE(h.Armed(TASK_BUBBLE)) << k.label;
    EXPECT_EQ(h.c.sched.g_iSpeakSeat, RelSeatOfFlag(k.seat, 1)) << k.label;
  }
}

TEST(Bidding, AnOfferPlacesTheClockAndStartsOneCountdown) {
  struct Case {
    const char* label;
    uint8_t next, kind;
    bool fastBid;
    float clockLeft, clockTop;
    int button;  // the offered bid button, -1 none
    int task;
    int seconds;
  };
  const Case cases[] = {
      {"own call offer", 1, 1, false, 800, 550, 0, TASK_BID_COUNTDOWN, 10},
      {"own kick offer", 1, 3, false, 800, 550, 2, TASK_BID_COUNTDOWN, 10},
      {"own offer, boss key", 1, 2, true, 800, 550, 1, TASK_BID_COUNTDOWN, 1},
      {"own offer of kind 0: decline only", 1, 0, false, 800, 550, -1, TASK_BID_COUNTDOWN, 10},
      {"left", 2, 1, false, 5, 200, -1, TASK_TURN_COUNTDOWN, 10},
      {"right", 4, 1, false, -1, 200, -1, TASK_TURN_COUNTDOWN, 10},
  };
  for (const Case& k : cases) {
    HandTable h;
    MainForm& t = h.t();
    h.c.core.g_bFastBid = k.fastBid ? -1 : 0;
    h.c.core.g_bCountIdleTurns = -1;
    h.Dispatch(HandTable::Deal());
    h.Dispatch(HandTable::Bid(2, 0, k.kind, k.next));
    const float left = k.clockLeft < 0 ? t.Dravik.Left() + 5 : k.clockLeft;
    EXPECT_FLOAT_EQ(t.Time_Img.Left(), left) << k.label;
    EXPECT_FLOAT_EQ(t.Time_Img.Top(), k.clockTop) << k.label;
    EXPECT_FLOAT_EQ(t.Number.Left(), left + 26) << k.label;
    EXPECT_TRUE(t.Time_Img.Visible() && t.Number.Visible()) << k.label;
    EXPECT_EQ(t.Number.Caption(), Utf8ToText(std::to_string(k.seconds))) << k.label;
    EXPECT_EQ(h.Armed(TASK_BID_COUNTDOWN), k.task == TASK_BID_COUNTDOWN) << k.label;
    EXPECT_EQ(h.Armed(TASK_TURN_COUNTDOWN), k.task == TASK_TURN_COUNTDOWN) << k.label;
    const bool own = k.task == TASK_BID_COUNTDOWN;
    EXPECT_EQ(h.c.core.g_bBidPending, own ? -1 : 0) << k.label;
    for (int b = 0; b < 3; ++b) EXPECT_EQ(t.btnJiaofen(b).Visible(), b == k.button) << k.label << " button " << b;
    EXPECT_EQ(t.btnJiaofen(3).Visible(), own) << k.label;
    if (!own) {
      EXPECT_EQ(h.c.core.g_bCountIdleTurns, 0) << k.label;
    }
    EXPECT_TRUE(t.Timer1.Enabled()) << k.label;
    EXPECT_EQ(h.c.dispatch.g_bBiddingPhase, -1) << k.label;
  }
}

TEST(Bidding, NoNextBidderStopsTheClockWhereItStands) {
  HandTable h;
  h.Dispatch(HandTable::Deal());
  h.Dispatch(HandTable::Bid(2, 0, 1, 1));
  h.Dispatch(HandTable::Bid(1, 1, 2, 0));
  EXPECT_FALSE(h.Armed(TASK_BID_COUNTDOWN));
  EXPECT_FALSE(h.Armed(TASK_TURN_COUNTDOWN));
  EXPECT_FLOAT_EQ(h.t().Time_Img.Left(), 800);
}

TEST(Bidding, HostileCallsLeaveTheHandWhole) {
  struct Case {
    const char* label;
    bool deal;
    int ownCards;  // before the call (after the deal)
    uint8_t counts[3];
    int ownAfter;
    int leftAfter;
  };
  const Case cases[] = {
      {"an own call before any deal", false, 0, {0, 0, 0}, 0, 0},
      {"an own call with 26 cards", true, 26, {26, 17, 17}, 26, 17},
      {"counts of 200", true, 17, {200, 200, 17}, 19, 17},
  };
  for (const Case& k : cases) {
    HandTable h;
    if (k.deal) {
      h.Dispatch(HandTable::Deal());
      SeatRecord& own = h.c.game.custom[0];
      for (int i = own.cardCount; i < k.ownCards; ++i) own.cards[i] = {Card(3, 1, 70 + i), static_cast<int16_t>(i)};
      own.cardCount = static_cast<int16_t>(k.ownCards);
    }
    Frame call = HandTable::Bid(1, 1, 1, 0);
    call[116] = 1, call[117] = 2, call[118] = 4;
    call[119] = k.counts[0], call[120] = k.counts[1], call[121] = k.counts[2];
    EXPECT_NO_THROW(h.Dispatch(call)) << k.label;
    EXPECT_EQ(h.c.game.custom[0].cardCount, k.ownAfter) << k.label;
    EXPECT_EQ(h.c.game.custom[1].cardCount, k.leftAfter) << k.label;
    EXPECT_EQ(h.c.game.custom[0].isLandlord, -1) << k.label << ": the rest of the call runs";
  }
}

// ---- Plays and passes --------------------------------------------------------

TEST(Plays, TheOwnTurnsTimeByByte255AndAutoPlay) {
  struct Case {
    const char* label;
    uint8_t lead, seconds;
    bool autoPlay;
    int countdown;
  };
  const Case cases[] = {
      {"following, 15 s", 0, 15, false, 15},
      {"byte 255 of 0", 0, 0, false, 20},
      {"byte 255 of 1", 1, 1, false, 20},
      {"byte 255 of 2", 0, 2, false, 2},
      {"auto-play", 1, 30, true, 1},
  };
  for (const Case& k : cases) {
    HandTable h;
    MainForm& t = h.t();
    h.Dispatch(HandTable::Deal());
    h.c.core.g_bAutoPlay = k.autoPlay ? -1 : 0;
    h.c.game.g_vLastPlayType = HAND_PAIR;
    t.Operation(2).SetVisible(false);
    h.Dispatch(HandTable::Play(4, 1, k.lead, k.seconds));
    EXPECT_EQ(h.c.core.g_iCountdown, k.countdown) << k.label;
    EXPECT_EQ(h.c.interaction.g_bMyTurn, -1) << k.label;
    EXPECT_EQ(h.c.interaction.g_bAwaitingPlay, -1) << k.label;
    EXPECT_EQ(h.c.interaction.g_bCardHoverOn, -1) << k.label;
    EXPECT_EQ(h.c.core.g_bCountIdleTurns, -1) << k.label;
    EXPECT_TRUE(h.Armed(TASK_TURN_COUNTDOWN)) << k.label;
    EXPECT_FLOAT_EQ(t.Time_Img.Left(), 800) << k.label;
    const float w0 = t.Operation(0).Width(), w2 = t.Operation(2).Width();
    if (k.lead == 1) {
      EXPECT_EQ(h.c.game.g_vLastPlayType, HAND_NONE) << k.label;
      EXPECT_FLOAT_EQ(t.Operation(0).Left(), 400 + 0.5f * w2) << k.label;
      EXPECT_FLOAT_EQ(t.Operation(1).Left(), 400 + 2.1f * w2) << k.label;
      EXPECT_FALSE(t.Operation(2).Visible()) << k.label << ": the pass button left as it was";
    } else {
      EXPECT_EQ(h.c.game.g_vLastPlayType, HAND_PAIR) << k.label;
      EXPECT_FLOAT_EQ(t.Operation(1).Left(), 400 + 1.3f * w0) << k.label;
      EXPECT_FLOAT_EQ(t.Operation(2).Left(), 400 + 2.6f * w0) << k.label;
      EXPECT_TRUE(t.Operation(2).Visible()) << k.label;
    }
  }
}

TEST(Plays, AnotherSeatsTurnMovesTheClockUnlessItMapsToTheOwnSeat) {
  struct Case {
    const char* label;
    uint8_t next;
    float left;  // -1: the right seat's place; -2: not moved
  };
  const Case cases[] = {{"left", 2, 5}, {"right", 4, -1}, {"byte 0", 0, -2}, {"byte 8", 8, -2}};
  for (const Case& k : cases) {
    HandTable h;
    MainForm& t = h.t();
    h.Dispatch(HandTable::Deal());
    t.Time_Img.SetLeft(333);
    h.c.interaction.g_bMyTurn = 0;
    h.Dispatch(HandTable::Play(1, k.next, 0, 9));
    const float want = k.left == -1 ? t.Dravik.Left() + 5 : k.left == -2 ? 333 : k.left;
    EXPECT_FLOAT_EQ(t.Time_Img.Left(), want) << k.label;
    EXPECT_TRUE(h.Armed(TASK_TURN_COUNTDOWN)) << k.label;
    EXPECT_EQ(h.c.core.g_iCountdown, 9) << k.label;
    EXPECT_EQ(h.c.core.g_bCountIdleTurns, 0) << k.label;
    EXPECT_EQ(h.c.interaction.g_bMyTurn, 0) << k.label;
  }
}

TEST(Plays, PassesFirstSilentThenShownTheOwnNeverShown) {
  HandTable h;
  MainForm& t = h.t();
  h.Dispatch(HandTable::Deal());
  h.c.sound.played.clear();
  h.Dispatch(HandTable::Play(2, 4, 0));
  EXPECT_FALSE(t.Speak(1).Visible()) << "the first pass after the clearing is silent";
  EXPECT_TRUE(h.c.sound.played.empty());
  EXPECT_TRUE(h.Armed(TASK_BUBBLE));

  h.Dispatch(HandTable::Play(4, 1, 0));
  EXPECT_TRUE(t.Speak(2).Visible());
  EXPECT_EQ(h.c.game.g_iSpeakPicIndex, 7);
  EXPECT_EQ(t.Speak(2).GetPicture().resourceId, 867);
  ASSERT_EQ(h.c.sound.played.size(), 1u);
  EXPECT_NE(h.c.sound.played[0].find(u"sys080.wav"), std::u16string::npos);

  // Seat 1 passes while seat 2's picture shows.
  h.Dispatch(HandTable::Play(2, 4, 0));
  EXPECT_FALSE(t.Speak(2).Visible());
  EXPECT_TRUE(t.Speak(1).Visible());
  EXPECT_EQ(h.c.sched.g_iSpeakSeat, 1);
  EXPECT_EQ(h.c.game.g_iSpeakPicIndex, 3);

  // The own pass: no picture, no sound; its last play moves to the previous.
  auto& shown = h.c.interaction.g_aShownCards[0];
  shown[0] = 4, shown[1] = 5, shown[20] = 2;
  t.cardImage0(4).SetVisible(true);
  t.cardImage0(5).SetVisible(true);
  h.c.sound.played.clear();
  h.Dispatch(HandTable::Play(1, 2, 0));
  EXPECT_TRUE(h.c.sound.played.empty());
  EXPECT_FALSE(t.cardImage0(4).Visible());
  EXPECT_EQ(h.c.interaction.g_aShownCardsB[0][20], 2);
  EXPECT_EQ(h.c.interaction.g_aShownCardsB[0][1], 5);
  EXPECT_EQ(shown[20], 0);
  EXPECT_EQ(h.c.sched.g_iSpeakSeat, 0);
  EXPECT_FALSE(t.Speak(1).Visible());
}

TEST(Plays, ANewLeadHidesOnlyWhatTheTablesNameWithinTheirRoom) {
  HandTable h;
  MainForm& t = h.t();
  h.Dispatch(HandTable::Deal());
  auto& in = h.c.interaction;
  for (int i = 0; i < 4; ++i) t.imgDravikkuang(i).SetVisible(true);
  in.g_aShownCards[1] = {};
  in.g_aShownCards[1][0] = -1, in.g_aShownCards[1][1] = 26, in.g_aShownCards[1][2] = 3;
  in.g_aShownCards[1][20] = 300;  // a count beyond the list
  t.cardImage1(3).SetVisible(true);
  in.g_aSeatSlots6[2] = {0, 9, -1, 1, 2, 7};  // seven frames claimed: five looked at
  EXPECT_NO_THROW(h.Dispatch(HandTable::Play(4, 2, 1)));
  EXPECT_FALSE(t.cardImage1(3).Visible());
  EXPECT_FALSE(t.imgDravikkuang(0).Visible());
  EXPECT_FALSE(t.imgDravikkuang(1).Visible());
  EXPECT_FALSE(t.imgDravikkuang(2).Visible());
  EXPECT_TRUE(t.imgDravikkuang(3).Visible());
}

TEST(Plays, ThePauseRunsEventsOnceAndNoSecondFrame) {
  HandTable h;
  MainForm& t = h.t();
  h.Dispatch(HandTable::Deal());
  bool buttonsAtPause = true, ranInside = false;
  h.c.loop.Post([&] {
    ranInside = true;
    buttonsAtPause = t.Operation(0).Visible();
  });
  // A second frame waits in the ring behind the one dispatched.
  Frame next = HandTable::Play(2, 4, 0);
  std::copy(next.begin(), next.end(), h.c.net.g_aRecvRing.begin());
  h.c.net.g_iRecvWritePos = kFrameSize;
  h.Dispatch(HandTable::Play(4, 1, 1));
  EXPECT_TRUE(ranInside);
  EXPECT_FALSE(buttonsAtPause);
  EXPECT_EQ(h.c.net.g_iRecvReadPos, 0);
  EXPECT_EQ(h.c.interaction.g_bMyTurn, -1);
}

TEST(Plays, ALeaveInThePauseEndsTheTurnBeforeItStarts) {
  HandTable h;
  h.Dispatch(HandTable::Deal());
  h.c.loop.Post([&] { h.c.core.g_bLeaving = -1; });
  h.Dispatch(HandTable::Play(4, 1, 1));
  EXPECT_FALSE(h.t().Operation(0).Visible());
  EXPECT_FALSE(h.Armed(TASK_TURN_COUNTDOWN));
  EXPECT_EQ(h.c.interaction.g_bMyTurn, 0);
}

// ---- The settlement ----------------------------------------------------------

Frame Settlement() {
  Frame f = NewFrame(MSG_SETTLEMENT);
  f[8 + 3] = 100;
  f[15] = 1;
  f[184] = 1, f[185] = 2, f[186] = 4;
  f[244] = f[245] = f[246] = 1;
  return f;
}

TEST(Settlement, ShownAtOnceWithoutThePluginAndTheTurnCountdownStops) {
  HandTable h;
  h.Dispatch(HandTable::Deal());
  h.Dispatch(HandTable::Play(4, 1, 1));
  ASSERT_TRUE(h.Armed(TASK_TURN_COUNTDOWN));
  h.c.sched.g_aParkedFrameA[3] = 45;
  h.c.dispatch.g_iPlayersPresent = 3;
  h.Dispatch(Settlement());
  EXPECT_TRUE(h.c.forms.Score().Visible());
  EXPECT_EQ(h.c.dispatch.g_iPlayersPresent, 0) << "the next descriptions count the players again";
  EXPECT_FALSE(h.Armed(TASK_TURN_COUNTDOWN));
  EXPECT_TRUE(h.Armed(TASK_BID_COUNTDOWN)) << "the clock counts to the next hand instead";
  EXPECT_EQ(h.c.sched.g_bParkMsg45A, -1);
  EXPECT_EQ(h.c.sched.g_aParkedFrameA[3], 0);
  EXPECT_EQ(h.c.props.g_bSettlementPending, 0);
  EXPECT_EQ(h.c.props.g_aPendingSettlement[15], 1);
  EXPECT_EQ(h.c.video.g_aVideoOnce[3], -1);
}

// A plug-in that journals the calls of a hand's end.
struct EndOfHandPlugin : PropDll {
  std::vector<std::string>* journal;
  int scoreAfter = 0;  // asks answered 0 before the answer 1
  int asks = 0;
  explicit EndOfHandPlugin(std::vector<std::string>* j) : journal(j) {}
  int16_t GetScoreInfo(SeatExtraLines&, SeatExtraValues&, ChestSeatTexts&) override {
    journal->push_back("GetScoreInfo");
    return asks++ < scoreAfter ? 0 : 1;
  }
  void InitShowEnd() override { journal->push_back("InitShowEnd"); }
  void InitShowNext(bool v) override { journal->push_back(std::string("InitShowNext ") + (v ? "1" : "0")); }
  void Rec_MSG(Frame& f) override { journal->push_back("Rec_MSG " + std::to_string(f[kFrameMsgNo])); }
  void rec_state(int16_t, int16_t, int16_t) override {}
};

TEST(Settlement, WhileThePluginRunsTheSheetWaitsForItsTurnOfTheTick) {
  struct Case {
    const char* label;
    int16_t state;    // the plug-in's state at the settlement
    bool chestInfo;   // a message 46 came first
    int scoreAfter;   // GetScoreInfo answers 0 this many times first
    int shownAfter;   // polls of the tick's plug-in section until the sheet (0: at once)
    std::vector<std::string> journal;
  };
  const std::vector<Case> cases = {
      {"off; the plug-in starts after the sheet", 0, false, 0, 0, {}},
      {"running, no 46", 1, false, 0, 1, {"InitShowEnd", "InitShowNext 0"}},
      {"running, 46, answered at the third ask", 1, true, 2, 3,
       {"Rec_MSG 46", "InitShowEnd", "GetScoreInfo", "GetScoreInfo", "GetScoreInfo", "InitShowNext 0"}},
      {"chests, 46, nobody named", 2, true, 0, 1, {"Rec_MSG 46", "InitShowEnd", "GetScoreInfo", "InitShowNext 0"}},
  };
  for (const Case& k : cases) {
    HandTable h;
    std::vector<std::string> journal;
    h.c.props.g_oPropDll = std::make_unique<EndOfHandPlugin>(&journal);
    auto* fake = static_cast<EndOfHandPlugin*>(h.c.props.g_oPropDll.get());
    fake->scoreAfter = k.scoreAfter;
    h.c.props.Prop_GameDllState = k.state;
    h.c.props.g_bPropReady = k.state > 0 ? -1 : 0;
    if (k.chestInfo) h.Dispatch(NewFrame(MSG_PROP_CHEST_INFO));
    journal.clear();
    if (k.chestInfo) journal.push_back("Rec_MSG 46");
    h.Dispatch(Settlement());
    EXPECT_EQ(h.c.dispatch.g_iHandCount, k.shownAfter == 0 ? 1 : 0) << k.label;
    if (k.state == 0) {  // started after the sheet
      h.c.props.Prop_GameDllState = 1;
      h.c.props.g_bPropReady = -1;
    }
    int polls = 0;
    while (h.c.dispatch.g_iHandCount == 0 && polls < 5) {
      PluginPollSection(h.c);
      ++polls;
    }
    for (int i = 0; i < 3; ++i) PluginPollSection(h.c);
    EXPECT_EQ(polls, k.shownAfter) << k.label;
    EXPECT_EQ(h.c.dispatch.g_iHandCount, 1) << k.label << ": shown once";
    EXPECT_EQ(journal, k.journal) << k.label;
  }
}

TEST(Settlement, FramesBehindARemovalWaitForTheDeferredSheet) {
  HandTable h;
  std::vector<std::string> journal;
  h.c.props.g_oPropDll = std::make_unique<EndOfHandPlugin>(&journal);
  auto* plugin = static_cast<EndOfHandPlugin*>(h.c.props.g_oPropDll.get());
  plugin->scoreAfter = 1'000'000;
  h.c.props.Prop_GameDllState = 1;
  h.c.props.g_bPropReady = -1;
  h.t().Show();
  h.t().TimerBong.SetEnabled(true);
  Frame removal = NewFrame(MSG_PLAYER_REMOVED);
  const std::string nobody = "nobody";
  std::copy(nobody.begin(), nobody.end(), removal.begin() + 16);
  Frame chat = NewFrame(MSG_CHAT, 2);
  chat[16] = 'h', chat[17] = 'i';
  h.c.net.g_bDirectReceive = -1;
  for (const Frame& f : {NewFrame(MSG_PROP_CHEST_INFO), Settlement(), removal, chat})
    ReceiveBytes(h.c, std::vector<uint8_t>(f.begin(), f.end()));
  Talk& talk = h.c.forms.Talk();
  h.c.loop.RunFor(2000);
  EXPECT_EQ(h.c.dispatch.g_iHandCount, 0) << "the plug-in has not answered";
  EXPECT_TRUE(talk.Text1.Items().empty()) << "the chat waits behind the removal";
  EXPECT_GE(std::count(journal.begin(), journal.end(), "GetScoreInfo"), 10);
  int handsWhenChatShown = -1;
  plugin->scoreAfter = 0;
  h.c.loop.RunUntil(
      [&] {
        if (!talk.Text1.Items().empty() && handsWhenChatShown < 0) handsWhenChatShown = h.c.dispatch.g_iHandCount;
        return handsWhenChatShown >= 0;
      },
      h.c.loop.NowMicros() + 60'000'000);
  EXPECT_EQ(handsWhenChatShown, 1) << "the sheet first, then the frames that waited";
  EXPECT_EQ(h.c.net.g_iRecvReadPos, h.c.net.g_iRecvWritePos);
}

}  // namespace
}  // namespace qv
