// GLib's default main context run by the client's loop: a pass woken by the
// loop's own events leaves GLib alone, and a source is run on time however
// it came (from this thread after a call into GLib, from GLib's own
// dispatch, from another thread).
#include "platform/display/glib_pump.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/loop/timer.h"

namespace qv::test {
namespace {

// A source that only counts how often GLib prepares it.
struct CountingSource {
  GSource source;
  int* prepares;
};

GSource* AttachCounter(int* prepares) {
  static GSourceFuncs funcs = [] {
    GSourceFuncs f{};
    f.prepare = [](GSource* s, gint* timeout) -> gboolean {
      ++*reinterpret_cast<CountingSource*>(s)->prepares;
      *timeout = -1;
      return FALSE;
    };
    f.check = [](GSource*) -> gboolean { return FALSE; };
    f.dispatch = [](GSource*, GSourceFunc, gpointer) -> gboolean { return G_SOURCE_CONTINUE; };
    return f;
  }();
  GSource* s = g_source_new(&funcs, sizeof(CountingSource));
  reinterpret_cast<CountingSource*>(s)->prepares = prepares;
  g_source_attach(s, nullptr);
  return s;
}

// Runs `run` once, when GLib's source made by `add` comes due.
struct Once {
  std::function<void()> run;
  static gboolean Fire(gpointer self) {
    static_cast<Once*>(self)->run();
    return G_SOURCE_REMOVE;
  }
};

TEST(GlibPump, PassesWokenByOtherEventsLeaveGLibAloneAndEverySourceRunsOnTime) {
  EventLoop loop(Clock::Real());
  bool broken = false;
  GlibPump pump(loop, &broken);
  int prepares = 0;
  GSource* counter = AttachCounter(&prepares);
  loop.RunFor(100);

  // The loop's own timer wakes it a hundred times a second: GLib's sources
  // are prepared only as often as the quarter-second bound asks.
  {
    Timer busy(loop, 10);
    busy.onTimer = [] {};
    const int before = prepares;
    loop.RunFor(1000);
    EXPECT_GE(prepares - before, 2);
    EXPECT_LE(prepares - before, 6) << "GLib prepared on passes that had nothing of it";
  }

  // Each way a source comes, with nothing else waking the loop: it runs
  // well before the loop's own deadline.
  struct Case {
    const char* label;
    std::function<void(Once&)> add;
  };
  const Case cases[] = {
      {"a time-out added on this thread after the pump is told",
       [&](Once& once) {
         pump.Touch();
         g_timeout_add(30, Once::Fire, &once);
       }},
      {"a time-out added by a source GLib dispatched",
       [&](Once& once) {
         pump.Touch();
         g_idle_add(
             [](gpointer o) -> gboolean {
               g_timeout_add(30, Once::Fire, o);
               return G_SOURCE_REMOVE;
             },
             &once);
       }},
      {"an idle source added from another thread",
       [&](Once& once) { std::thread([&once] { g_idle_add(Once::Fire, &once); }).join(); }},
  };
  for (const Case& c : cases) {
    // GLib's sources left alone long enough to be prepared afresh at the
    // next pass, and then just prepared.
    loop.RunFor(300);
    loop.RunFor(5);
    bool fired = false;
    Once once{[&] { fired = true; }};
    const int64_t start = loop.NowMicros();
    c.add(once);
    const int64_t deadline = start + 3'000'000;
    EXPECT_TRUE(loop.RunUntil([&] { return fired; }, deadline)) << c.label;
    EXPECT_LT(loop.NowMicros() - start, 2'000'000) << c.label;
  }
  g_source_destroy(counter);
  g_source_unref(counter);
}

}  // namespace
}  // namespace qv::test
