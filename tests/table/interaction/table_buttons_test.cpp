#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/chat_forms.h"
#include "core/exit_forms.h"
#include "game/panel_forms.h"
#include "table/interaction/table_buttons.h"
#include "table/layout/vos_set.h"
#include "tests/table/interaction/hand_fixture.h"

namespace qv {
namespace {

using test::HandTable;
using test::kOwnFlag;
using test::RecordingPropDll;

Frame OwnFrame(uint8_t msgNo, int at, uint8_t value) {
  Frame f{};
  f[3] = msgNo, f[6] = kOwnFlag, f[at] = value;
  return f;
}

// Between hands: the settlement has unlocked the ready button.
struct ReadyTable : HandTable {
  ReadyTable() {
    c.interaction.g_aAnNiuState[2] = 0;
    ArmTask(c.sched, TASK_BID_COUNTDOWN);
    Table().Time_Img.SetVisible(true);
    Table().Number.SetVisible(true);
    Table().imgDipaiTask.SetVisible(true);
  }
};

TEST(TableButtons, ReadyQueuesTheFrameOncePerHand) {
  ReadyTable g;
  MainForm& t = g.Table();
  ASSERT_TRUE(g.ui.Click(t.AnNiu(2)));
  ASSERT_EQ(g.QueuedFrames().size(), 1u);
  EXPECT_EQ(g.QueuedFrames()[0], OwnFrame(MSG_PLAYER_STATE, 15, PLAYER_STATE_READY));
  EXPECT_TRUE(t.OK(0).Visible());
  EXPECT_TRUE(test::GameTable::InFront(t.OK(0)));
  EXPECT_FALSE(t.imgDipaiTask.Visible() || t.Time_Img.Visible() || t.Number.Visible());
  EXPECT_FALSE(g.c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN]);
  EXPECT_EQ(t.AnNiu(2).GetPicture().resourceId, 156);
  EXPECT_EQ(g.c.interaction.g_aAnNiuState[2], -1);
  EXPECT_EQ(g.c.interaction.g_bAwaitFirstReady, 0);
  EXPECT_EQ(g.VisibleOwnCards(), 5) << "the table was cleared already";

  g.c.interaction.g_bAwaitFirstReady = -1;
  ASSERT_TRUE(g.ui.Click(t.AnNiu(2)));
  EXPECT_EQ(g.QueuedFrames().size(), 1u) << "a second press sends nothing";
  EXPECT_EQ(g.c.interaction.g_bAwaitFirstReady, 0) << "but clears the first-ready flag";
}

TEST(TableButtons, ReadyClearsATableNotClearedYet) {
  ReadyTable g;
  g.c.game.g_bTableCleared = 0;
  ASSERT_TRUE(g.ui.Click(g.Table().AnNiu(2)));
  EXPECT_EQ(g.VisibleOwnCards(), 0);
  EXPECT_EQ(g.c.game.g_bTableCleared, -1);
  EXPECT_EQ(g.c.game.custom[0].cardCount, 0);
  EXPECT_EQ(g.QueuedFrames().size(), 1u);
}

TEST(TableButtons, ReadyAfterTheTableWasClosedDisconnectsAndHoldsTheFrame) {
  ReadyTable g;
  MainForm& t = g.Table();
  g.c.game.g_bGameOverPending = -1;
  t.TimerBong.SetEnabled(true);
  g.c.forms.frmOtherExit().Show();
  ASSERT_TRUE(g.ui.Click(t.AnNiu(2)));
  EXPECT_EQ(g.c.game.g_bGameOverPending, 0);
  EXPECT_NE(g.c.Winsock1.State(), Winsock::sckConnected);
  EXPECT_FALSE(g.c.forms.IsLoaded(u"frmOtherExit"));
  EXPECT_EQ(g.c.game.g_bTableCleared, -1);
  EXPECT_EQ(g.VisibleOwnCards(), 0);
  ASSERT_EQ(g.QueuedFrames().size(), 1u) << "waits for the link";
  Frame ready = OwnFrame(MSG_PLAYER_STATE, 15, PLAYER_STATE_READY);
  ready[6] = 0;  // the disconnect emptied the seats before the frame was built
  EXPECT_EQ(g.QueuedFrames()[0], ready);
}

TEST(TableButtons, ReadyStartsTheSeatChangeTheTableAllows) {
  for (auto [requested, allowed] : {std::pair{-1, -1}, std::pair{-1, 0}, std::pair{0, -1}}) {
    ReadyTable g;
    MainForm& t = g.Table();
    DispatchState& d = g.c.dispatch;
    d.g_bShuffleRequested = static_cast<int16_t>(requested);
    d.g_bShuffleAllowed = static_cast<int16_t>(allowed);
    d.g_sShufflePage = u"http://ads.example/room.gamead";
    d.g_aShuffleCaptions = {u"正在随机换座中..", u"正在随机换座中...", u"正在随机换座中....", u"正在随机换座中....."};
    d.g_iShuffleCaption = 2;
    t.WebBrowser3.SetVisible(false);
    ASSERT_TRUE(g.ui.Click(t.AnNiu(2)));
    const bool starts = requested && allowed;
    SCOPED_TRACE(starts);
    EXPECT_EQ(t.ImgShuffle.Visible() && t.LblShuffle.Visible() && t.WebBrowser3.Visible(), starts);
    EXPECT_EQ(t.TimerShuffle.Enabled(), starts);
    EXPECT_EQ(t.WebBrowser3.LocationURL(), starts ? u"http://ads.example/room.gamead" : u"");
    EXPECT_EQ(d.g_bShuffling, starts ? -1 : 0);
    if (starts) {
      EXPECT_EQ(t.TimerShuffle.Interval(), 300);
      EXPECT_EQ(t.LblShuffle.Caption(), u"正在随机换座中..");
      EXPECT_EQ(d.g_iShuffleCaption, 0);
      EXPECT_EQ(d.g_bShuffleRequested, 0);
      EXPECT_TRUE(test::GameTable::InFront(t.WebBrowser3));
    }
  }
}

TEST(TableButtons, BidButtonsAnswerAndGoAway) {
  struct Case {
    int16_t index;
    uint8_t answer;
  } cases[] = {{0, BID_ANSWER_CALL}, {1, BID_ANSWER_CALL}, {2, BID_ANSWER_CALL}, {3, BID_ANSWER_PASS}};
  for (const Case& k : cases) {
    for (bool loggedIn : {true, false}) {
      SCOPED_TRACE(std::to_string(k.index) + (loggedIn ? " logged in" : " logged out"));
      HandTable g;
      MainForm& t = g.Table();
      for (int i = 0; i < 4; ++i) {
        t.btnJiaofen(i).SetVisible(true);
        t.btnJiaofen(i).SetEnabled(true);
      }
      t.Number.SetVisible(true);
      g.c.core.g_bBidPending = -1;
      ArmTask(g.c.sched, TASK_BID_COUNTDOWN);
      g.c.sched.g_aTaskTicks[TASK_BID_COUNTDOWN] = 7;
      g.c.sched.g_bCountdownsOn = loggedIn ? -1 : 0;
      ASSERT_TRUE(g.ui.Click(t.btnJiaofen(k.index)));
      if (!loggedIn) {
        EXPECT_TRUE(g.QueuedFrames().empty());
        EXPECT_TRUE(t.btnJiaofen(0).Visible() && t.Number.Visible());
        EXPECT_EQ(g.c.core.g_bBidPending, -1);
        continue;
      }
      ASSERT_EQ(g.QueuedFrames().size(), 1u);
      EXPECT_EQ(g.QueuedFrames()[0], OwnFrame(MSG_BID_ANSWER, 11, k.answer));
      for (int i = 0; i < 4; ++i) EXPECT_FALSE(t.btnJiaofen(i).Visible() || t.btnJiaofen(i).Enabled()) << i;
      EXPECT_FALSE(t.Number.Visible() || t.Time_Img.Visible());
      EXPECT_FALSE(g.c.sched.g_aTaskEnabled[TASK_BID_COUNTDOWN]);
      EXPECT_EQ(g.c.sched.g_aTaskTicks[TASK_BID_COUNTDOWN], 0);
      EXPECT_EQ(g.c.core.g_bBidPending, 0);
    }
  }
}

TEST(TableButtons, BidButtonHighlights) {
  HandTable g;
  MainForm& t = g.Table();
  const int highlight[4] = {751, 753, 755, 185};
  for (int i = 0; i < 4; ++i) {
    t.btnJiaofen(i).SetVisible(true);
    t.btnJiaofen(i).SetEnabled(true);
    ASSERT_TRUE(g.ui.MoveOver(t.btnJiaofen(i), 15, 15));
    EXPECT_EQ(t.btnJiaofen(i).GetPicture().resourceId, highlight[i]) << i;
    t.btnJiaofen(i).SetPicture(Picture::FromDesign(u"sentinel", 5, 5));
    ASSERT_TRUE(g.ui.MoveOver(t.btnJiaofen(i), 15, 15));
    EXPECT_EQ(t.btnJiaofen(i).GetPicture().designName, u"sentinel") << i;
  }
}

TEST(TableButtons, TheReadyButtonsPicturesBeforeAndAfterTheFirstHand) {
  struct Case {
    const char* label;
    int16_t hands, awaitFirst;
    int normal, highlight, pressed;
  } cases[] = {
      {"before the first hand", 0, -1, 154, 155, 409},
      {"a hand was played", 1, -1, 156, 157, 402},
      {"the first ready was given", 0, 0, 156, 157, 402},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    HandTable g;
    MainForm& t = g.Table();
    g.c.dispatch.g_iHandCount = k.hands;
    g.c.interaction.g_bAwaitFirstReady = k.awaitFirst;
    Image& ready = t.AnNiu(2);
    ready.SetPicture(Picture::FromDesign(u"sentinel", 5, 5));
    ASSERT_TRUE(g.ui.MouseDown(ready, vbLeftButton, 15, 15));
    EXPECT_EQ(ready.GetPicture().designName, u"sentinel") << "no pressed picture without the hover";
    ASSERT_TRUE(g.ui.MoveOver(ready, 15, 15));
    EXPECT_EQ(ready.GetPicture().resourceId, k.highlight);
    ASSERT_TRUE(g.ui.MouseDown(ready, vbLeftButton, 15, 15));
    EXPECT_EQ(ready.GetPicture().resourceId, k.pressed);
    ASSERT_TRUE(g.ui.MouseUp(ready, vbLeftButton, 15, 15));
    EXPECT_EQ(ready.GetPicture().resourceId, k.highlight);
    ASSERT_TRUE(g.ui.MoveOver(t.Pic1, 15, 15));
    EXPECT_EQ(ready.GetPicture().resourceId, k.normal);
  }
}

TEST(TableButtons, OtherButtonsPictures) {
  HandTable g(test::kSmall);
  MainForm& t = g.Table();
  struct Case {
    int16_t index;
    int highlight, pressed;
  } cases[] = {{0, 525, 420}, {1, 284, 421}, {3, 290, 423}, {8, 300, 428}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    ASSERT_TRUE(g.ui.MoveOver(t.AnNiu(k.index), 15, 15));
    EXPECT_EQ(t.AnNiu(k.index).GetPicture().resourceId, k.highlight);
    ASSERT_TRUE(g.ui.MouseDown(t.AnNiu(k.index), vbLeftButton, 15, 15));
    EXPECT_EQ(t.AnNiu(k.index).GetPicture().resourceId, k.pressed);
  }
}

TEST(TableButtons, ScoreAndRoundsToggleCentredAndTellThePlugin) {
  for (int16_t index : {5, 6}) {
    SCOPED_TRACE(index);
    HandTable g;
    MainForm& t = g.Table();
    t.SetLeft(600);
    t.SetTop(450);
    RecordingPropDll& plugin = g.InstallPlugin();
    Window& panel = index == 5 ? static_cast<Window&>(g.c.forms.Score()) : g.c.forms.Hero();
    ASSERT_TRUE(g.ui.Click(t.AnNiu(index)));
    EXPECT_TRUE(panel.Visible());
    EXPECT_FLOAT_EQ(panel.Left(), 600 + (t.Width() - panel.Width()) / 2);
    EXPECT_FLOAT_EQ(panel.Top(), 450 + (t.Height() - panel.Height()) / 2);
    t.Show();
    ASSERT_TRUE(g.ui.Click(t.AnNiu(index)));
    EXPECT_FALSE(panel.Visible());
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"setbankstate 2", "setbankstate 2"}));
    g.c.props.Prop_GameDllState = PROP_STATE_OFF;
    ASSERT_TRUE(g.ui.Click(t.AnNiu(index)));
    EXPECT_EQ(plugin.calls.size(), 2u) << "only while the plug-in runs";
  }
}

TEST(TableButtons, TheLeaveDialogsBackgroundFollowsTheGame) {
  struct Case {
    const char* label;
    int16_t running, spectator;
    bool gamePicture;
  } cases[] = {{"a game runs", -1, 0, true}, {"no game", 0, 0, false}, {"watching a game", -1, -1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    HandTable g;
    MainForm& t = g.Table();
    RecordingPropDll& plugin = g.InstallPlugin();
    g.c.game.g_bGameRunning = k.running;
    g.c.launch.g_bSpectator = k.spectator;
    ASSERT_TRUE(g.ui.Click(t.AnNiu(8)));
    frmExit& dialog = g.c.forms.frmExit();
    EXPECT_TRUE(dialog.Visible() && dialog.Topmost());
    EXPECT_EQ(dialog.GetPicture(), k.gamePicture ? dialog.Pic2.GetPicture() : dialog.Pic1.GetPicture());
    EXPECT_FLOAT_EQ(dialog.Left(), t.Left() + (t.Width() - dialog.Width()) / 2);
    EXPECT_FLOAT_EQ(dialog.Top(), t.Top() + (t.Height() - dialog.Height()) / 2);
    EXPECT_EQ(plugin.calls, std::vector<std::string>{"setbankstate 2"});
  }
}

TEST(TableButtons, RulesOpenTheOperatorsPage) {
  HandTable g;
  ASSERT_TRUE(g.ui.Click(g.Table().AnNiu(7)));
  ASSERT_EQ(g.c.shell.opened.size(), 1u);
  EXPECT_EQ(g.c.shell.opened[0].operation, u"Open");
  EXPECT_EQ(g.c.shell.opened[0].file, u"http://www.quonvale.example/gameinfo/index.php?game=quonvale");
}

TEST(TableButtons, SettingsOpensOverTheTablesLowerRight) {
  for (float scale : {1.0f, test::kSmall}) {
    SCOPED_TRACE(scale);
    HandTable g(scale);
    MainForm& t = g.Table();
    t.SetLeft(300);
    t.SetTop(600);
    RecordingPropDll& plugin = g.InstallPlugin();
    ASSERT_TRUE(g.ui.Click(t.AnNiu(3)));
    VosSet& settings = g.c.forms.VosSet();
    EXPECT_TRUE(settings.Visible());
    EXPECT_FLOAT_EQ(settings.Left(), 300 + t.Pic1.Left() + t.Pic1.Width() - settings.Width());
    EXPECT_FLOAT_EQ(settings.Top(), 600 + t.Pic1.Top() + t.Pic1.Height() - settings.Height() - 1700 * scale);
    t.Show();
    ASSERT_TRUE(g.ui.Click(t.AnNiu(3)));
    EXPECT_FALSE(settings.Visible());
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"setbankstate 2", "setbankstate 2"}));
  }
}

TEST(TableButtons, SendAndChat) {
  HandTable g;
  MainForm& t = g.Table();
  g.c.chat.g_bChatAllowed = 0;  // the chat box's gate, which the button ignores
  g.c.launch.g_bSpectator = -1;
  t.Chat.SetText(u"hello");
  ASSERT_TRUE(g.ui.Click(t.AnNiu(0)));
  ASSERT_EQ(g.QueuedFrames().size(), 1u);
  EXPECT_EQ(g.QueuedFrames()[0][3], MSG_CHAT);
  EXPECT_EQ(t.Chat.Text(), u"");

  ASSERT_TRUE(g.ui.Click(t.AnNiu(1)));
  EXPECT_TRUE(g.c.forms.Talk().Visible());
  t.Show();
  ASSERT_TRUE(g.ui.Click(t.AnNiu(1)));
  EXPECT_FALSE(g.c.forms.Talk().Visible());
}

}  // namespace
}  // namespace qv
