#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/client.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "core/transport.h"
#include "support/frame_recorder.h"
#include "support/loopback.h"
#include "support/print.h"
#include "support/ui_driver.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"

namespace qv {
namespace {

using test::FrameRecorder;

// A table that was logged in directly to a peer on loopback; the real clock.
struct BrokenLink : ::testing::Test {
  static ClientOptions Real() {
    ClientOptions o;
    o.virtualClock = false;
    return o;
  }
  Client c{Real()};
  test::LoopbackPeer peer;
  FakeWindowDirectory* dir = static_cast<FakeWindowDirectory*>(c.windows.get());
  HWND lobby = dir->Add(u"Dravik山庄");
  FrameRecorder* plugin = nullptr;

  void SetUp() override {
    FillPictureTables(c);
    LayoutSeatArea(c);
    LayoutPlayArea(c);
    c.lobby.g_sLobbyTitle = u"Dravik山庄";
    c.launch.ProxyType = PROXY_DIRECT;
    c.login.g_aLoginFrame = NewFrame(MSG_LOGIN);
    c.login.g_aLoginFrame[14] = 1;
    c.Winsock1.RemoteHost = u"127.0.0.1";
    c.Winsock1.RemotePort = peer.Port();
    auto p = std::make_unique<FrameRecorder>();
    plugin = p.get();
    c.props.g_oPropDll = std::move(p);
    c.props.Prop_GameDllState = 1;
    c.forms.MainForm().TimerBong.SetEnabled(true);
  }
  void StoreArrived(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) {
      c.net.g_aRecvRing[c.net.g_iRecvWritePos] = b;
      c.net.g_iRecvWritePos = (c.net.g_iRecvWritePos + 1) % kRingSize;
    }
  }
  std::vector<Frame> PeerFrames(size_t count) {
    std::vector<uint8_t> bytes;
    c.loop.RunUntil(
        [&] {
          peer.TryAccept();
          if (peer.Connected()) {
            auto got = peer.ReadAvailable();
            bytes.insert(bytes.end(), got.begin(), got.end());
          }
          return bytes.size() >= count * kFrameSize;
        },
        c.loop.NowMicros() + 60'000'000);
    std::vector<Frame> out;
    for (size_t i = 0; i + kFrameSize <= bytes.size(); i += kFrameSize) {
      Frame f;
      std::copy_n(bytes.begin() + static_cast<long>(i), kFrameSize, f.begin());
      out.push_back(f);
    }
    return out;
  }
};

TEST_F(BrokenLink, APartialFrameIsCutAndQueuedFramesFollowTheRequest) {
  c.net.g_aEchoBytes = {0xAB, 0xCD};
  c.dispatch.g_iGameSerial = 0x12345680;
  // The ring waits with the broken link's last whole frame and a part of
  // the next; a frame was queued during the break.
  c.forms.MainForm().TimerBong.SetEnabled(false);
  Frame whole = NewFrame(99, 1);
  StoreArrived(std::vector<uint8_t>(whole.begin(), whole.end()));
  StoreArrived(std::vector<uint8_t>(100, 0x55));
  Frame ready = NewFrame(MSG_READY, 2);
  SendFrame(c, ready);

  c.forms.MainForm().Sysmsg(0).AddItem(u"请点击【继续】按钮继续游戏！");
  c.forms.MainForm().Sysmsg(1).AddItem(u"游戏将在15秒内开始");
  Reconnect(c, c.login.g_aLoginFrame);
  EXPECT_EQ(RingWaiting(c.net.g_iRecvWritePos, c.net.g_iRecvReadPos), kFrameSize);
  EXPECT_EQ(c.forms.MainForm().Sysmsg(0).Items(), std::vector<std::u16string>{u"正在重新连接服务器..."});
  EXPECT_TRUE(c.forms.MainForm().Sysmsg(1).Items().empty()) << "both ticker lines cleared";
  c.forms.MainForm().TimerBong.SetEnabled(true);

  auto frames = PeerFrames(2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0][kFrameMsgNo], MSG_RECONNECT);
  EXPECT_EQ(frames[0][14], 1);
  EXPECT_EQ(frames[0][260], 0xAB);
  EXPECT_EQ(frames[0][261], 0xCD);
  EXPECT_EQ(FrameU32LE(frames[0], 268), 0x12345680u);
  EXPECT_EQ(frames[1][kFrameMsgNo], MSG_READY);

  Frame next = NewFrame(98, 4);
  next[100] = 7;
  peer.Send(std::vector<uint8_t>(next.begin(), next.end()));
  c.loop.RunUntil([&] { return plugin->got.size() >= 2; }, c.loop.NowMicros() + 10'000'000);
  ASSERT_EQ(plugin->got.size(), 2u);
  EXPECT_EQ(plugin->got[0], whole);
  EXPECT_EQ(plugin->got[1], next);
}

TEST_F(BrokenLink, ReconnectNowAndCancelDisconnectedOrConnected) {
  test::UiDriver ui{c.desktop};
  {  // reconnect now: no countdown, the attempts start
    frmReconnect& w = c.forms.frmReconnect();
    EXPECT_TRUE(w.TimerReconnect.Enabled());
    w.Show();
    ASSERT_TRUE(ui.Click(w.pbReconnect));
    EXPECT_FALSE(w.TimerReconnect.Enabled());
    EXPECT_TRUE(w.TimerCount.Enabled());
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.lbTime.Caption(), u"0 秒后自动重连");
    w.Unload();
  }
  {  // cancel while disconnected: back to the lobby, disconnected
    frmReconnect& w = c.forms.frmReconnect();
    c.game.custom[1].name = u"bob";
    c.game.g_bTableCleared = -1;
    w.Show();
    ASSERT_TRUE(ui.Click(w.pbCancel));
    c.loop.RunFor(20);
    EXPECT_FALSE(c.forms.IsLoaded(u"frmReconnect"));
    EXPECT_EQ(c.game.g_bTableCleared, 0) << "the next ready press clears the table";
    EXPECT_EQ(c.forms.MainForm().WindowState(), vbMinimized);
    EXPECT_FALSE(c.forms.MainForm().TimerBong.Enabled());
    EXPECT_TRUE(c.game.custom[1].name.empty());
    ASSERT_FALSE(dir->Get(lobby)->received.empty());
    EXPECT_EQ(dir->Get(lobby)->received.back().wParam, SC_RESTORE);
  }
  {  // cancel while connected: the window goes, nothing else
    c.forms.MainForm().SetWindowState(vbNormal);
    dir->Get(lobby)->received.clear();
    c.Winsock1.Connect();
    ASSERT_TRUE(c.loop.RunUntil([&] { peer.TryAccept(); return c.Winsock1.State() == 7; },
                                c.loop.NowMicros() + 60'000'000));
    c.game.custom[1].name = u"bob";
    frmReconnect& w = c.forms.frmReconnect();
    w.Show();
    ASSERT_TRUE(ui.Click(w.pbCancel));
    c.loop.RunFor(20);
    EXPECT_FALSE(c.forms.IsLoaded(u"frmReconnect"));
    EXPECT_EQ(c.forms.MainForm().WindowState(), vbNormal);
    EXPECT_EQ(c.game.custom[1].name, u"bob");
    EXPECT_EQ(c.Winsock1.State(), Winsock::sckConnected);
    EXPECT_TRUE(dir->Get(lobby)->received.empty());
  }
}

}  // namespace
}  // namespace qv
