#include "core/waits.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/client.h"
#include "platform/loop/timer.h"

namespace qv {
namespace {

int64_t Ms(Client& c) { return c.loop.NowMicros() / 1000; }

TEST(WaitMillisecondsTest, ReturnsOnTimeHavingLetEventsRun) {
  Client c;
  Timer t{c.loop, 10};
  int fired = 0;
  t.onTimer = [&] { ++fired; };
  WaitMilliseconds(c.loop, 70);
  EXPECT_EQ(Ms(c), 70);
  EXPECT_EQ(fired, 7);
}

TEST(WaitMillisecondsTest, ZeroOrLessRunsNothing) {
  for (int16_t ms : {0, -5}) {
    Client c;
    bool ran = false;
    c.loop.Post([&] { ran = true; });
    WaitMilliseconds(c.loop, ms);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Ms(c), 0);
  }
}

TEST(WaitMillisecondsTest, EndsOnTimeAcrossTheCounterWrap) {
  ClientOptions o;
  o.counterStart = 0x7FFFFFFFu - 30;  // wraps 31 ms into the wait
  Client c{o};
  WaitMilliseconds(c.loop, 100);
  EXPECT_EQ(Ms(c), 100);
  EXPECT_LT(c.loop.clock().TimeGetTime(), 0);
}

TEST(WaitSecondsTest, EndsOnTimeIncludingAcrossMidnight) {
  for (double start : {36000.0, 86399.8}) {
    ClientOptions o;
    o.secondsSinceMidnight = start;
    Client c{o};
    WaitSeconds(c.loop, 0.5f);
    EXPECT_GE(Ms(c), 500) << start;
    EXPECT_LE(Ms(c), 520) << start;  // the single-precision clock's step
  }
}

TEST(WaitSecondsTest, ZeroReturnsAfterTheFirstVisibleTick) {
  Client c;
  WaitSeconds(c.loop, 0.0f);
  EXPECT_GT(Ms(c), 0);
  EXPECT_LE(Ms(c), 8);
}

TEST(WaitTest, WaitsNestInsideHandlers) {
  Client c;
  Timer outer{c.loop, 50};
  Timer inner{c.loop, 20};
  std::vector<std::pair<char, int64_t>> log;
  outer.onTimer = [&] {
    outer.SetEnabled(false);
    log.emplace_back('O', Ms(c));
    WaitSeconds(c.loop, 0.25f);
    log.emplace_back('o', Ms(c));
  };
  inner.onTimer = [&] {
    inner.SetEnabled(false);
    log.emplace_back('I', Ms(c));
    WaitMilliseconds(c.loop, 100);
    log.emplace_back('i', Ms(c));
  };
  c.loop.RunFor(400);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], std::make_pair('I', int64_t{20}));
  EXPECT_EQ(log[1], std::make_pair('O', int64_t{50}));  // runs inside the inner wait
  // The outer wait holds the inner one's return until it ends itself.
  EXPECT_EQ(log[2].first, 'o');
  EXPECT_GE(log[2].second, 300);
  EXPECT_EQ(log[3].first, 'i');
}

TEST(SleepSecondsTest, BlocksWithoutEventsForTheRoundedTime) {
  struct Case {
    float seconds;
    int64_t ms;
  } cases[] = {{2.0f, 2000}, {0.0025f, 2}, {0.0035f, 4}, {0.0f, 0}};
  for (const auto& k : cases) {
    Client c;
    bool ran = false;
    c.loop.Post([&] { ran = true; });
    SleepSeconds(c.loop, k.seconds);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Ms(c), k.ms) << k.seconds;
  }
}

TEST(WaitMillisecondsTest, RealClockSleepsRatherThanSpins) {
  Client c{ClientOptions::Production()};
  auto start = std::chrono::steady_clock::now();
  std::clock_t cpu0 = std::clock();
  WaitMilliseconds(c.loop, 70);
  auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  EXPECT_GE(took.count(), 70000);
  EXPECT_LT(cpuMs, 20.0);
}

}  // namespace
}  // namespace qv
