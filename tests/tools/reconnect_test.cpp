// Reconnection as the game server sees it: the client started from a lobby
// line in this process on the virtual clock, the stand-in server on the same
// loop, going down and coming back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/client.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "core/transport.h"
#include "platform/text/gbk.h"
#include "support/served_client.h"
#include "support/socks5_peer.h"

namespace qv::tools {
namespace {

// The virtual clock, no server log; the client started by the test.
struct ReconnectRun : test::ServedClient {
  std::vector<std::u16string> notices;

  // What the watch saw, in seconds of the virtual clock since the start.
  double linkBroke = -1, reconnectSent = -1, windowLoaded = -1, windowUnloaded = -1, notice = -1;
  std::vector<double> attempts;
  std::vector<std::vector<std::u16string>> tickerAtAttempt;
  int64_t start = 0;
  bool wasConnected = false;

  explicit ReconnectRun(const std::string& script)
      : ServedClient({.realPollMicros = 200, .script = ParseScript(script), .launchNow = false, .log = false}) {
    c->core.onNoticeShown = [this](const std::u16string& text) { notices.push_back(text); };
  }
  // Starts the client, directly or through a proxy on loopback.
  void Start(int proxyPort = 0) {
    start = c->loop.NowMicros();
    Launch({.proxyPort = proxyPort});
  }
  double Now() const { return static_cast<double>(c->loop.NowMicros() - start) / 1e6; }
  void Observe() {
    const bool connected = c->Winsock1.State() == Winsock::sckConnected;
    if (connected && c->login.g_bSocketConnected && Count(MSG_LOGIN)) wasConnected = true;
    if (wasConnected && !connected && linkBroke < 0) linkBroke = Now();
    if (reconnectSent < 0 && Count(MSG_RECONNECT)) reconnectSent = Now();
    const bool loaded = c->forms.IsLoaded(u"frmReconnect");
    if (loaded && windowLoaded < 0) windowLoaded = Now();
    if (!loaded && windowLoaded >= 0 && windowUnloaded < 0) windowUnloaded = Now();
    if (static_cast<size_t>(c->core.ReconnectCount) > attempts.size() && loaded) {
      attempts.push_back(Now());
      tickerAtAttempt.push_back(c->forms.MainForm().Sysmsg(0).Items());
    }
    if (!notices.empty() && notice < 0) notice = Now();
  }
  // Runs until `done` or `seconds` more of the virtual clock.
  void RunUntil(const std::function<bool()>& done, double seconds) {
    c->loop.RunUntil(
        [&] {
          Observe();
          return done();
        },
        c->loop.NowMicros() + static_cast<int64_t>(seconds * 1e6));
  }
};

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

TEST(ReconnectTest, ServerBackAfterTenSecondsGetsTheReconnectRequestAtTwelve) {
  struct Case {
    uint32_t serial;
    std::array<uint8_t, 4> wire;
  } cases[] = {{0x12345680u, {0x80, 0x56, 0x34, 0x12}}, {511u, {0xFF, 0x01, 0x00, 0x00}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(Hex(k.serial));
    ReconnectRun run(
        "ignore KEEP_ALIVE\n"
        "expect LOGIN within=10000\n"
        "send LOGIN b15=1\n"
        "send DEAL u32le268=" + std::to_string(k.serial) + " b260=171 b261=205\n"
        "wait 2000\n"  // after the deal animation (six cycles, about 1.6 s)
        "close\n"
        "down\n"
        "wait 10000\n"
        "up\n"
        "expect RECONNECT b14=1 text16=\"alice\" b260=171 b261=205 u32le268=" + std::to_string(k.serial) +
        " within=60000\n"
        "send RECONNECT_REPLY b15=1\n"
        "hold\n");
    run.Start();
    run.RunUntil([&] { return run.windowUnloaded >= 0 && run.c->core.g_bReconnected; }, 60);
    ASSERT_GE(run.linkBroke, 0);
    EXPECT_FALSE(run.server->Failed()) << run.server->Failure();
    EXPECT_NEAR(run.reconnectSent - run.linkBroke, 12.2, 0.3);
    EXPECT_NEAR(run.windowUnloaded - run.linkBroke, 15.0, 0.3);
    EXPECT_EQ(run.attempts.size(), 4u);
    const Frame* sent = nullptr;
    for (const Frame& f : run.server->Received())
      if (f[kFrameMsgNo] == MSG_RECONNECT) sent = &f;
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ((std::array<uint8_t, 4>{(*sent)[268], (*sent)[269], (*sent)[270], (*sent)[271]}), k.wire);
    EXPECT_EQ((*sent)[260], 0xAB);
    EXPECT_EQ((*sent)[261], 0xCD);
    // The kept frame stays a reconnect request until the lobby's next
    // connect request.
    EXPECT_EQ(run.c->login.g_aLoginFrame[kFrameMsgNo], MSG_RECONNECT);
    EXPECT_TRUE(run.notices.empty());
  }
}

TEST(ReconnectTest, ServerNeverBackGivesUpAfterTwentyOneAttempts) {
  ReconnectRun run(
      "ignore KEEP_ALIVE\n"
      "expect LOGIN within=10000\n"
      "send LOGIN b15=1\n"
      "wait 300\n"
      "close\n"
      "down\n"
      "hold\n");
  run.Start();
  run.RunUntil([&] { return run.notice >= 0; }, 120);
  ASSERT_GE(run.linkBroke, 0);
  EXPECT_EQ(run.attempts.size(), 21u);
  for (size_t i = 0; i < run.attempts.size(); ++i) {
    EXPECT_NEAR(run.attempts[i] - run.linkBroke, 3.0 * static_cast<double>(i + 1), 0.2) << i;
    EXPECT_EQ(run.tickerAtAttempt[i], std::vector<std::u16string>{u"正在重新连接服务器..."}) << i;
  }
  EXPECT_NEAR(run.notice - run.linkBroke, 66.0, 0.3);
  EXPECT_EQ(run.notices, std::vector<std::u16string>{u"重连失败，请检查您的网络！"});
  frmOtherExit& notice = run.c->forms.frmOtherExit();
  EXPECT_TRUE(notice.Visible());
  EXPECT_TRUE(notice.Topmost());
  // Given up: loaded, hidden, both timers off; the game is over.
  ASSERT_TRUE(run.c->forms.IsLoaded(u"frmReconnect"));
  frmReconnect& w = run.c->forms.frmReconnect();
  EXPECT_FALSE(w.Visible());
  EXPECT_FALSE(w.TimerReconnect.Enabled());
  EXPECT_FALSE(w.TimerCount.Enabled());
  EXPECT_EQ(run.c->game.g_bGameRunning, 0);
  EXPECT_EQ(run.c->sched.g_bReconnectAllowed, -1);  // a give-up keeps it
  run.RunUntil([] { return false; }, 9);
  EXPECT_EQ(run.attempts.size(), 21u);
}

TEST(ReconnectTest, AfterAGiveUpANewLoginAndASecondBreakStartAFreshRound) {
  ReconnectRun run(
      "ignore KEEP_ALIVE\n"
      "expect LOGIN within=10000\n"
      "send LOGIN b15=1\n"
      "wait 300\n"
      "close\n"
      "down\n"
      "wait 70000\n"
      "up\n"
      "expect LOGIN within=60000\n"
      "send LOGIN b15=1\n"
      "wait 300\n"
      "close\n"
      "down\n"
      "hold\n");
  run.Start();
  run.RunUntil([&] { return run.notice >= 0; }, 120);
  ASSERT_EQ(run.attempts.size(), 21u);
  run.RunUntil([] { return false; }, 6);  // the server is back
  // The lobby connects the table again; the kept frame is a login again.
  run.c->desktop.SendMessageA(run.c->forms.MainForm().hWnd(), HALLMSG_CONNECT, 0, 0);
  EXPECT_EQ(run.c->login.g_aLoginFrame[kFrameMsgNo], MSG_LOGIN);
  run.RunUntil([&] { return run.Count(MSG_LOGIN) == 2; }, 10);
  ASSERT_EQ(run.Count(MSG_LOGIN), 2u);
  ASSERT_TRUE(run.c->forms.IsLoaded(u"frmReconnect"));
  const int32_t gaveUp = run.c->forms.Loaded(u"frmReconnect")->hWnd();
  // The second break: the window that gave up goes and a fresh one counts.
  auto freshWindow = [&] {
    Window* w = run.c->forms.Loaded(u"frmReconnect");
    return w && w->hWnd() != gaveUp;
  };
  run.RunUntil([&] { return freshWindow() && run.c->core.ReconnectCount >= 2; }, 10);
  ASSERT_TRUE(freshWindow());
  frmReconnect& fresh = run.c->forms.frmReconnect();
  EXPECT_TRUE(fresh.TimerCount.Enabled());
  EXPECT_EQ(run.c->core.ReconnectCount, 2);
  EXPECT_EQ(run.c->forms.MainForm().Sysmsg(0).Items(), std::vector<std::u16string>{u"正在重新连接服务器..."});
}

TEST(ReconnectTest, ThroughTheProxyTheWindowGoesBeforeAFailingHandshakeAndTheWatchdogStartsAgain) {
  ReconnectRun run(
      "ignore KEEP_ALIVE\n"
      "expect LOGIN within=10000\n"
      "send LOGIN b15=1\n"
      "wait 300\n"
      "close\n"
      "expect RECONNECT within=60000\n"
      "hold\n");
  test::ScriptedSocks5Peer proxy{run.c->loop};
  proxy.relayPort = run.port;
  const std::vector<uint8_t> reply{5, 0, 0, 1, 127, 0, 0, 1, 0, 80};
  using Answer = test::ScriptedSocks5Peer::Answer;
  proxy.answersByConnection = {
      {Answer{{{5, 0}}}, Answer{{reply}}},                             // the login
      {Answer{{{5, 0}}, false, 4000}, Answer{{{5, 1, 0, 1, 0, 0, 0, 0, 0, 0}}}},  // slow, then refused
  };
  proxy.answers = {Answer{{{5, 0}}}, Answer{{reply}}};  // every later connection
  run.Start(proxy.Port());
  run.RunUntil([&] { return run.Count(MSG_RECONNECT) > 0; }, 60);
  ASSERT_GE(run.linkBroke, 0);
  // The first attempt connects to the proxy at about 3 s: the window goes at
  // 6 s, while the proxy has not answered yet.
  EXPECT_NEAR(run.windowUnloaded - run.linkBroke, 6.0, 0.3);
  EXPECT_EQ(run.c->msgbox.Shown().size(), 1u);
  EXPECT_EQ(run.c->msgbox.Shown()[0].text, u"通过代理连接主站失败！");
  // The failed handshake closed the socket; the watchdog loaded a fresh
  // window whose first attempt, 3 s later, got through.
  EXPECT_EQ(proxy.connections, 3);
  EXPECT_NEAR(run.Now() - run.linkBroke, 7.1 + 3.1, 0.5);
  const Frame& last = run.server->Received().back();
  EXPECT_EQ(last[kFrameMsgNo], MSG_RECONNECT);
  EXPECT_EQ(FrameU32BE(last, 8), 0u);
  EXPECT_FALSE(run.server->Failed()) << run.server->Failure();
}

}  // namespace
}  // namespace qv::tools
