#include "core/socks5.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/client.h"
#include "core/main_form.h"
#include "core/table_window_proc.h"
#include "platform/text/gbk.h"
#include "support/frame_recorder.h"
#include "support/loopback.h"
#include "support/name_server.h"
#include "support/print.h"
#include "support/socks5_peer.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;
using Answer = test::ScriptedSocks5Peer::Answer;

using test::FrameRecorder;

// A client set to reach 192.0.2.10:6000 through a proxy on loopback, as
// user "user" with the password "secret".
struct ProxyRun {
  Client c;
  FakeWindowDirectory* dir = static_cast<FakeWindowDirectory*>(c.windows.get());
  HWND lobby = 0;
  FrameRecorder* plugin = nullptr;

  explicit ProxyRun(int proxyPort = 0) {
    c.loop.SetRealPollMicros(1000);
    FillPictureTables(c);
    LayoutSeatArea(c);
    lobby = dir->Add(u"Dravik山庄");
    c.lobby.g_sLobbyTitle = u"Dravik山庄";
    LaunchState& l = c.launch;
    l.ProxyType = PROXY_SOCKS5;
    l.g_sProxyHost = u"127.0.0.1";
    l.g_iProxyPort = proxyPort;
    l.g_sProxyUser = u"user";
    l.g_iProxyUserLen = 4;
    l.g_sProxyPassword = u"secret";
    l.g_iProxyPasswordLen = 6;
    l.g_sServerHost = u"192.0.2.10";
    l.g_iServerPort = 6000;
    c.login.g_aLoginFrame = NewFrame(MSG_LOGIN);
    c.login.g_aLoginFrame[14] = 1;
    c.login.g_aLoginFrame[16] = 'a';
    auto p = std::make_unique<FrameRecorder>();
    plugin = p.get();
    c.props.g_oPropDll = std::move(p);
    c.props.Prop_GameDllState = 1;
  }
  std::vector<uint32_t> LobbyMessages() {
    std::vector<uint32_t> out;
    for (const auto& m : dir->Get(lobby)->received)
      if (m.msg != WM_SYSCOMMAND) out.push_back(m.msg);
    return out;
  }
  std::vector<std::u16string> Boxes() {
    std::vector<std::u16string> out;
    for (const auto& b : c.msgbox.Shown()) {
      EXPECT_EQ(b.title, u"Quonvale");
      EXPECT_EQ(b.style, vbOKOnly);
      out.push_back(b.text);
    }
    return out;
  }
};

const Bytes kGreeting{5, 2, 0, 2};
const Bytes kAuth{1, 4, 'u', 's', 'e', 'r', 6, 's', 'e', 'c', 'r', 'e', 't'};
const Bytes kConnect{5, 1, 0, 1, 0xC0, 0x00, 0x02, 0x0A, 0x17, 0x70};
const Bytes kReply{5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90};

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Frame99() {
  Frame f = NewFrame(99, 2);
  for (int i = 16; i < 272; ++i) f[i] = static_cast<uint8_t>(i);
  return Bytes(f.begin(), f.end());
}

struct Outcome {
  std::vector<Bytes> requests;
  std::vector<std::u16string> boxes;
  bool linkUp = false;
  int framesDispatched = 0;
};

// Runs one handshake with the answers as the peer sends them, as the user
// and password given (ProxyRun's when empty).
Outcome RunHandshake(const std::vector<Answer>& answers, const std::u16string& user = u"",
                     const std::u16string& password = u"") {
  ProxyRun run;
  if (!user.empty()) run.c.launch.g_sProxyUser = user;
  if (!password.empty()) run.c.launch.g_sProxyPassword = password;
  run.c.launch.g_iProxyUserLen = static_cast<uint8_t>(run.c.launch.g_sProxyUser.size());
  run.c.launch.g_iProxyPasswordLen = static_cast<uint8_t>(run.c.launch.g_sProxyPassword.size());
  test::ScriptedSocks5Peer peer{run.c.loop};
  peer.answers = answers;
  run.c.launch.g_iProxyPort = peer.Port();
  Client& c = run.c;
  ConnectToSock5Server(c, c.Winsock1);
  EXPECT_TRUE(c.sched.g_aTaskEnabled[TASK_WATCHDOG]);
  EXPECT_EQ(c.login.g_bSocketConnected, -1);
  c.loop.RunUntil([&] { return !c.msgbox.Shown().empty() || (peer.Drained() && peer.afterHandshake.size() >= kFrameSize); },
                  c.loop.NowMicros() + 60'000'000);
  c.loop.RunFor(300);
  Outcome o;
  o.requests = peer.requests;
  o.boxes = run.Boxes();
  o.framesDispatched = static_cast<int>(run.plugin->got.size());
  for (const Frame& f : run.plugin->got) EXPECT_EQ(Bytes(f.begin(), f.end()), Frame99());
  const bool up = c.net.g_bDirectReceive != 0;
  o.linkUp = up;
  if (up) {
    // In order: the stream, the lobby, the ticker, the login
    // frame on the wire, the main tick.
    EXPECT_EQ(run.LobbyMessages(), std::vector<uint32_t>{HALLMSG_CONNECTED});
    EXPECT_EQ(c.forms.MainForm().Sysmsg(0).Items(), std::vector<std::u16string>{u"连接代理服务器成功！"});
    EXPECT_EQ(peer.afterHandshake, Bytes(c.login.g_aLoginFrame.begin(), c.login.g_aLoginFrame.end()));
    EXPECT_TRUE(c.forms.MainForm().TimerBong.Enabled());
    EXPECT_EQ(c.Winsock1.State(), Winsock::sckConnected);
  } else {
    EXPECT_EQ(c.Winsock1.State(), Winsock::sckClosed);
    EXPECT_FALSE(c.forms.MainForm().TimerBong.Enabled());
    EXPECT_TRUE(peer.afterHandshake.empty());
    EXPECT_TRUE(run.LobbyMessages().empty());
  }
  return o;
}

// The answers whole, each one cut in two at every byte, and every answer
// one byte at a time; with `hangUp` the proxy closes the connection after
// the last answer.
std::vector<std::pair<std::string, std::vector<Answer>>> Variants(const std::vector<Bytes>& answers,
                                                                  bool hangUp = false) {
  std::vector<std::pair<std::string, std::vector<Answer>>> out;
  std::vector<Answer> whole;
  for (const Bytes& a : answers) whole.push_back({{a}, false});
  if (hangUp) whole.back().closeAfter = true;
  out.push_back({"whole", whole});
  for (size_t i = 0; i < answers.size(); ++i) {
    for (size_t k = 1; k < answers[i].size(); ++k) {
      std::vector<Answer> cut = whole;
      cut[i].segments = {Bytes(answers[i].begin(), answers[i].begin() + static_cast<long>(k)),
                         Bytes(answers[i].begin() + static_cast<long>(k), answers[i].end())};
      out.push_back({"answer " + std::to_string(i) + " cut at " + std::to_string(k), cut});
    }
  }
  std::vector<Answer> bytewise;
  for (const Bytes& a : answers) {
    Answer one;
    for (uint8_t b : a) one.segments.push_back({b});
    bytewise.push_back(one);
  }
  if (hangUp) bytewise.back().closeAfter = true;
  out.push_back({"byte by byte", bytewise});
  return out;
}

TEST(Socks5Test, EachAnswerWholeOrCutAtEveryByteHasTheSameOutcome) {
  Bytes longName = Cat({5, 0, 0, 3, 255}, Cat(Bytes(255, 'n'), {0x17, 0x70}));
  Bytes ipv6 = Cat({5, 0, 0, 4}, Cat(Bytes(16, 0xFE), {0x17, 0x70}));
  Bytes nameReply{5, 0, 0, 3, 10, 'p', 'r', 'o', 'x', 'y', '.', 't', 'e', 's', 't', 0x1F, 0x90};
  const std::u16string longest(255, u'u'), tooLong(256, u'u');
  Bytes longestAuth = Cat(Cat({1, 255}, Bytes(255, 'u')), {6, 's', 'e', 'c', 'r', 'e', 't'});
  struct Case {
    const char* name;
    std::vector<Bytes> answers;
    std::vector<Bytes> requests;
    std::u16string box;  // "" when the link comes up
    int frames;          // dispatched from behind the reply
    bool hangUp = false;  // the proxy closes after its last answer
    std::u16string user = u"", password = u"";  // ProxyRun's when empty
  } cases[] = {
      {"no authentication", {{5, 0}, kReply}, {kGreeting, kConnect}, u"", 0},
      {"user and password", {{5, 2}, {1, 0}, kReply}, {kGreeting, kAuth, kConnect}, u"", 0},
      {"no acceptable method", {{5, 0xFF}}, {kGreeting}, u"请求代理失败！", 0},
      {"version 4 to the greeting", {{4, 0}}, {kGreeting}, u"请求代理失败！", 0},
      {"password refused", {{5, 2}, {1, 1}}, {kGreeting, kAuth}, u"代理服务器用户验证失败！", 0},
      {"version 4 to the password", {{5, 2}, {4, 0}}, {kGreeting, kAuth}, u"代理服务器用户验证失败！", 0},
      {"connect refused", {{5, 0}, {5, 1, 0, 1, 0, 0, 0, 0, 0, 0}}, {kGreeting, kConnect}, u"通过代理连接主站失败！", 0},
      {"version 4 to the connect", {{5, 0}, {4, 0, 0, 1, 0, 0, 0, 0, 0, 0}}, {kGreeting, kConnect},
       u"通过代理连接主站失败！", 0},
      {"unknown address type", {{5, 0}, {5, 0, 0, 7, 1, 2, 3, 4, 5, 6}}, {kGreeting, kConnect},
       u"通过代理连接主站失败！", 0},
      {"a 255-byte name", {{5, 0}, longName}, {kGreeting, kConnect}, u"", 0},
      {"an IPv6 address", {{5, 0}, ipv6}, {kGreeting, kConnect}, u"", 0},
      {"a frame behind the reply", {{5, 0}, Cat(kReply, Frame99())}, {kGreeting, kConnect}, u"", 1},
      // The bound name's length byte says where the frame stream starts.
      {"a frame behind a name reply", {{5, 0}, Cat(nameReply, Frame99())}, {kGreeting, kConnect}, u"", 1},
      // A proxy that hangs up refuses at the step it was at.
      {"hang-up at the greeting", {{}}, {kGreeting}, u"请求代理失败！", 0, true},
      {"hang-up inside the method answer", {{5}}, {kGreeting}, u"请求代理失败！", 0, true},
      {"hang-up at the password", {{5, 2}, {}}, {kGreeting, kAuth}, u"代理服务器用户验证失败！", 0, true},
      {"hang-up inside the connect reply", {{5, 0}, {5, 0, 0}}, {kGreeting, kConnect}, u"通过代理连接主站失败！", 0,
       true},
      // Lengths go in one byte each: 255 characters at most.
      {"a user name of 255 characters", {{5, 2}, {1, 0}, kReply}, {kGreeting, longestAuth, kConnect}, u"", 0, false,
       longest},
      {"a user name of 256 characters", {{5, 2}}, {kGreeting}, u"代理服务器用户验证失败！", 0, false, tooLong},
      {"a password of 256 characters", {{5, 2}}, {kGreeting}, u"代理服务器用户验证失败！", 0, false, u"", tooLong},
  };
  for (const auto& k : cases) {
    for (const auto& [how, answers] : Variants(k.answers, k.hangUp)) {
      SCOPED_TRACE(std::string(k.name) + ", " + how);
      Outcome o = RunHandshake(answers, k.user, k.password);
      EXPECT_EQ(o.requests, k.requests);
      EXPECT_EQ(o.boxes, k.box.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{k.box});
      EXPECT_EQ(o.linkUp, k.box.empty());
      EXPECT_EQ(o.framesDispatched, k.frames);
      if (HasFailure()) return;
    }
  }
}

TEST(Socks5Test, RequestBytes) {
  struct Case {
    std::u16string user, password;
    std::u16string host;
    int32_t port;
    Bytes auth, connect;
  } cases[] = {
      {u"user", u"secret", u"192.0.2.10", 6000, kAuth, kConnect},
      {u"ab", u"", u"10.0.0.255", 65535, {1, 2, 'a', 'b', 0}, {5, 1, 0, 1, 10, 0, 0, 255, 0xFF, 0xFF}},
      // A character without a single-byte code goes as 0; parts that are
      // missing or no number from 0 to 255 as 0.
      {u"a中", u"p€", u"1.2.3", 1, {1, 2, 'a', 0, 2, 'p', 0x80}, {5, 1, 0, 1, 1, 2, 3, 0, 0, 1}},
      {u"", u"x", u"300.1..4", 256, {1, 0, 1, 'x'}, {5, 1, 0, 1, 0, 1, 0, 4, 1, 0}},
      {u"", u"", u"1.2.3.4.5", 80, {1, 0, 0}, {5, 1, 0, 1, 1, 2, 3, 4, 0, 80}},
      // No request for a name or password whose length does not fit a byte.
      {std::u16string(256, u'u'), u"x", u"1.2.3.4", 80, {}, {5, 1, 0, 1, 1, 2, 3, 4, 0, 80}},
      {u"u", std::u16string(300, u'p'), u"1.2.3.4", 80, {}, {5, 1, 0, 1, 1, 2, 3, 4, 0, 80}},
  };
  for (const auto& k : cases) {
    Client c;
    c.launch.g_sProxyUser = k.user;
    c.launch.g_iProxyUserLen = static_cast<uint8_t>(k.user.size());
    c.launch.g_sProxyPassword = k.password;
    c.launch.g_iProxyPasswordLen = static_cast<uint8_t>(k.password.size());
    c.launch.g_sServerHost = k.host;
    c.launch.g_iServerPort = k.port;
    EXPECT_EQ(Sock5AuthRequest(c), k.auth) << TextToUtf8(k.user);
    EXPECT_EQ(Sock5ConnectRequest(c), k.connect) << TextToUtf8(k.host);
  }
  EXPECT_EQ(Sock5Greeting(), kGreeting);
}

// A listener whose backlog is full: a connection to it hangs.
struct FullListener {
  int fd = -1;
  int port = 0;
  std::vector<int> fillers;
  FullListener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    for (int i = 0; i < 4; ++i) {
      int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers.push_back(s);
    }
    ::usleep(20000);
  }
  ~FullListener() {
    for (int s : fillers) ::close(s);
    ::close(fd);
  }
};

TEST(Socks5Test, NoProxyConnectionOrNoAnswerEndsInTenSeconds) {
  enum Kind { Silent, Refused, Hanging };
  for (Kind kind : {Silent, Refused, Hanging}) {
    SCOPED_TRACE(kind);
    ProxyRun run;
    Client& c = run.c;
    std::unique_ptr<test::ScriptedSocks5Peer> peer;
    std::unique_ptr<FullListener> full;
    if (kind == Silent) {
      peer = std::make_unique<test::ScriptedSocks5Peer>(c.loop);
      c.launch.g_iProxyPort = peer->Port();
    } else if (kind == Refused) {
      test::LoopbackPeer gone;
      c.launch.g_iProxyPort = gone.Port();
    } else {
      full = std::make_unique<FullListener>();
      c.launch.g_iProxyPort = full->port;
    }
    const int64_t start = c.loop.NowMicros();
    ConnectToSock5Server(c, c.Winsock1);
    c.loop.RunUntil([&] { return !c.msgbox.Shown().empty(); }, c.loop.NowMicros() + 60'000'000);
    EXPECT_EQ(run.Boxes(), std::vector<std::u16string>{u"请求代理失败！"});
    EXPECT_EQ(c.Winsock1.State(), Winsock::sckClosed);
    const int64_t took = (c.loop.NowMicros() - start) / 1000;
    if (kind == Refused) {
      EXPECT_LT(took, 1000);
    } else {
      EXPECT_GE(took, 10000);
      EXPECT_LT(took, 10100);
    }
    // Only a connection that was made is greeted and watched.
    EXPECT_EQ(c.sched.g_aTaskEnabled[TASK_WATCHDOG] != 0, kind == Silent);
    if (peer) {
      EXPECT_EQ(peer->requests, std::vector<Bytes>{kGreeting});
    }
    EXPECT_FALSE(c.forms.MainForm().TimerBong.Enabled());
    c.loop.RunFor(20'000);
    EXPECT_EQ(c.msgbox.Shown().size(), 1u);
  }
}

TEST(Socks5Test, ALobbyConnectRequestInsideTheWaitGivesOneGreeting) {
  ProxyRun run;
  Client& c = run.c;
  FullListener full;  // the first connection hangs
  test::ScriptedSocks5Peer peer{c.loop};
  peer.answers = {{{{5, 0}}}, {{kReply}}};
  c.launch.g_iProxyPort = full.port;
  bool asked = false;
  Timer lobbyAsks{c.loop, 500, true};
  lobbyAsks.onTimer = [&] {
    lobbyAsks.SetEnabled(false);
    asked = true;
    c.launch.g_iProxyPort = peer.Port();
    TableWindowProc(c, c.forms.MainForm().hWnd(), HALLMSG_CONNECT, 0, 0);
  };
  ConnectToSock5Server(c, c.Winsock1);
  EXPECT_TRUE(asked);
  c.loop.RunUntil([&] { return peer.afterHandshake.size() >= kFrameSize; }, c.loop.NowMicros() + 60'000'000);
  c.loop.RunFor(15'000);
  EXPECT_EQ(peer.connections, 1);
  EXPECT_EQ(peer.requests, (std::vector<Bytes>{kGreeting, kConnect}));
  EXPECT_TRUE(run.Boxes().empty());
  EXPECT_EQ(c.net.g_bDirectReceive, -1);
  EXPECT_EQ(c.Winsock1.State(), Winsock::sckConnected);
}

TEST(Socks5Test, ANamedServerGoesOutAsItsFirstIpv4Address) {
  struct Case {
    std::u16string host;
    Bytes address;  // in the CONNECT request
    bool refused;   // the proxy cannot reach 0.0.0.0
  } cases[] = {
      {u"game.test", {198, 51, 100, 7}, false},
      {u"localhost", {127, 0, 0, 1}, false},
      {u"v6only.test", {0, 0, 0, 0}, true},
      {u"nosuch.test", {0, 0, 0, 0}, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(TextToUtf8(k.host));
    ProxyRun run;
    Client& c = run.c;
    test::StandInNameServer dns{c.loop};
    dns.Add("game.test", {"2001:db8::7", "198.51.100.7", "198.51.100.8"});
    dns.Add("v6only.test", {"2001:db8::1"});
    ASSERT_TRUE(c.resolver.UseNameServers(dns.Address()));
    test::ScriptedSocks5Peer peer{c.loop};
    Bytes refusal{5, 4, 0, 1, 0, 0, 0, 0, 0, 0};
    peer.answers = {{{{5, 0}}}, {{k.refused ? refusal : kReply}}};
    c.launch.g_iProxyPort = peer.Port();
    c.launch.g_sServerHost = k.host;
    ConnectToSock5Server(c, c.Winsock1);
    c.loop.RunUntil([&] { return !c.msgbox.Shown().empty() || peer.afterHandshake.size() >= kFrameSize; },
                    c.loop.NowMicros() + 60'000'000);
    ASSERT_EQ(peer.requests.size(), 2u);
    EXPECT_EQ(peer.requests[1], Cat(Cat({5, 1, 0, 1}, k.address), {0x17, 0x70}));
    EXPECT_EQ(run.Boxes(), k.refused ? std::vector<std::u16string>{u"通过代理连接主站失败！"}
                                     : std::vector<std::u16string>{});
    EXPECT_EQ(c.net.g_bDirectReceive != 0, !k.refused);
  }
}

TEST(Socks5Test, ALookupAnsweredAfterItsConnectionWentSendsNothing) {
  ProxyRun run;
  Client& c = run.c;
  test::StandInNameServer dns{c.loop};
  dns.Add("late.test", {"198.51.100.9"}, test::StandInNameServer::Mode::Hold);
  ASSERT_TRUE(c.resolver.UseNameServers(dns.Address()));
  test::ScriptedSocks5Peer peer{c.loop};
  peer.answers = {{{{5, 0}}}};
  c.launch.g_iProxyPort = peer.Port();
  c.launch.g_sServerHost = u"late.test";
  ConnectToSock5Server(c, c.Winsock1);
  c.loop.RunUntil([&] { return c.net.g_iSock5Step == 6; }, c.loop.NowMicros() + 10'000'000);
  ASSERT_EQ(c.net.g_iSock5Step, 6);
  c.Winsock1.Close();  // the lobby or the watchdog ends this connection
  dns.Release();
  c.loop.RunFor(12'000);
  EXPECT_EQ(peer.requests, std::vector<Bytes>{kGreeting});
  EXPECT_TRUE(run.Boxes().empty());  // the closed connection's answer has no time limit left
}

}  // namespace
}  // namespace qv
