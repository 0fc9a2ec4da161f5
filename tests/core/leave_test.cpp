#include "core/leave.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chat/chat_forms.h"
#include "core/client.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "core/transport.h"
#include "game/panel_forms.h"
#include "platform/loop/timer.h"
#include "support/loopback.h"
#include "support/print.h"
#include "support/ui_driver.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"

namespace qv {
namespace {

struct PropCallRecorder : PropDll {
  Client& c;
  std::vector<std::pair<std::string, int64_t>> calls;  // what, virtual ms
  explicit PropCallRecorder(Client& client) : c(client) {}
  void Rec_MSG(Frame&) override {}
  void rec_state(int16_t, int16_t, int16_t) override {}
  void UpdataMyProp(bool inGame) override {
    calls.emplace_back(inGame ? "UpdataMyProp(true)" : "UpdataMyProp(false)", c.loop.NowMicros() / 1000);
  }
};

// A laid-out table on the virtual clock with a lobby window and, when asked,
// a connection to a peer on loopback.
struct Table {
  Client c;
  FakeWindowDirectory* dir = static_cast<FakeWindowDirectory*>(c.windows.get());
  HWND lobby = dir->Add(u"Dravik山庄");
  test::LoopbackPeer peer;
  test::UiDriver ui{c.desktop};

  Table() {
    c.loop.SetRealPollMicros(1000);
    c.lobby.g_sLobbyTitle = u"Dravik山庄";
    FillPictureTables(c);
    LayoutSeatArea(c);
    LayoutPlayArea(c);
    c.forms.MainForm().Show();
    dir->Get(lobby)->received.clear();  // the showing minimised the lobby
  }
  void Connect() {
    c.Winsock1.RemoteHost = u"127.0.0.1";
    c.Winsock1.RemotePort = peer.Port();
    c.Winsock1.Connect();
    ASSERT_TRUE(c.loop.RunUntil([&] { peer.TryAccept(); return c.Winsock1.State() == 7 && peer.Connected(); },
                                c.loop.NowMicros() + 10'000'000));
  }
  std::vector<uint8_t> PeerBytes() { return peer.Connected() ? peer.Read(1 << 20, 200) : std::vector<uint8_t>{}; }
  std::vector<int64_t> LobbyCommands() {
    std::vector<int64_t> out;
    for (const auto& m : dir->Get(lobby)->received) out.push_back(m.msg == WM_SYSCOMMAND ? m.wParam : m.msg);
    return out;
  }
  int64_t NowMs() const { return c.loop.NowMicros() / 1000; }
  PropCallRecorder* UsePlugin() {
    auto p = std::make_unique<PropCallRecorder>(c);
    auto* raw = p.get();
    c.props.g_oPropDll = std::move(p);
    c.props.Prop_GameDllState = 1;
    return raw;
  }
};

TEST(LeaveTableTest, TheFrameTheWaitAndWhatStops) {
  struct Case {
    bool connected;
    bool reconnected;
    uint8_t seatFlag;
    int64_t waitMs;
  } cases[] = {{true, false, 4, 400}, {true, true, 0, 800}, {false, false, 2, 400}, {false, true, 2, 800}};
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.connected << k.reconnected << int(k.seatFlag));
    Table t;
    Client& c = t.c;
    if (k.connected) t.Connect();
    c.core.g_bReconnected = k.reconnected ? -1 : 0;
    c.game.custom[0].seatFlag = k.seatFlag;
    c.net.g_aEchoBytes = {0xAB, 0xCD};
    c.dispatch.g_iGameSerial = 77;
    Frame queued = NewFrame(MSG_READY, k.seatFlag);
    SendFrame(c, queued);
    for (int slot = 0; slot < kTaskSlots; ++slot) ArmTask(c.sched, slot);
    c.sched.g_aTaskTicks[TASK_WATCHDOG] = c.sched.g_aTaskTicks[TASK_STOPWATCH] = 3;
    MainForm& table = c.forms.MainForm();
    table.TimerBong.SetEnabled(true);
    table.TimerKeepAlive.SetEnabled(true);
    table.WebBrowser3.SetVisible(true);
    table.LblShuffle.SetVisible(true);
    c.sched.g_bReconnectAllowed = -1;
    c.dispatch.g_bShuffling = -1;
    c.video.g_bCameraFlagA = -1;
    // Events run during the wait.
    int fired = 0;
    Timer during{c.loop, 100, true};
    during.onTimer = [&] { ++fired; };

    const int64_t start = t.NowMs();
    LeaveTable(c);
    EXPECT_NEAR(static_cast<double>(t.NowMs() - start), static_cast<double>(k.waitMs), 15.0);
    EXPECT_GE(fired, 3);

    std::vector<uint8_t> got = t.PeerBytes();
    if (k.connected) {
      ASSERT_EQ(got.size(), static_cast<size_t>(kFrameSize));  // the queued frame stays unsent
      Frame expect{};
      expect[3] = 16;
      expect[6] = k.seatFlag;
      EXPECT_EQ(std::vector<uint8_t>(expect.begin(), expect.end()), got);
    } else {
      EXPECT_TRUE(got.empty());
    }
    EXPECT_EQ(RingWaiting(c.net.g_iSendWritePos, c.net.g_iSendReadPos), kFrameSize);
    for (int slot = 0; slot < kTaskSlots; ++slot) EXPECT_EQ(c.sched.g_aTaskEnabled[slot] != 0, slot == 4) << slot;
    EXPECT_EQ(c.sched.g_aTaskTicks[TASK_WATCHDOG], 0);
    EXPECT_EQ(c.sched.g_aTaskTicks[TASK_STOPWATCH], 0);
    EXPECT_FALSE(table.TimerBong.Enabled());
    EXPECT_FALSE(table.TimerKeepAlive.Enabled());
    EXPECT_FALSE(table.WebBrowser3.Visible());
    EXPECT_FALSE(table.LblShuffle.Visible());
    EXPECT_EQ(c.sched.g_bReconnectAllowed, 0);
    EXPECT_EQ(c.dispatch.g_bShuffling, 0);
    EXPECT_EQ(c.video.g_bCameraFlagA, 0);
    EXPECT_EQ(c.Winsock1.State(), k.connected ? Winsock::sckConnected : Winsock::sckClosed);
  }
}

TEST(DisconnectTableTest, EndState) {
  Table t;
  Client& c = t.c;
  t.Connect();
  MainForm& table = c.forms.MainForm();
  PropCallRecorder* plugin = t.UsePlugin();
  (void)plugin;
  for (int seat = 0; seat < 3; ++seat) {
    c.game.custom[seat].name = u"p";
    c.game.custom[seat].seatFlag = static_cast<uint8_t>(1 << seat);
    PlayerInfo& p = c.players.g_aPlayerInfo[seat];
    p.nickname = u"nick";
    p.voiceNo = u"2";
    p.coins = 5;
    p.wins = 3;
    p.account = u"acct";
    p.voiceCode = u"0571";
    p.seatValue = 9;
    table.Nid(seat).SetCaption(u"name");
    table.OK(seat).SetVisible(true);
    c.game.g_aTotalScore[seat] = 10;
    c.forms.Hero().Grade(seat).AddItem(u"1");
    c.forms.Score().State(seat + 4).AddItem(u"x");
  }
  c.forms.Talk().Text1.AddItem(u"hello");
  table.Chat.SetText(u"typing");
  table.lbwealth.SetVisible(true);
  c.game.g_aWealthFactor = {1, 2, 3, 4};
  c.players.g_aVoiceSlotUsed = {0, -1, -1, -1};
  c.game.g_bGameRunning = -1;
  c.dispatch.g_iPlayersPresent = 3;
  c.dispatch.g_iHandCount = 4;
  c.login.g_bSocketConnected = -1;
  c.interaction.g_bAwaitFirstReady = 0;
  for (int i = 0; i < 3; ++i) {
    auto bubble = c.forms.NewSpeakBox();
    bubble->SetCaption(u"speakbox");
    c.desktop.Load(std::move(bubble));
  }
  ASSERT_EQ(c.desktop.FindByCaption(u"speakbox").size(), 3u);
  Frame queued = NewFrame(MSG_READY, 1);
  SendFrame(c, queued);
  c.net.g_iRecvWritePos = 100;
  for (int slot = 0; slot < kTaskSlots; ++slot)
    if (slot != TASK_SPARE) ArmTask(c.sched, slot);
  table.TimerBong.SetEnabled(true);
  table.TimerKeepAlive.SetInterval(800);
  table.TimerKeepAlive.SetEnabled(true);
  table.Sysmsg(1).AddItem(u"line");

  DisconnectTable(c);
  DisconnectTable(c);  // a second call repeats the same clearing

  EXPECT_EQ(c.Winsock1.State(), Winsock::sckClosed);
  EXPECT_EQ(c.login.g_bSocketConnected, 0);
  for (int slot = 0; slot < kTaskSlots; ++slot) EXPECT_EQ(c.sched.g_aTaskEnabled[slot], 0) << slot;
  EXPECT_FALSE(table.TimerBong.Enabled());
  EXPECT_FALSE(table.TimerKeepAlive.Enabled());
  EXPECT_EQ(table.TimerKeepAlive.Interval(), 5000);
  EXPECT_EQ(table.Sysmsg(1).ListCount(), 0);
  for (int seat = 0; seat < 3; ++seat) {
    SCOPED_TRACE(seat);
    EXPECT_TRUE(c.game.custom[seat].name.empty());
    EXPECT_EQ(c.game.custom[seat].seatFlag, 0);
    const PlayerInfo& p = c.players.g_aPlayerInfo[seat];
    EXPECT_TRUE(p.nickname.empty());
    EXPECT_TRUE(p.voiceNo.empty());
    EXPECT_EQ(p.coins, 0);
    EXPECT_EQ(p.wins, 0);
    EXPECT_EQ(p.account, u"acct");  // kept
    EXPECT_EQ(p.voiceCode, u"0571");
    EXPECT_EQ(p.seatValue, 9);
    EXPECT_TRUE(table.Nid(seat).Caption().empty());
    EXPECT_FALSE(table.OK(seat).Visible());
    EXPECT_EQ(c.game.g_aTotalScore[seat], 0);
    EXPECT_EQ(c.forms.Hero().Grade(seat).ListCount(), 0);
    EXPECT_EQ(c.forms.Score().State(seat + 4).ListCount(), 0);
  }
  EXPECT_FALSE(c.forms.Hero().Visible());
  EXPECT_EQ(c.forms.Talk().Text1.ListCount(), 0);
  EXPECT_TRUE(table.Chat.Text().empty());
  EXPECT_TRUE(c.desktop.FindByCaption(u"speakbox").empty());
  EXPECT_EQ(c.props.Prop_GameDllState, 0);
  EXPECT_NE(c.props.g_oPropDll, nullptr);  // the plug-in object survives
  EXPECT_EQ(table.WindowState(), vbMinimized);
  EXPECT_EQ(table.lbwealth.Caption(), u"0");
  EXPECT_FALSE(table.lbwealth.Visible());
  EXPECT_EQ(c.game.g_aWealthFactor, (std::array<double, 4>{}));
  EXPECT_EQ(c.players.g_aVoiceSlotUsed, (std::array<int16_t, 4>{})) << "voice slots 1-3 free";
  EXPECT_EQ(c.game.g_bGameRunning, 0);
  EXPECT_EQ(c.dispatch.g_iPlayersPresent, 0);
  EXPECT_EQ(c.dispatch.g_iHandCount, 0);
  EXPECT_EQ(c.interaction.g_bAwaitFirstReady, -1);
  EXPECT_EQ(c.interaction.g_aAnNiuState[2], -1);
  // The rings are left alone: the queued frame waits unsent.
  EXPECT_EQ(RingWaiting(c.net.g_iSendWritePos, c.net.g_iSendReadPos), kFrameSize);
  EXPECT_EQ(c.net.g_iRecvWritePos, 100);
  c.loop.RunFor(500);
  EXPECT_TRUE(t.PeerBytes().empty());
}

TEST(CloseTableOnExitTest, BlocksTwoSecondsEmptiesTheRingsKeepsSeatZeroShowsTheNotice) {
  Table t;
  Client& c = t.c;
  t.Connect();
  std::vector<std::u16string> printed;
  c.core.onNoticeShown = [&](const std::u16string& text) { printed.push_back(text); };
  MainForm& table = c.forms.MainForm();
  table.Move(1500, 600, 15000, 11000);
  table.TimerBong.SetEnabled(true);
  for (int seat = 0; seat < 3; ++seat) {
    c.game.custom[seat].name = u"p";
    c.players.g_aPlayerInfo[seat].nickname = u"nick";
    c.players.g_aPlayerInfo[seat].voiceNo = u"1";
    table.OK(seat).SetVisible(true);
  }
  c.dispatch.g_aPeerNames = {u"b", u"c"};
  Frame queued = NewFrame(MSG_READY, 1);
  SendFrame(c, queued);
  c.net.g_iRecvWritePos = 300;
  c.net.g_iRecvReadPos = 28;
  c.dispatch.g_iPlayersPresent = 3;
  c.forms.frmOtherExit().Label1.SetCaption(u"玩家bob退出了游戏！游戏结束！");
  int fired = 0;
  Timer during{c.loop, 100, true};
  during.onTimer = [&] { ++fired; };

  const int64_t start = t.NowMs();
  CloseTableOnExit(c);
  EXPECT_EQ(t.NowMs() - start, 2000);
  EXPECT_EQ(fired, 0);  // the window was blocked

  EXPECT_FALSE(table.TimerBong.Enabled());
  EXPECT_EQ(c.Winsock1.State(), Winsock::sckClosed);
  EXPECT_EQ(c.game.g_bGameOverPending, -1);
  EXPECT_EQ(c.net.g_iSendReadPos + c.net.g_iSendWritePos + c.net.g_iRecvReadPos + c.net.g_iRecvWritePos, 0);
  EXPECT_EQ(c.dispatch.g_iPlayersPresent, 0);
  EXPECT_EQ(c.game.custom[0].name, u"p");
  EXPECT_EQ(c.players.g_aPlayerInfo[0].nickname, u"nick");
  EXPECT_TRUE(table.OK(0).Visible());
  for (int seat = 1; seat <= 2; ++seat) {
    EXPECT_TRUE(c.game.custom[seat].name.empty());
    EXPECT_TRUE(c.players.g_aPlayerInfo[seat].nickname.empty());
    EXPECT_EQ(c.players.g_aPlayerInfo[seat].voiceNo, u"1");
    EXPECT_FALSE(table.OK(seat).Visible());
  }
  EXPECT_TRUE(c.dispatch.g_aPeerNames[0].empty());
  EXPECT_EQ(table.WindowState(), vbNormal);
  frmOtherExit& notice = c.forms.frmOtherExit();
  EXPECT_TRUE(notice.Visible());
  EXPECT_TRUE(notice.Topmost());
  EXPECT_FLOAT_EQ(notice.Left(), 1500 + (15000 - notice.Width()) / 2);
  EXPECT_FLOAT_EQ(notice.Top(), 600 + (11000 - notice.Height()) / 2);
  EXPECT_EQ(notice.Width(), 295 * 15);
  EXPECT_EQ(printed, std::vector<std::u16string>{u"玩家bob退出了游戏！游戏结束！"});
}

TEST(LeaveDialogTest, PictureRule) {
  struct Case {
    bool running, spectator, shuffling;
    int picture;  // 1, 2 or 3
  } cases[] = {
      {false, false, false, 1}, {true, false, false, 2}, {true, true, false, 1},
      {false, true, false, 1},  {true, false, true, 3},  {false, true, true, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.running << k.spectator << k.shuffling);
    Table t;
    Client& c = t.c;
    c.game.g_bGameRunning = k.running ? -1 : 0;
    c.launch.g_bSpectator = k.spectator ? -1 : 0;
    c.dispatch.g_bShuffling = k.shuffling ? -1 : 0;
    frmExit& dialog = c.forms.frmExit();
    PictureBox* boxes[] = {nullptr, &dialog.Pic1, &dialog.Pic2, &dialog.Pic3};
    EXPECT_EQ(dialog.GetPicture(), boxes[k.picture]->GetPicture());
    EXPECT_EQ(dialog.Alpha(), 200);
    EXPECT_EQ(dialog.pbCloseMe.Width(), 65);
    // Hidden and opened again by the exit button or Esc, after the state
    // changed: the rule runs again.
    ToggleLeaveDialog(c);
    EXPECT_TRUE(dialog.Visible());
    ToggleLeaveDialog(c);
    EXPECT_FALSE(dialog.Visible());
    c.dispatch.g_bShuffling = -1;
    ToggleLeaveDialog(c);
    EXPECT_EQ(dialog.GetPicture(), dialog.Pic3.GetPicture());
  }
  // Opaque on other systems.
  ClientOptions o;
  o.screen.majorVersion = 10;
  Client other{o};
  FillPictureTables(other);
  EXPECT_EQ(other.forms.frmExit().Alpha(), 255);
  EXPECT_EQ(other.forms.frmOtherExit().Alpha(), 255);
}

TEST(LeaveDialogTest, ConfirmAndCancel) {
  struct Case {
    bool connected, plugin, lobbyThere;
    int64_t tookMs;
    bool frame;
  } cases[] = {
      {true, true, true, 650, true},
      {true, false, true, 400, true},
      {false, true, true, 250, false},
      {false, false, true, 0, false},
      {true, false, false, 400, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.connected << k.plugin << k.lobbyThere);
    Table t;
    Client& c = t.c;
    if (k.connected) t.Connect();
    PropCallRecorder* plugin = k.plugin ? t.UsePlugin() : nullptr;
    if (!k.lobbyThere) t.dir->Remove(t.lobby);
    c.game.custom[1].name = u"bob";
    c.game.g_bTableCleared = -1;
    c.sched.g_bReconnectAllowed = -1;
    frmExit& dialog = c.forms.frmExit();
    dialog.Show();
    const int64_t start = t.NowMs();
    bool ended = false;
    try {
      ASSERT_TRUE(t.ui.Click(dialog.pbCloseMe));
    } catch (const ProcessEnded&) {
      ended = true;
    }
    EXPECT_EQ(ended, !k.lobbyThere);
    EXPECT_NEAR(static_cast<double>(t.NowMs() - start), static_cast<double>(k.tookMs), 15.0);
    if (plugin) {
      ASSERT_EQ(plugin->calls.size(), 1u);
      EXPECT_EQ(plugin->calls[0].first, "UpdataMyProp(false)");
      EXPECT_EQ(plugin->calls[0].second, start);
    }
    std::vector<uint8_t> got = t.PeerBytes();
    EXPECT_EQ(got.size(), k.frame ? static_cast<size_t>(kFrameSize) : 0u);
    if (k.frame) {
      EXPECT_EQ(got[3], 16);
    }
    // The teardown ran in any case.
    EXPECT_EQ(c.Winsock1.State(), Winsock::sckClosed);
    EXPECT_TRUE(c.game.custom[1].name.empty());
    EXPECT_EQ(c.game.g_bTableCleared, 0);
    EXPECT_EQ(c.forms.MainForm().WindowState(), vbMinimized);
    if (k.lobbyThere) {
      EXPECT_EQ(c.core.g_bLeaving, -1);
      EXPECT_EQ(t.LobbyCommands(), std::vector<int64_t>{SC_RESTORE});
      c.loop.RunFor(10);
      EXPECT_FALSE(c.forms.IsLoaded(u"frmExit"));
    }
  }
  Table t;
  frmExit& dialog = t.c.forms.frmExit();
  dialog.Show();
  ASSERT_TRUE(t.ui.Click(dialog.pbCancel));
  t.c.loop.RunFor(10);
  EXPECT_FALSE(t.c.forms.IsLoaded(u"frmExit"));
  EXPECT_EQ(t.c.forms.MainForm().WindowState(), vbNormal);
  EXPECT_TRUE(t.LobbyCommands().empty());
}

TEST(OtherExitNoticeTest, BackToTheLobbyAndLookAtTheTable) {
  {  // back to the lobby: disconnected, the notice gone, the lobby up
    Table t;
    Client& c = t.c;
    c.game.custom[0].name = u"me";
    frmOtherExit& notice = t.c.forms.frmOtherExit();
    EXPECT_EQ(notice.Alpha(), 200);
    notice.Show();
    ASSERT_TRUE(t.ui.Click(notice.imgOK));
    c.loop.RunFor(10);
    EXPECT_FALSE(c.forms.IsLoaded(u"frmOtherExit"));
    EXPECT_TRUE(c.game.custom[0].name.empty());
    EXPECT_EQ(c.forms.MainForm().WindowState(), vbMinimized);
    EXPECT_EQ(t.LobbyCommands(), std::vector<int64_t>{SC_RESTORE});
  }
  {  // the lobby gone: the process ends after the teardown
    Table t;
    t.dir->Remove(t.lobby);
    frmOtherExit& notice = t.c.forms.frmOtherExit();
    notice.Show();
    EXPECT_THROW(t.ui.Click(notice.imgOK), ProcessEnded);
    EXPECT_EQ(t.c.forms.MainForm().WindowState(), vbMinimized);
  }
  {  // look at the table: refused during a game, then the closed table stays
    Table t;
    Client& c = t.c;
    c.forms.MainForm().SetWindowState(vbMinimized);
    frmOtherExit& notice = c.forms.frmOtherExit();
    notice.Show();
    c.game.g_bGameRunning = -1;
    ASSERT_TRUE(t.ui.Click(notice.imgCancel));
    c.loop.RunFor(10);
    EXPECT_TRUE(c.forms.IsLoaded(u"frmOtherExit"));
    EXPECT_EQ(c.game.g_bGameOverPending, 0);
    c.game.g_bGameRunning = 0;
    ASSERT_TRUE(t.ui.Click(notice.imgCancel));
    c.loop.RunFor(10);
    EXPECT_FALSE(c.forms.IsLoaded(u"frmOtherExit"));
    EXPECT_EQ(c.game.g_bGameOverPending, -1);
    EXPECT_EQ(c.forms.MainForm().WindowState(), vbNormal);
    // The table restored puts the lobby down again, as any showing does.
    EXPECT_EQ(t.LobbyCommands(), std::vector<int64_t>{SC_MINIMIZE});
  }
}

}  // namespace
}  // namespace qv
