// Measures the CPU the production event loop uses while it waits: a real
// WaitMilliseconds(2000), then two seconds of a 50 ms timer. The goal of
// each is under 1% of one core. Prints the figures; exits 1 only far beyond
// the goal (10%, ten times it), as a guard against a loop that spins.
#include <cstdio>

#include "bench/measure.h"
#include "core/client.h"
#include "core/waits.h"
#include "platform/loop/timer.h"

namespace {

using qv::bench::CpuSeconds;

struct Figure {
  double wall;
  double cpu;
  double percent() const { return 100.0 * cpu / wall; }
};

template <class F>
Figure Measure(F&& f) {
  double w0 = qv::bench::WallSeconds();
  double c0 = CpuSeconds();
  f();
  double cpu = CpuSeconds() - c0;
  double wall = qv::bench::WallSeconds() - w0;
  return {wall, cpu};
}

}  // namespace

int main() {
  qv::Client c{qv::ClientOptions::Production()};

  Figure wait = Measure([&] { qv::WaitMilliseconds(c.loop, 2000); });

  int fired = 0;
  Figure tick = Measure([&] {
    qv::Timer t{c.loop, 50};
    t.onTimer = [&] {
      t.SetEnabled(false);
      ++fired;
      t.SetEnabled(true);
    };
    c.loop.RunFor(2000);
  });

  std::printf("WaitMilliseconds(2000): wall %.3f s, cpu %.4f s, %.3f%% of one core\n", wait.wall, wait.cpu,
              wait.percent());
  std::printf("50 ms timer for 2 s:    wall %.3f s, cpu %.4f s, %.3f%% of one core, %d firings\n", tick.wall,
              tick.cpu, tick.percent(), fired);
  bool withinGoal = wait.percent() < 1.0 && tick.percent() < 1.0;
  std::printf("%s\n", withinGoal ? "within the goal (under 1%)" : "over the goal (1%): a loaded machine, or a fault");
  bool ok = wait.percent() < 10.0 && tick.percent() < 10.0 && wait.wall >= 2.0 && fired >= 35;
  if (!ok) std::printf("FAR OVER THE GOAL (10%% or more), or the wait or the timer fell short\n");
  return ok ? 0 : 1;
}
