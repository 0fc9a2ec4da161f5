// Message 16 from the server (table information, the seat-change page,
// quits, coin shortages) and the table closed (22).
#include <gtest/gtest.h>

#include "core/main_tick.h"
#include "platform/loop/timer.h"
#include "session_fixture.h"

namespace qv {
namespace {

using test::Player;
using test::SeatPlugin;
using test::SessionTable;

Frame State(uint8_t kind, uint8_t byte6 = 0, uint8_t byte11 = 0, uint8_t byte13 = 0, int32_t wealth = 0) {
  Frame f = NewFrame(MSG_PLAYER_STATE, byte6);
  f[15] = kind;
  f[11] = byte11;
  f[13] = byte13;
  FramePutU32LE(f, 16, static_cast<uint32_t>(wealth));
  return f;
}

TEST(TableInfoTest, TheFirstAfterALoginLaysOutTheSeatChangeOnce) {
  SessionTable s;
  MainForm& t = s.Table();
  s.c.dispatch.g_bTimeLimit = -1;
  s.c.dispatch.g_sShufflePage = u"http://x.example/p.gamead";
  s.c.dispatch.g_aShuffleCaptions[0] = u"正在随机换座中..";
  const float sx = s.c.layout.g_dScaleX, sy = s.c.layout.g_dScaleY;
  s.Dispatch(State(PLAYER_STATE_TABLE_INFO, 0, 1, 1));
  EXPECT_EQ(s.c.dispatch.g_bTimeLimit, 0);
  EXPECT_EQ(s.c.dispatch.g_bShuffleAllowed, -1);
  EXPECT_FLOAT_EQ(t.Time_Img.Left(), t.Imgwealth.Left() + t.Imgwealth.Width() - 50 * sx);
  EXPECT_FLOAT_EQ(t.Time_Img.Top(), t.Imgwealth.Top() - 120 * sy);
  EXPECT_FLOAT_EQ(t.ImgShuffle.Left(), t.Time_Img.Left() + t.Time_Img.Width() + 6 * sx);
  EXPECT_FLOAT_EQ(t.LblShuffle.Top(), t.Number.Top() + 8 * sy);
  EXPECT_FLOAT_EQ(t.WebBrowser3.Height(), 2 * t.ImgShuffle.Height());
  EXPECT_EQ(s.c.dispatch.g_bShuffleRequested, -1);
  EXPECT_EQ(s.c.dispatch.g_bShuffling, -1);
  EXPECT_TRUE(t.TimerShuffle.Enabled());
  EXPECT_EQ(t.LblShuffle.Caption(), u"正在随机换座中..");
  EXPECT_EQ(t.WebBrowser3.Navigations(), std::vector<std::u16string>{u"http://x.example/p.gamead"});
  // A second one before the next deal changes only the badge.
  t.Time_Img.SetLeft(1);
  s.Dispatch(State(PLAYER_STATE_TABLE_INFO, 0, 1, 1));
  EXPECT_FLOAT_EQ(t.Time_Img.Left(), 1);
  // Kind 2 hides the page alone.
  s.Dispatch(State(PLAYER_STATE_HIDE_PAGE));
  EXPECT_FALSE(t.WebBrowser3.Visible());
  EXPECT_TRUE(t.LblShuffle.Visible());
  EXPECT_TRUE(t.TimerShuffle.Enabled());
}

TEST(TableInfoTest, WatchingSkipsTheLayoutAndTheBadgeFollowsByte13) {
  SessionTable s;
  MainForm& t = s.Table();
  s.c.launch.g_bSpectator = -1;
  s.c.dispatch.g_bTimeLimit = -1;
  s.c.dispatch.isWealthMutiple = 5;
  s.Dispatch(State(PLAYER_STATE_TABLE_INFO, 0, 1, 0, 100));
  EXPECT_EQ(s.c.dispatch.g_bTimeLimit, 0);
  EXPECT_EQ(s.c.dispatch.g_bShuffleAllowed, 0);
  EXPECT_EQ(s.c.dispatch.g_bShuffleRequested, 0);
  EXPECT_EQ(t.lbwealth.Caption(), u"100");
  EXPECT_FLOAT_EQ(t.lbwealth.Left(), t.Imgwealth.Left() + 48 * s.c.layout.g_dScaleX);
  EXPECT_TRUE(t.Imgwealth.Visible());
  s.Dispatch(State(PLAYER_STATE_TABLE_INFO, 0, 0, 1, 7));
  EXPECT_FALSE(t.Imgwealth.Visible());
  EXPECT_EQ(s.c.dispatch.isWealthMutiple, 100);
  // A multiple with the top bit set leaves the badge as it was.
  s.Dispatch(State(PLAYER_STATE_TABLE_INFO, 0, 0, 0, static_cast<int32_t>(0x80000001u)));
  EXPECT_EQ(s.c.dispatch.isWealthMutiple, 100);
  EXPECT_FALSE(t.Imgwealth.Visible());
  s.Dispatch(State(PLAYER_STATE_TABLE_INFO, 0, 0, 0, 0));
  EXPECT_EQ(t.lbwealth.Caption(), u"0");
  s.Dispatch(State(PLAYER_STATE_TABLE_INFO, 0, 0, 0, 9));
  EXPECT_FALSE(t.Imgwealth.Visible()) << "the stored multiple is 0 now";
}

TEST(QuitTest, AnotherPlayersQuitClosesTheTableBehindThePrompt) {
  ClientOptions o;
  o.secondsSinceMidnight = 9 * 3600 + 5 * 60 + 3;
  SessionTable s(o);
  s.SeatThree();
  MainForm& t = s.Table();
  s.c.players.g_aPlayerInfo[1].voiceNo = u"3";
  s.c.players.g_aVoiceSlotUsed[3] = -1;
  s.c.game.g_bGameRunning = -1;
  ArmTask(s.c.sched, TASK_BID_COUNTDOWN);
  std::vector<std::u16string> notices;
  s.c.core.onNoticeShown = [&](const std::u16string& text) { notices.push_back(text); };
  s.Dispatch(State(PLAYER_STATE_QUIT, 2));
  EXPECT_EQ(s.c.players.g_aVoiceSlotUsed[3], 0) << "the quitter's voice slot is free";
  EXPECT_EQ(s.c.players.g_aPlayerInfo[1].voiceNo, u"");
  EXPECT_EQ(s.c.game.g_bGameRunning, 0);
  EXPECT_FALSE(s.c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN]);
  EXPECT_TRUE(s.c.forms.Hero().Visible());
  EXPECT_EQ(notices, std::vector<std::u16string>{u"玩家bob退出了游戏！游戏结束！"});
  EXPECT_EQ(s.c.game.custom[2].name, u"") << "closing the table clears both other seats";
  EXPECT_EQ(s.c.dispatch.g_iPlayersPresent, 0);
  EXPECT_FALSE(t.TimerBong.Enabled());
  EXPECT_FALSE(t.TimerKeepAlive.Enabled());
}

TEST(QuitTest, TheQuitLineAndAMinimisedPrompt) {
  ClientOptions o;
  o.secondsSinceMidnight = 9 * 3600 + 5 * 60 + 3;
  SessionTable s(o);
  s.SeatThree();
  s.Table().SetWindowState(vbMinimized);
  // Closing the table clears the ticker: the line is read during the leave's wait.
  std::u16string line;
  Timer peek(s.c.loop, 100, true);
  peek.onTimer = [&] {
    line = s.Ticker(0);
    peek.SetEnabled(false);
  };
  s.Dispatch(State(PLAYER_STATE_QUIT, 4));
  EXPECT_EQ(line, u"carol退出了游戏！ 9:5:3");
  EXPECT_EQ(s.Notice().Label1.Caption(), u"玩家carol退出了游戏！游戏结束！") << "set for when the table comes back";
  EXPECT_TRUE(s.NoticeShown());
}

TEST(QuitTest, FlagsOf15AndUpDoNothingAndZeroIsFlag1) {
  SessionTable s;
  s.SeatThree();
  s.c.launch.g_bSpectator = -1;
  s.c.game.g_bGameRunning = -1;
  s.Dispatch(State(PLAYER_STATE_QUIT, 15));
  s.Dispatch(State(PLAYER_STATE_QUIT, 255));
  EXPECT_EQ(s.c.game.g_bGameRunning, -1);
  EXPECT_TRUE(s.c.msgbox.Shown().empty());
  // Byte 6 = 0 is the own quit here (flag 1): the process ends.
  EXPECT_THROW(s.Dispatch(State(PLAYER_STATE_QUIT, 0)), ProcessEnded);
  EXPECT_EQ(s.c.Winsock1.State(), Winsock::sckClosed);
}

TEST(ShortageTest, SeatsShortOfCoins) {
  struct Case {
    const char* label;
    uint8_t byte6, byte11;
    const char16_t* ticker;   // the ticker's line after the message
    bool closes;
    const char16_t* prompt;
  } cases[] = {
      {"bob alone", 2, 0, u"玩家bob金币不够，退出游戏！", false, u""},
      {"bob and carol", 6, 0, u"玩家carol金币不够，退出游戏！", false, u""},
      {"the own seat, a smaller room", 1, 1, u"", true, u"您的金币不够，请重新进入底金较小的房间或充值后继续游戏！"},
      {"the own seat, the allowance", 1, 6, u"", true, u"您的金币不够，请重新入座领取低保或充值后继续游戏！"},
      {"own and carol: carol's line after the close", 5, 0, u"玩家金币不够，退出游戏！", true,
       u"您的金币不够，请重新入座领取低保或充值后继续游戏！"},
      {"bits beyond the seats", 0xF8, 0, u"", false, u""},
  };
  for (const auto& k : cases) {
    SessionTable s;
    s.SeatThree();
    s.c.game.g_bGameRunning = -1;
    s.c.game.g_bTableCleared = -1;
    s.c.dispatch.g_bShuffling = -1;
    s.Table().LblShuffle.SetVisible(true);
    s.Table().Sysmsg(0).Clear();
    s.Dispatch(State(PLAYER_STATE_NO_COINS + 10, k.byte6, k.byte11));
    EXPECT_EQ(s.Ticker(0), k.ticker) << k.label;
    EXPECT_EQ(s.NoticeShown(), k.closes) << k.label;
    if (k.closes) {
      EXPECT_EQ(s.Notice().Label1.Caption(), k.prompt) << k.label;
      EXPECT_EQ(s.c.game.custom[1].name, u"") << k.label;
      EXPECT_TRUE(s.c.forms.Score().Visible()) << k.label;
      EXPECT_EQ(s.c.forms.Score().ID(1).Caption(), u"") << k.label;
      EXPECT_EQ(s.c.dispatch.g_iSmallerRoomSeats, k.byte11) << k.label;
    } else {
      EXPECT_EQ(s.c.game.custom[1].name, u"bob") << k.label;
    }
    if (k.byte6 & 7) {
      EXPECT_EQ(s.c.game.g_bGameRunning, 0) << k.label;
      EXPECT_EQ(s.c.game.g_bTableCleared, 0) << k.label;
    }
    EXPECT_FALSE(s.Table().LblShuffle.Visible()) << k.label;
    EXPECT_EQ(s.c.dispatch.g_bShuffling, 0) << k.label;
  }
}

TEST(ShortageTest, WatchingEndsAfterTheDisplayStopped) {
  SessionTable s;
  s.c.launch.g_bSpectator = -1;
  s.Table().LblShuffle.SetVisible(true);
  EXPECT_THROW(s.Dispatch(State(PLAYER_STATE_NO_COINS, 0)), ProcessEnded);
  EXPECT_FALSE(s.Table().LblShuffle.Visible());
  ASSERT_EQ(s.c.msgbox.Shown().size(), 1u);
  EXPECT_EQ(s.c.msgbox.Shown()[0].title, u"Quonvale");
}

TEST(TableClosedTest, TheServersTextInThePromptOverTheClosedTable) {
  for (bool minimised : {false, true}) {
    SessionTable s;
    s.SeatThree();
    auto p = std::make_unique<SeatPlugin>();
    SeatPlugin* plugin = p.get();
    s.c.props.g_oPropDll = std::move(p);
    s.c.props.Prop_GameDllState = 1;
    if (minimised) s.Table().SetWindowState(vbMinimized);
    ArmTask(s.c.sched, TASK_BID_COUNTDOWN);
    ArmTask(s.c.sched, TASK_WATCHDOG);
    Frame f = NewFrame(MSG_TABLE_CLOSED);
    test::PutText(f, 16, "\xb1\xbe\xd7\xc0\xd2\xd1\xb9\xd8");  // 本桌已关
    s.Dispatch(f);
    EXPECT_EQ(s.Notice().Label1.Caption(), u"本桌已关") << minimised;
    EXPECT_TRUE(s.NoticeShown());
    EXPECT_EQ(s.c.forms.IsLoaded(u"Hero") && s.c.forms.Hero().Visible(), !minimised);
    EXPECT_FALSE(s.c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN]);
    EXPECT_FALSE(s.c.sched.g_aTaskEnabled[TASK_WATCHDOG]);
    EXPECT_EQ(plugin->calls, std::vector<std::string>{"InitExit 0"});
    EXPECT_EQ(s.c.game.custom[1].name, u"");
  }
  // 200 bytes with no zero, a lead byte last taking byte 216.
  SessionTable s;
  Frame f = NewFrame(MSG_TABLE_CLOSED);
  test::PutText(f, 16, std::string(199, 'a') + "\xb1\xbe");
  s.Dispatch(f);
  EXPECT_EQ(s.Notice().Label1.Caption(), std::u16string(199, u'a') + u"本");
}

}  // namespace
}  // namespace qv
