#include "platform/net/winsock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/timer.h"
#include "support/loopback.h"
#include "support/name_server.h"

namespace qv {
namespace {

using test::LoopbackPeer;
using test::StandInNameServer;

struct SocketTest : ::testing::Test {
  EventLoop loop{Clock::Real()};
  Winsock sock{loop};
  std::vector<uint8_t> received;
  std::vector<std::string> events;

  void SetUp() override {
    sock.onDataArrival = [this](int32_t total) {
      auto got = sock.GetData();
      EXPECT_EQ(static_cast<size_t>(total), got.size());
      received.insert(received.end(), got.begin(), got.end());
      events.push_back("data " + std::to_string(got.size()));
    };
    sock.onClose = [this] { events.push_back("close"); };
  }
  // Deadlines only keep a broken control from hanging the test.
  bool Pump(const std::function<bool()>& done) { return loop.RunUntil(done, loop.NowMicros() + 60'000'000); }
  void ConnectTo(LoopbackPeer& peer, const std::u16string& host = u"127.0.0.1") {
    sock.RemoteHost = host;
    sock.RemotePort = peer.Port();
    sock.Connect();
    EXPECT_EQ(sock.State(), Winsock::sckConnecting);  // returns at once
    ASSERT_TRUE(Pump([&] { peer.TryAccept(); return sock.State() == Winsock::sckConnected && peer.Connected(); }));
  }
};

TEST_F(SocketTest, ConnectsByAddressOrNameOverIPv4AndIPv6) {
  struct Case {
    bool ipv6;
    std::u16string host;
  } cases[] = {{false, u"127.0.0.1"}, {false, u"localhost"}, {true, u"::1"}};
  for (const auto& c : cases) {
    LoopbackPeer peer{c.ipv6};
    Winsock s{loop};
    s.RemoteHost = c.host;
    s.RemotePort = peer.Port();
    s.Connect();
    EXPECT_TRUE(Pump([&] { peer.TryAccept(); return s.State() == Winsock::sckConnected && peer.Connected(); }))
        << std::string(c.host.begin(), c.host.end());
  }
}

// Names are looked up through a stand-in name server while the loop runs.
struct NamedSocketTest : SocketTest {
  StandInNameServer dns{loop};
  Resolver resolver{loop};
  std::vector<int> errors;
  void SetUp() override {
    SocketTest::SetUp();
    ASSERT_TRUE(resolver.UseNameServers(dns.Address()));
    dns.Add("game.test", {"127.0.0.1"});
    dns.Add("late.test", {"127.0.0.1"}, StandInNameServer::Mode::Hold);
  }
  void Watch(Winsock& s) {
    s.onError = [this](int err) { errors.push_back(err); };
    s.onClose = [this] { events.push_back("close"); };
    s.onDataArrival = [this](int32_t) { events.push_back("data"); };
  }
};

TEST_F(NamedSocketTest, ConnectsToTheAddressItsNameLooksUpTo) {
  LoopbackPeer peer;
  Winsock s{loop, resolver};
  s.RemoteHost = u" game.test ";
  s.RemotePort = peer.Port();
  s.Connect();
  EXPECT_EQ(s.State(), Winsock::sckConnecting);
  EXPECT_TRUE(Pump([&] { peer.TryAccept(); return s.State() == Winsock::sckConnected && peer.Connected(); }));
}

TEST_F(NamedSocketTest, RefusedOrUnknownTargetEndsInTheErrorState) {
  int port;
  {
    LoopbackPeer gone;
    port = gone.Port();
  }
  struct Case {
    std::u16string host;
    int32_t port;
  } cases[] = {{u"127.0.0.1", port},   {u"game.test", port}, {u"nowhere.test", port},
               {u"", port},            {u"游戏.test", port},  {u"127.0.0.1", 0},
               {u"127.0.0.1", 70000}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.port));
    errors.clear();
    Winsock s{loop, resolver};
    Watch(s);
    s.RemoteHost = k.host;
    s.RemotePort = k.port;
    s.Connect();
    EXPECT_EQ(s.State(), Winsock::sckConnecting);  // even a hopeless target returns at once
    EXPECT_TRUE(Pump([&] { return s.State() == Winsock::sckError; }));
    EXPECT_EQ(errors.size(), 1u);
    s.Close();
    EXPECT_EQ(s.State(), Winsock::sckClosed);
  }
  EXPECT_TRUE(events.empty());
}

TEST_F(NamedSocketTest, CloseDuringTheLookupDropsItAndNoEventFollows) {
  LoopbackPeer peer;
  Winsock s{loop, resolver};
  Watch(s);
  s.RemoteHost = u"late.test";
  s.RemotePort = peer.Port();
  s.Connect();
  ASSERT_TRUE(Pump([&] { return dns.Held() >= 2; }));  // the A and AAAA queries
  loop.RunFor(50);
  EXPECT_EQ(s.State(), Winsock::sckConnecting);  // waiting, while the loop runs
  s.Close();
  EXPECT_EQ(s.State(), Winsock::sckClosed);
  EXPECT_EQ(resolver.Pending(), 0u);
  dns.Release();
  loop.RunFor(100);
  EXPECT_FALSE(peer.TryAccept());
  EXPECT_EQ(s.State(), Winsock::sckClosed);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(events.empty());

  // A late answer reaches the next connection, not the closed one.
  s.Connect();
  ASSERT_TRUE(Pump([&] { return dns.Held() >= 2; }));  // the A and AAAA queries
  dns.Release();
  EXPECT_TRUE(Pump([&] { peer.TryAccept(); return s.State() == Winsock::sckConnected && peer.Connected(); }));
}

TEST_F(SocketTest, BytesBothWaysInOrderIncludingShortWrites) {
  LoopbackPeer peer;
  ConnectTo(peer);
  // Far more than the socket buffers hold: the control finishes the write
  // from the loop while the peer reads.
  std::vector<uint8_t> big(8 << 20);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 251);
  sock.SendData(big);
  EXPECT_GT(sock.PendingSend(), 0u);
  std::vector<uint8_t> atPeer;
  Timer wake{loop, 1};  // the peer reads between pumps
  ASSERT_TRUE(Pump([&] {
    auto got = peer.Read(1 << 20, 0);
    atPeer.insert(atPeer.end(), got.begin(), got.end());
    return atPeer.size() == big.size();
  }));
  EXPECT_TRUE(atPeer == big);
  EXPECT_EQ(sock.PendingSend(), 0u);

  peer.Send({1, 2, 3});
  ASSERT_TRUE(Pump([&] { return received.size() == 3; }));
  EXPECT_EQ(received, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SocketTest, PeerCloseComesAfterItsData) {
  LoopbackPeer peer;
  ConnectTo(peer);
  peer.Send(std::vector<uint8_t>(300, 9));
  peer.CloseConnection();
  ASSERT_TRUE(Pump([&] { return !events.empty() && events.back() == "close"; }));
  EXPECT_EQ(received.size(), 300u);
  EXPECT_EQ(events.front().rfind("data", 0), 0u);
  EXPECT_EQ(sock.State(), Winsock::sckClosing);
  EXPECT_NE(sock.State(), Winsock::sckConnected);
}

TEST_F(SocketTest, CloseIsImmediateAndSilencesTheControl) {
  LoopbackPeer peer;
  ConnectTo(peer);
  peer.Send({5, 5, 5});
  sock.onDataArrival = [this](int32_t) {
    events.push_back("data");
    sock.Close();  // closed from inside its own event
  };
  ASSERT_TRUE(Pump([&] { return !events.empty(); }));
  EXPECT_EQ(sock.State(), Winsock::sckClosed);
  peer.Send({6});
  peer.CloseConnection();
  loop.RunFor(50);
  EXPECT_EQ(events, (std::vector<std::string>{"data"}));
  EXPECT_TRUE(sock.GetData().empty());
  EXPECT_THROW(sock.SendData({1}), RuntimeError);

  // The control connects again after a close.
  LoopbackPeer second;
  ConnectTo(second);
  sock.SendData({42});
  EXPECT_EQ(second.Read(1), (std::vector<uint8_t>{42}));
}

}  // namespace
}  // namespace qv
