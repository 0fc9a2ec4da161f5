#include "platform/loop/event_loop.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/loop/timer.h"

namespace qv {
namespace {

struct Loop : ::testing::Test {
  EventLoop loop{Clock::Virtual()};
  int64_t ms() const { return loop.NowMicros() / 1000; }
};

struct PeriodCase {
  int32_t interval;
  int minInterval;
  int64_t runMs;
  int expected;
};

TEST_F(Loop, TimerFiresAtItsPeriodWithThePlatformMinimum) {
  const PeriodCase cases[] = {
      {50, 10, 1000, 20},   // the main tick
      {0, 10, 1000, 0},     // interval 0 never fires
      {1, 10, 1000, 100},   // a 1 ms timer runs at the 10 ms minimum
      {1, 1, 1000, 1000},   // unless the minimum is lowered
      {5000, 10, 4999, 0},  // not before its period
      {5000, 10, 5000, 1},
  };
  for (const auto& c : cases) {
    EventLoop l{Clock::Virtual()};
    l.SetMinTimerInterval(c.minInterval);
    Timer t{l, c.interval};
    int fired = 0;
    t.onTimer = [&] { ++fired; };
    l.RunFor(c.runMs);
    EXPECT_EQ(fired, c.expected) << "interval " << c.interval << " min " << c.minInterval;
  }
}

TEST_F(Loop, EnablingOrChangingTheIntervalStartsANewPeriod) {
  Timer t{loop, 50};
  std::vector<int64_t> at;
  t.onTimer = [&] { at.push_back(ms()); };
  loop.RunFor(30);
  t.SetEnabled(true);  // already on: a new period from 30
  loop.RunFor(60);     // to 90
  EXPECT_EQ(at, (std::vector<int64_t>{80}));
  t.SetInterval(100);  // at 90: next at 190
  loop.RunFor(110);
  EXPECT_EQ(at, (std::vector<int64_t>{80, 190}));
  t.SetEnabled(false);
  loop.RunFor(1000);
  EXPECT_EQ(at.size(), 2u);
}

// The loop looks only at timers that may fire; every way of turning one on
// or off is seen.
TEST_F(Loop, ATimerTurnedOnOrOffAnyWayFiresExactlyWhileItIsOn) {
  struct Case {
    const char* label;
    std::function<void(EventLoop&, Timer&)> turn;  // before the 100 ms counted
    int expected;  // firings in the next 100 ms
  };
  const Case cases[] = {
      {"interval 0 for a while, then 50 again", [](EventLoop& l, Timer& t) {
         t.SetInterval(0);
         l.RunFor(200);
         t.SetInterval(50);
       }, 2},
      {"interval changed while off, then enabled", [](EventLoop& l, Timer& t) {
         t.SetEnabled(false);
         t.SetInterval(20);
         l.RunFor(200);
         t.SetEnabled(true);
       }, 5},
      {"interval set to 0 while on", [](EventLoop&, Timer& t) {
         t.SetInterval(0);
       }, 0},
      {"turned off and on twice", [](EventLoop&, Timer& t) {
         t.SetEnabled(false), t.SetEnabled(true), t.SetEnabled(false), t.SetEnabled(true);
       }, 2},
      {"turned off for good", [](EventLoop&, Timer& t) {
         t.SetEnabled(true), t.SetEnabled(false);
       }, 0},
  };
  for (const Case& c : cases) {
    EventLoop l{Clock::Virtual()};
    Timer t{l, 50};
    int fired = 0;
    t.onTimer = [&] { ++fired; };
    c.turn(l, t);
    fired = 0;
    l.RunFor(100);
    EXPECT_EQ(fired, c.expected) << c.label;
    EXPECT_EQ(l.NextTimerDue() != EventLoop::kForever, c.expected > 0) << c.label;
  }
}

TEST_F(Loop, TimersDueInTheSamePassFireInTheOrderTheyFellDueAndATurnedOffOneDoesNot) {
  Timer blocker{loop, 10};
  Timer a{loop, 50}, b{loop, 30}, c{loop, 40}, d{loop, 45};
  std::string order;
  blocker.onTimer = [&] {
    blocker.SetEnabled(false);
    loop.SleepBlocking(100'000);  // all four fall due meanwhile
  };
  a.onTimer = [&] { order += 'a'; };
  b.onTimer = [&] { order += 'b'; };
  c.onTimer = [&] {
    order += 'c';
    d.SetEnabled(false);  // due in this pass, but off before its turn
  };
  d.onTimer = [&] { order += 'd'; };
  loop.RunFor(11);  // the blocker ran: now at 110 ms
  EXPECT_EQ(order, "");
  loop.DoEvents();
  EXPECT_EQ(order, "bca");
}

// A handler that pumps runs a pass of its own; the pass around it goes on
// with the descriptors it polled, not those of the inner one.
TEST_F(Loop, APumpInsideADescriptorHandlerLeavesTheOuterPassItsOwnDescriptors) {
  int p1[2], p2[2], p3[2];
  ASSERT_EQ(pipe(p1), 0);
  ASSERT_EQ(pipe(p2), 0);
  ASSERT_EQ(pipe(p3), 0);
  std::string seen;
  auto drain = [](int fd) {
    char buf[8];
    while (read(fd, buf, sizeof buf) > 0) {
    }
  };
  for (int fd : {p1[0], p2[0], p3[0]}) fcntl(fd, F_SETFL, O_NONBLOCK);
  EventLoop::WatchId third = 0;
  loop.WatchFd(p1[0], POLLIN, [&](short) {
    seen += '1';
    drain(p1[0]);
    third = loop.WatchFd(p3[0], POLLIN, [&](short) {
      seen += '3';
      drain(p3[0]);
    });
    loop.DoEvents();
  });
  loop.WatchFd(p2[0], POLLIN, [&](short revents) {
    seen += (revents & POLLIN) ? '2' : '?';
    drain(p2[0]);
  });
  ASSERT_EQ(write(p1[1], "x", 1), 1);
  ASSERT_EQ(write(p2[1], "x", 1), 1);
  ASSERT_EQ(write(p3[1], "x", 1), 1);
  EXPECT_TRUE(loop.DoEvents());
  // Inside: the second and the new third; then the outer pass's second
  // (ready when it polled).
  EXPECT_EQ(seen, "1232");
  loop.UnwatchFd(third);
  for (int fd : {p1[0], p1[1], p2[0], p2[1], p3[0], p3[1]}) close(fd);
}

TEST_F(Loop, LateTimerFiresOnceWithoutBacklog) {
  Timer tick{loop, 50};
  Timer blocker{loop, 20};
  int ticks = 0;
  tick.onTimer = [&] { ++ticks; };
  blocker.onTimer = [&] {
    blocker.SetEnabled(false);
    loop.SleepBlocking(500'000);  // blocks the window for half a second
  };
  loop.RunFor(25);  // blocker ran: now at 520 ms
  EXPECT_EQ(ms(), 520);
  loop.DoEvents();
  EXPECT_EQ(ticks, 1);  // not ten
  loop.RunFor(49);
  EXPECT_EQ(ticks, 1);
  loop.RunFor(1);
  EXPECT_EQ(ticks, 2);
}

TEST_F(Loop, TimerNeverReentersItsOwnHandlerButOthersRunInside) {
  Timer tick{loop, 50};
  Timer other{loop, 10};
  int depth = 0, maxDepth = 0, ticks = 0, others = 0;
  tick.onTimer = [&] {
    ++ticks;
    maxDepth = std::max(maxDepth, ++depth);
    EXPECT_TRUE(tick.InHandler());
    loop.RunFor(200);  // lets events run for 200 ms inside the handler
    --depth;
  };
  other.onTimer = [&] { ++others; };
  loop.RunFor(60);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(ticks, 1);
  EXPECT_GE(others, 20);
  EXPECT_FALSE(tick.InHandler());
}

TEST_F(Loop, TimersDueTogetherFireEarliestFirstThenInTheOrderMade) {
  // Made in this order; a and c fall due at 30, b and d at 20, e at 40. A
  // blocking handler makes them all late at once.
  Timer blocker{loop, 10};
  Timer a{loop, 30}, b{loop, 20}, c{loop, 30}, d{loop, 20}, e{loop, 40};
  std::string order;
  blocker.onTimer = [&] {
    blocker.SetEnabled(false);
    loop.SleepBlocking(100'000);
  };
  a.onTimer = [&] { order += 'a'; };
  b.onTimer = [&] { order += 'b'; };
  c.onTimer = [&] { order += 'c'; };
  d.onTimer = [&] { order += 'd'; };
  e.onTimer = [&] { order += 'e'; };
  loop.RunFor(10);  // the blocker ran: now at 110
  loop.DoEvents();
  EXPECT_EQ(order, "bdace");
  // Each started its next period from now (all were late by more than one):
  // at 130 b and d, at 140 a and c, at 150 b and d again, then e.
  order.clear();
  loop.RunFor(40);
  EXPECT_EQ(order, "bdacbde");
}

TEST_F(Loop, AHandlerStoppingOrRestartingATimerDueInTheSamePassKeepsItQuiet) {
  Timer first{loop, 20}, stopped{loop, 20}, restarted{loop, 20}, removed_later{loop, 20};
  auto gone = std::make_unique<Timer>(loop, 20);
  std::string order;
  first.onTimer = [&] {
    order += 'f';
    if (order.size() > 1) return;
    stopped.SetEnabled(false);
    restarted.SetInterval(20);  // a new period: next at 40
    gone.reset();
  };
  stopped.onTimer = [&] { order += 's'; };
  restarted.onTimer = [&] { order += 'r'; };
  removed_later.onTimer = [&] { order += 'l'; };
  gone->onTimer = [&] { order += 'g'; };
  loop.RunFor(20);
  EXPECT_EQ(order, "fl");
  loop.RunFor(20);  // at 40: first, restarted and removed_later
  EXPECT_EQ(order, "flfrl");
  // A stopped timer whose interval changes stays quiet; enabled again, it
  // counts a whole period from then.
  stopped.SetInterval(5);
  loop.RunFor(100);
  EXPECT_EQ(order.find('s'), std::string::npos);
  int64_t enabledAt = ms();
  stopped.onTimer = [&] { order += std::to_string(ms() - enabledAt); };
  stopped.SetEnabled(true);
  restarted.SetEnabled(false);
  first.SetEnabled(false);
  removed_later.SetEnabled(false);
  order.clear();
  loop.RunFor(25);
  EXPECT_EQ(order, "1020");
}

TEST_F(Loop, TimerDestroyedInsideItsOwnHandler) {
  auto t = std::make_unique<Timer>(loop, 10);
  int fired = 0;
  t->onTimer = [&] {
    ++fired;
    t.reset();  // the window holding it unloads
  };
  loop.RunFor(100);
  EXPECT_EQ(fired, 1);
}

TEST_F(Loop, PostedEventsRunInOrderAndRepostsWaitForTheNextPass) {
  std::string seen;
  loop.Post([&] {
    seen += 'a';
    loop.Post([&] { seen += 'c'; });
  });
  loop.Post([&] { seen += 'b'; });
  EXPECT_TRUE(loop.DoEvents());
  EXPECT_EQ(seen, "ab");
  loop.DoEvents();
  EXPECT_EQ(seen, "abc");
  EXPECT_FALSE(loop.DoEvents());
}

// A display detaches from inside its own pass hook when the screen goes: the
// hook that runs keeps what it holds until it returns, and from the next pass
// on the new hook (or none) runs.
TEST_F(Loop, APassHookReplacedFromInsideItselfRunsToItsEndAndThenNoMore) {
  struct Case {
    const char* label;
    bool replace;  // with another hook, or with none
  };
  for (const Case c : {Case{"replaced", true}, Case{"cleared", false}}) {
    EventLoop l{Clock::Virtual()};
    std::string seen;
    auto held = std::make_shared<std::string>("first");
    l.SetPassHook([&, held] {
      if (c.replace)
        l.SetPassHook([&] { seen += "[second]"; });
      else
        l.SetPassHook(nullptr);
      seen += "[" + *held + "]";  // what this hook holds is still there
    });
    held.reset();
    l.DoEvents();
    l.DoEvents();
    l.DoEvents();
    EXPECT_EQ(seen, c.replace ? "[first][second][second]" : "[first]") << c.label;
  }
}

TEST_F(Loop, DescriptorsWakeTheLoop) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string got;
  auto id = loop.WatchFd(fds[0], POLLIN, [&](short revents) {
    EXPECT_TRUE(revents & POLLIN);
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    got.append(buf, n > 0 ? static_cast<size_t>(n) : 0);
  });
  EXPECT_FALSE(loop.DoEvents());
  ASSERT_EQ(write(fds[1], "hi", 2), 2);
  EXPECT_TRUE(loop.DoEvents());
  EXPECT_EQ(got, "hi");
  loop.UnwatchFd(id);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_FALSE(loop.DoEvents());
  close(fds[0]);
  close(fds[1]);
}

// Watches wait in the kernel's set from pass to pass; what the set refuses
// (a regular file, a second watch of one descriptor) is polled instead, and
// every kind wakes its handler, in the order the watches were made.
TEST_F(Loop, EveryWatchWakesWhereverItWaits) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  char file[] = "/tmp/qv-loop-XXXXXX";
  const int f = mkstemp(file);
  ASSERT_GE(f, 0);
  unlink(file);
  std::string seen;
  auto first = loop.WatchFd(p[0], POLLIN, [&](short r) { seen += (r & POLLIN) ? 'a' : '?'; });
  loop.WatchFd(f, POLLIN, [&](short r) { seen += (r & POLLIN) ? 'f' : '?'; });
  auto second = loop.WatchFd(p[0], POLLIN, [&](short r) { seen += (r & POLLIN) ? 'b' : '?'; });
  // A regular file is always ready; the pipe not yet.
  EXPECT_TRUE(loop.DoEvents());
  EXPECT_EQ(seen, "f");
  ASSERT_EQ(write(p[1], "x", 1), 1);
  seen.clear();
  EXPECT_TRUE(loop.DoEvents());
  EXPECT_EQ(seen, "afb");
  // The first leaves: the second, polled till now, takes the pipe in the set.
  loop.UnwatchFd(first);
  seen.clear();
  EXPECT_TRUE(loop.DoEvents());
  EXPECT_EQ(seen, "fb");
  // Asking for nothing takes a watch out; asking again brings it back.
  loop.SetFdEvents(second, 0);
  seen.clear();
  loop.DoEvents();
  EXPECT_EQ(seen, "f");
  loop.SetFdEvents(second, POLLIN);
  seen.clear();
  loop.DoEvents();
  EXPECT_EQ(seen, "fb");
  for (int fd : {p[0], p[1], f}) close(fd);
}

// A descriptor closed before its watch leaves: a new watch of the same
// number still wakes the loop, and the set's entry of a descriptor another
// holder keeps open does not keep waking it.
TEST(RealLoop, AWatchLeavingAfterItsDescriptorWasClosedDisturbsNoOtherAndNeverSpins) {
  EventLoop loop{Clock::Real()};
  int passes = 0;
  loop.SetPassHook([&] { ++passes; });
  int p[2], q[2];
  ASSERT_EQ(pipe(p), 0);
  auto old = loop.WatchFd(p[0], POLLIN, [](short) {});
  const int number = p[0];
  close(p[0]);
  ASSERT_EQ(pipe(q), 0);
  ASSERT_EQ(q[0], number);  // the lowest free number again
  int woke = 0;
  loop.WatchFd(q[0], POLLIN, [&](short) {
    char b;
    EXPECT_EQ(read(q[0], &b, 1), 1);
    ++woke;
  });
  loop.UnwatchFd(old);
  ASSERT_EQ(write(q[1], "x", 1), 1);
  loop.PumpOnce(loop.NowMicros() + 2'000'000);
  EXPECT_EQ(woke, 1);

  // Kept open by a second descriptor and left ready for ever.
  int r[2];
  ASSERT_EQ(pipe(r), 0);
  const int keep = dup(r[0]);
  auto held = loop.WatchFd(r[0], POLLIN, [](short) {});
  ASSERT_EQ(write(r[1], "x", 1), 1);
  close(r[0]);
  loop.UnwatchFd(held);
  passes = 0;
  loop.RunFor(100);
  EXPECT_LT(passes, 20);
  for (int fd : {p[1], q[0], q[1], r[1], keep}) close(fd);
}

TEST_F(Loop, RuntimeErrorInAHandlerGoesToTheSinkAndEndsPassThrough) {
  std::vector<int> sunk;
  loop.SetErrorSink([&](const RuntimeError& e) { sunk.push_back(e.number); });
  loop.Post([] { Raise(kErrSubscript); });
  // A standard exception is the run-time error it stands for.
  loop.Post([] { throw std::bad_alloc(); });
  loop.Post([] { std::vector<int>().at(2); });
  Timer failing{loop, 10};
  failing.onTimer = [&] {
    failing.SetEnabled(false);
    throw std::invalid_argument("bad");
  };
  loop.RunFor(20);
  EXPECT_EQ(sunk, (std::vector<int>{9, 7, 9, 5}));

  // The end of the process is no run-time error: it unwinds through a
  // handler's trap and through nested pumps to the caller.
  Timer t{loop, 10};
  t.onTimer = [&] {
    try {
      loop.Post([] { throw ProcessEnded{3, "end"}; });
      loop.RunFor(50);
    } catch (const RuntimeError&) {
      ADD_FAILURE() << "a trap swallowed the end";
    }
  };
  try {
    loop.RunFor(100);
    ADD_FAILURE() << "the end did not reach the caller";
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.exitCode, 3);
  }
}

TEST_F(Loop, WithoutASinkTheErrorReachesThePumpsCaller) {
  loop.Post([] { Raise(kErrOverflow); });
  try {
    loop.DoEvents();
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, 6);
  }
  loop.Post([] { throw std::out_of_range("x"); });
  EXPECT_THROW(loop.DoEvents(), std::out_of_range);
}

TEST_F(Loop, VirtualClockRuns500SecondsOfTicksQuickly) {
  Timer tick{loop, 50};
  int fired = 0;
  tick.onTimer = [&] {
    tick.SetEnabled(false);  // the main tick's own on-off pattern
    ++fired;
    tick.SetEnabled(true);
  };
  auto start = std::chrono::steady_clock::now();
  loop.RunFor(500'000);
  auto real = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(fired, 10000);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(real).count(), 1000);
}

TEST(RealLoop, SleepsUntilTheNextTimer) {
  EventLoop loop{Clock::Real()};
  Timer t{loop, 20};
  int fired = 0;
  t.onTimer = [&] { ++fired; };
  auto start = std::chrono::steady_clock::now();
  loop.RunUntil([&] { return fired >= 3; });
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(took.count(), 59);
  EXPECT_LT(took.count(), 2000);
}

// A foreign main context's descriptors and time-out join the loop's poll:
// the loop sleeps no longer than the source allows, wakes when its
// descriptor is ready, and hands the revents to the source before the loop's
// own handlers run.
TEST(RealLoop, AForeignSourceIsPolledWithTheLoopsOwnDescriptors) {
  EventLoop loop{Clock::Real()};
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int timeoutMs = -1;
  std::vector<std::string> order;
  int prepared = 0, dispatched = 0, ready = 0;
  auto id = loop.AddPollSource(EventLoop::PollSource{
      [&](std::vector<pollfd>& want) {
        ++prepared;
        want.push_back(pollfd{fds[0], POLLIN, 0});
        return timeoutMs;
      },
      [&](const std::vector<pollfd>& got) {
        ++dispatched;
        ASSERT_EQ(got.size(), 1u);
        if (got[0].revents & POLLIN) {
          ++ready;
          char buf[8];
          EXPECT_GT(read(fds[0], buf, sizeof buf), 0);
          order.push_back("source");
        }
      }});
  int other[2];
  ASSERT_EQ(pipe(other), 0);
  loop.WatchFd(other[0], POLLIN, [&](short) {
    char buf[8];
    EXPECT_GT(read(other[0], buf, sizeof buf), 0);
    order.push_back("watch");
  });

  // Nothing ready: the source's time-out bounds the sleep, and the source
  // is checked after it.
  timeoutMs = 30;
  auto start = std::chrono::steady_clock::now();
  loop.PumpOnce(loop.NowMicros() + 5'000'000);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(took.count(), 29);
  EXPECT_LT(took.count(), 2000);
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(dispatched, 1);
  EXPECT_EQ(ready, 0);

  // Its descriptor wakes a loop that would sleep for ever; the source runs
  // before the loop's own handler.
  timeoutMs = -1;
  ASSERT_EQ(write(fds[1], "g", 1), 1);
  ASSERT_EQ(write(other[1], "w", 1), 1);
  loop.PumpOnce();
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"source", "watch"}));

  loop.RemovePollSource(id);
  ASSERT_EQ(write(fds[1], "g", 1), 1);
  loop.DoEvents();
  EXPECT_EQ(prepared, 2);
  EXPECT_EQ(ready, 1);
  for (int fd : {fds[0], fds[1], other[0], other[1]}) close(fd);
}

TEST(ClockTest, CounterWrapsAndTimeOfDayStartsAgainAtMidnight) {
  Clock c = Clock::Virtual(86399.5, 0x7FFFFFFFu - 99);
  EXPECT_EQ(c.TimeGetTime(), 2147483647 - 99);
  c.AdvanceTo(100'000);
  EXPECT_EQ(c.TimeGetTime(), -2147483647 - 1);
  EXPECT_FLOAT_EQ(c.SecondsSinceMidnight(), 86399.6f);
  c.AdvanceTo(600'000);
  EXPECT_NEAR(c.SecondsSinceMidnight(), 0.1f, 1e-3);
  c.AdvanceTo(1000);  // never back
  EXPECT_EQ(c.NowMicros(), 600'000);
}

}  // namespace
}  // namespace qv
