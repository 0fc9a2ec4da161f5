#include "platform/os/end_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>
#include <vector>

namespace qv {
namespace {

// TERM, INT and HUP reach the loop as one event on its own thread, whichever
// thread the kernel hands them to, and whether they came before the loop
// watched or after.
TEST(EndSignalsTest, EachEndSignalReachesTheLoopFromAnyThread) {
  struct Case {
    const char* label;
    int signo;
    bool fromOtherThread;
    bool beforeWatch;
  };
  const Case cases[] = {
      {"TERM on the loop's thread", SIGTERM, false, false},
      {"INT from a thread of a library", SIGINT, true, false},
      {"HUP from a thread of a library", SIGHUP, true, false},
      {"TERM before the loop watches", SIGTERM, true, true},
  };
  for (const Case& k : cases) {
    EventLoop loop{Clock::Real()};
    EndSignals signals;
    ASSERT_TRUE(signals.ok()) << k.label;
    std::vector<int> seen;
    const std::thread::id loopThread = std::this_thread::get_id();
    std::thread::id ranOn;
    auto send = [&] {
      if (k.fromOtherThread) {
        // A thread that was started with every signal open, as the
        // libraries' own threads are, and that takes this one itself.
        std::thread([&] { ::raise(k.signo); }).join();
      } else {
        ::raise(k.signo);
      }
    };
    if (k.beforeWatch) send();
    signals.Watch(loop, [&](int signo) {
      seen.push_back(signo);
      ranOn = std::this_thread::get_id();
    });
    if (!k.beforeWatch) send();
    loop.RunUntil([&] { return !seen.empty(); }, loop.NowMicros() + 5'000'000);
    ASSERT_EQ(seen, std::vector<int>{k.signo}) << k.label;
    EXPECT_EQ(ranOn, loopThread) << k.label;
  }
  // With the handler gone the earlier action is back.
  struct sigaction now {};
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace qv
