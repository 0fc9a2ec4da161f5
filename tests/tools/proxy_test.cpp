// The login through a real SOCKS5 proxy (microsocks): the client started from
// a lobby line in this process, the stand-in server on the same loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/client.h"
#include "core/main_form.h"
#include "platform/loop/timer.h"
#include "platform/text/gbk.h"
#include "support/microsocks.h"
#include "support/served_client.h"

namespace qv::tools {
namespace {

// The real clock, no server log; the client started by the test.
struct ProxyLogin : test::ServedClient {
  ProxyLogin()
      : ServedClient({.realClock = true,
                      .script = ParseScript("ignore KEEP_ALIVE\nexpect LOGIN within=20000\nsend LOGIN b15=1\nhold\n"),
                      .launchNow = false,
                      .log = false}) {}
  // Starts the client through the proxy at `proxyPort` to the game port.
  void Start(int proxyPort, const std::string& user, const std::string& password) {
    Launch({.proxyPort = proxyPort, .proxyUser = user, .proxyPassword = password});
    c->loop.RunUntil([&] { return !server->Received().empty() || !c->msgbox.Shown().empty(); },
                     c->loop.NowMicros() + 30'000'000);
    c->loop.RunFor(300);
  }
  std::vector<uint32_t> LobbyMessages() {
    std::vector<uint32_t> out;
    for (const auto& m : dir->Get(lobby)->received)
      if (m.msg != WM_SYSCOMMAND) out.push_back(m.msg);
    return out;
  }
  std::vector<std::u16string> Boxes() {
    std::vector<std::u16string> out;
    for (const auto& b : c->msgbox.Shown()) out.push_back(b.text);
    return out;
  }
};

TEST(ProxyLoginTest, ThroughMicrosocks) {
  struct Case {
    const char* name;
    bool proxyWantsPassword;
    std::string password;  // the client's
    bool gamePortOpen;
    std::u16string box;    // "" for a login
  } cases[] = {
      {"user and password", true, "secret", true, u""},
      // A proxy without credentials never asks for them: the wrong password
      // is never sent.
      {"no authentication", false, "wrong", true, u""},
      {"wrong password", true, "wrong", true, u"代理服务器用户验证失败！"},
      {"closed game port", true, "secret", false, u"通过代理连接主站失败！"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    test::Microsocks proxy = k.proxyWantsPassword ? test::Microsocks("user", "secret") : test::Microsocks();
    ASSERT_TRUE(proxy.Ready());
    ProxyLogin run;
    if (!k.gamePortOpen) run.port = test::Microsocks::FreePort();  // where nothing listens
    run.Start(proxy.Port(), "user", k.password);
    if (k.box.empty()) {
      ASSERT_EQ(run.server->Received().size(), 1u) << run.server->Failure();
      // The login frame byte for byte, bytes 8-11 as built (0).
      EXPECT_EQ(run.server->Received()[0], run.c->login.g_aLoginFrame);
      EXPECT_EQ(FrameU32BE(run.server->Received()[0], 8), 0u);
      // Once as the login goes out, once more as the server accepts it.
      EXPECT_EQ(run.LobbyMessages(), (std::vector<uint32_t>{HALLMSG_CONNECTED, HALLMSG_CONNECTED}));
      EXPECT_TRUE(run.Boxes().empty());
      EXPECT_EQ(run.c->forms.MainForm().Sysmsg(0).Items(), std::vector<std::u16string>{u"连接代理服务器成功！"});
    } else {
      EXPECT_TRUE(run.server->Received().empty());
      EXPECT_EQ(run.Boxes(), std::vector<std::u16string>{k.box});
      EXPECT_EQ(run.c->Winsock1.State(), Winsock::sckClosed);
      EXPECT_TRUE(run.LobbyMessages().empty());
    }
  }
}


// The box runs its loop nested until the player answers it; the proxy hangs
// up meanwhile. The refusal is told once, and the socket closes after the
// answer.
TEST(ProxyLoginTest, ARefusedPasswordIsToldOnceWhileTheProxyHangsUpUnderTheBox) {
  test::Microsocks proxy("user", "secret");
  ASSERT_TRUE(proxy.Ready());
  ProxyLogin run;
  Client& c = *run.c;
  c.msgbox.ShowOn(&c.desktop);
  // The player reads for a second, then presses OK on every box on the
  // desktop.
  int looks = 0, answered = 0;
  bool openWhileShown = false;
  Timer player(c.loop, 100);
  player.onTimer = [&] {
    for (Window* w : c.desktop.Windows()) {
      if (w->Name() != u"MsgBox" || ++looks < 10) continue;
      openWhileShown = openWhileShown || c.Winsock1.State() != Winsock::sckClosed;
      if (Control* ok = w->FindControl(u"button", 0)) {
        ++answered;
        c.desktop.Click(*ok);
        looks = 0;
      }
      return;
    }
  };
  run.Start(proxy.Port(), "user", "wrong");
  c.loop.RunUntil([&] { return answered > 0 && c.Winsock1.State() == Winsock::sckClosed; },
                  c.loop.NowMicros() + 10'000'000);
  c.loop.RunFor(1500);  // time for a second box, were there one
  player.SetEnabled(false);
  EXPECT_EQ(run.Boxes(), std::vector<std::u16string>{u"代理服务器用户验证失败！"});
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(c.Winsock1.State(), Winsock::sckClosed);
  EXPECT_TRUE(run.server->Received().empty());
}

}  // namespace
}  // namespace qv::tools
