#include "core/waits.h"

#include <cmath>

#include "platform/loop/event_loop.h"

namespace qv {

void SleepSeconds(EventLoop& loop, float seconds) {
  double ms = std::nearbyint(static_cast<double>(seconds) * 1000.0);  // halves to even
  if (ms > 0) loop.SleepBlocking(static_cast<int64_t>(ms) * 1000);
}

void WaitSeconds(EventLoop& loop, float seconds) {
  Clock& clock = loop.clock();
  const float start = clock.SecondsSinceMidnight();
  const int64_t startMicros = clock.NowMicros();
  const int64_t deadline = startMicros + static_cast<int64_t>(std::ceil(static_cast<double>(seconds) * 1e6));
  for (;;) {
    float elapsed = clock.SecondsSinceMidnight() - start;
    if (elapsed < 0) elapsed += 86400.0f;  // the clock started again at midnight
    if (elapsed > seconds) return;
    // The single-precision clock can lag the deadline by a few
    // milliseconds late in the day: past it, pump a millisecond at a time.
    int64_t now = clock.NowMicros();
    loop.PumpOnce(deadline > now ? deadline : now + 1000);
  }
}

void WaitMilliseconds(EventLoop& loop, int16_t ms) {
  if (ms <= 0) return;
  // The counter is read as a 32-bit number that wraps; the wait itself is
  // measured on the loop's monotonic time, so a wrap cannot stretch it.
  const int64_t deadline = loop.NowMicros() + static_cast<int64_t>(ms) * 1000;
  while (loop.NowMicros() < deadline) loop.PumpOnce(deadline);
}

}  // namespace qv
