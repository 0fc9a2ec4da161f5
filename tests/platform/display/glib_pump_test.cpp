// GLib's default main context run by the client's loop: a pass woken by the
// loop's own events leaves GLib alone, GLib wakes the loop for nothing, and
// a source is run on time however it came (from this thread after a call
// into GLib, from GLib's own dispatch, from another thread).
#include "platform/display/glib_pump.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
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

// A source of GLib's that runs once: when it was added and when it ran
// (GLib's monotonic time, the real clock).
struct Once {
  int64_t addedAt = 0;
  int64_t firedAt = 0;
  static gboolean Fire(gpointer self) {
    static_cast<Once*>(self)->firedAt = g_get_monotonic_time();
    return G_SOURCE_REMOVE;
  }
};

TEST(GlibPump, PassesWokenByOtherEventsLeaveGLibAloneAndEverySourceRunsOnTime) {
  EventLoop loop(Clock::Real());
  bool broken = false;
  GlibPump pump(loop, &broken);
  int prepares = 0;
  GSource* counter = AttachCounter(&prepares);
  // The loop's passes, each a wake-up of the process.
  int passes = 0;
  loop.SetPassHook([&] { ++passes; });
  loop.RunFor(100);

  // The loop's own timer wakes it a hundred times a second: GLib's sources
  // are prepared only as often as the quarter-second bound asks, and
  // nothing of GLib's wakes the loop besides.
  {
    Timer busy(loop, 10);
    busy.onTimer = [] {};
    const int before = prepares;
    passes = 0;
    loop.RunFor(1000);
    EXPECT_GE(prepares - before, 2);
    EXPECT_LE(prepares - before, 6) << "GLib prepared on passes that had nothing of it";
    EXPECT_LE(passes, 130) << "passes beyond the timer's";
  }
  // With nothing of GLib's due and nothing of the loop's, a second asks
  // for no pass but the one its end makes.
  passes = 0;
  loop.RunFor(1000);
  EXPECT_LE(passes, 3) << "the loop woke with nothing to do";

  // Each way a source comes: it runs when it is due (a 30 ms time-out well
  // before the quarter-second bound's next preparation), and the loop
  // sleeps until then and after, woken by nothing else unless the case
  // says so.
  struct Case {
    const char* label;
    std::function<void(Once&)> add;
    int64_t dueMicros;  // after it was added
    int32_t wakeAfterMs = 0;  // the loop's own timer wakes it once meanwhile
  };
  const Case cases[] = {
      {"a time-out added on this thread after the pump is told",
       [&](Once& once) {
         pump.Touch();
         once.addedAt = g_get_monotonic_time();
         g_timeout_add(30, Once::Fire, &once);
       },
       30'000},
      {"a time-out added on this thread, the loop woken by its own timer before it is due",
       [&](Once& once) {
         pump.Touch();
         once.addedAt = g_get_monotonic_time();
         g_timeout_add(30, Once::Fire, &once);
       },
       30'000, 10},
      {"a time-out added by a source GLib dispatched",
       [&](Once& once) {
         pump.Touch();
         g_idle_add(
             [](gpointer o) -> gboolean {
               static_cast<Once*>(o)->addedAt = g_get_monotonic_time();
               g_timeout_add(30, Once::Fire, o);
               return G_SOURCE_REMOVE;
             },
             &once);
       },
       30'000},
      {"an idle source added from another thread",
       [&](Once& once) {
         std::thread([&once] {
           once.addedAt = g_get_monotonic_time();
           g_idle_add(Once::Fire, &once);
         }).join();
       },
       0},
      {"a time-out added from another thread",
       [&](Once& once) {
         std::thread([&once] {
           once.addedAt = g_get_monotonic_time();
           g_timeout_add(30, Once::Fire, &once);
         }).join();
       },
       30'000},
  };
  for (const Case& c : cases) {
    // GLib's sources left alone long enough to be prepared afresh at the
    // next pass, and then just prepared.
    loop.RunFor(300);
    loop.RunFor(5);
    Once once;
    Timer meanwhile(loop, c.wakeAfterMs);
    meanwhile.onTimer = [&] { meanwhile.SetEnabled(false); };
    passes = 0;
    c.add(once);
    EXPECT_TRUE(loop.RunUntil([&] { return once.firedAt != 0; }, loop.NowMicros() + 1'000'000)) << c.label;
    // Late by 100 ms at most: a source the pump missed would run only at
    // the next preparation, a quarter of a second after the last, or at the
    // next other wake-up.
    const int64_t took = once.firedAt - once.addedAt;
    EXPECT_GE(took, c.dueMicros) << c.label;
    EXPECT_LT(took, c.dueMicros + 100'000) << c.label << ": a source run late";
    // And after it the loop sleeps again.
    loop.RunFor(300);
    EXPECT_LE(passes, 12) << c.label << ": the loop woke with nothing to do";
    // A source that never ran goes with its case.
    while (g_source_remove_by_user_data(&once)) {
    }
  }
  loop.SetPassHook(nullptr);
  g_source_destroy(counter);
  g_source_unref(counter);
}

}  // namespace
}  // namespace qv::test
