#include "platform/net/resolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/name_server.h"

namespace qv {
namespace {

using test::StandInNameServer;

struct Answer {
  int error = 0;
  std::vector<std::string> addresses;
};

struct ResolverTest : ::testing::Test {
  EventLoop loop{Clock::Real()};
  StandInNameServer dns{loop};
  std::unique_ptr<Resolver> resolver = std::make_unique<Resolver>(loop);

  void SetUp() override {
    ASSERT_TRUE(resolver->UseNameServers(dns.Address()));
    dns.Add("game.test", {"192.0.2.7"});
    dns.Add("dual.test", {"192.0.2.8", "2001:db8::8", "192.0.2.9"});
    dns.Add("late.test", {"192.0.2.10"}, StandInNameServer::Mode::Hold);
    dns.Add("mute.test", {"192.0.2.11"}, StandInNameServer::Mode::Never);
  }
  // Deadlines only keep a broken resolver from hanging the test.
  bool Pump(const std::function<bool()>& done) { return loop.RunUntil(done, loop.NowMicros() + 60'000'000); }
  void PumpAWhile() { loop.RunFor(100); }
  Resolver::Done Into(std::optional<Answer>& out) {
    return [&out](int error, std::vector<std::string> addresses) { out = Answer{error, std::move(addresses)}; };
  }
};

TEST_F(ResolverTest, AnswersComeFromTheLoopWithTheAddressesOrAnError) {
  struct Case {
    std::string host;
    bool ok;
    std::vector<std::string> addresses;  // in any order
    bool asksTheServer;
  } cases[] = {
      {"192.0.2.10", true, {"192.0.2.10"}, false},
      {"::1", true, {"::1"}, false},
      {"2001:DB8:0:0::1", true, {"2001:db8::1"}, false},
      {"game.test", true, {"192.0.2.7"}, true},
      {"GAME.test", true, {"192.0.2.7"}, true},
      {"dual.test", true, {"192.0.2.8", "192.0.2.9", "2001:db8::8"}, true},
      {"nowhere.test", false, {}, true},
      {"", false, {}, false},
      {std::string(300, 'a'), false, {}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.host);
    int queriesBefore = dns.Queries();
    std::optional<Answer> got;
    resolver->Lookup(k.host, Into(got));
    EXPECT_FALSE(got.has_value());  // never inside Lookup
    ASSERT_TRUE(Pump([&] { return got.has_value(); }));
    EXPECT_EQ(got->error == 0, k.ok);
    std::vector<std::string> sorted = got->addresses;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, k.addresses);
    EXPECT_EQ(dns.Queries() > queriesBefore, k.asksTheServer);
    EXPECT_EQ(resolver->Pending(), 0u);
  }
}

TEST_F(ResolverTest, LateAnswersWaitInTheLoopAndCancelledLookupsStaySilent) {
  std::optional<Answer> kept, cancelled, literal;
  resolver->Lookup("late.test", Into(kept));
  Resolver::LookupId dropped = resolver->Lookup("late.test", Into(cancelled));
  ASSERT_TRUE(Pump([&] { return dns.Held() >= 4; }));  // A and AAAA for each
  // Other lookups are answered while those wait.
  resolver->Lookup("192.0.2.1", Into(literal));
  ASSERT_TRUE(Pump([&] { return literal.has_value(); }));
  PumpAWhile();
  EXPECT_FALSE(kept.has_value());
  EXPECT_EQ(resolver->Pending(), 2u);

  resolver->Cancel(dropped);
  EXPECT_EQ(resolver->Pending(), 1u);
  dns.Release();
  ASSERT_TRUE(Pump([&] { return kept.has_value(); }));
  EXPECT_EQ(kept->error, 0);
  EXPECT_EQ(kept->addresses, (std::vector<std::string>{"192.0.2.10"}));
  PumpAWhile();
  EXPECT_FALSE(cancelled.has_value());

  // Cancelling a literal's answer before the loop runs it silences it too.
  std::optional<Answer> quiet;
  resolver->Cancel(resolver->Lookup("::1", Into(quiet)));
  PumpAWhile();
  EXPECT_FALSE(quiet.has_value());
}

TEST_F(ResolverTest, ADoneMayLookUpAgainAndAResolverGoesWithItsLookupsUnanswered) {
  std::optional<Answer> second;
  bool firstRan = false;
  resolver->Lookup("game.test", [&](int error, std::vector<std::string>) {
    firstRan = true;
    EXPECT_EQ(error, 0);
    resolver->Lookup("dual.test", Into(second));
  });
  ASSERT_TRUE(Pump([&] { return second.has_value(); }));
  EXPECT_TRUE(firstRan);
  EXPECT_EQ(second->addresses.size(), 3u);

  // A server that never answers: the lookup waits until the resolver goes,
  // and its Done never runs.
  std::optional<Answer> never, pendingLiteral;
  resolver->Lookup("mute.test", Into(never));
  resolver->Lookup("192.0.2.3", Into(pendingLiteral));
  ASSERT_TRUE(Pump([&] { return dns.Queries() > 0 && resolver->Pending() == 1; }));
  PumpAWhile();
  EXPECT_FALSE(never.has_value());
  resolver.reset();
  PumpAWhile();
  EXPECT_FALSE(never.has_value());
}

TEST_F(ResolverTest, NameServerListsThatDoNotParseAreRefused) {
  Resolver other{loop};
  EXPECT_FALSE(other.UseNameServers("not an address"));
  EXPECT_TRUE(other.UseNameServers(dns.Address()));
}

}  // namespace
}  // namespace qv
