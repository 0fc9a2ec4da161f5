#include "platform/loop/timer.h"

#include "platform/loop/event_loop.h"

namespace qv {

Timer::Timer(EventLoop& loop, int32_t intervalMs, bool enabled)
    : loop_(loop), interval_(intervalMs), enabled_(enabled) {
  id_ = loop_.RegisterTimer(this);
}

Timer::~Timer() { loop_.UnregisterTimer(id_); }

void Timer::SetInterval(int32_t ms) {
  interval_ = ms < 0 ? 0 : ms;
  if (enabled_)
    loop_.RestartTimer(id_);
  else
    loop_.TimerChanged(id_);
}

void Timer::SetEnabled(bool on) {
  enabled_ = on;
  if (on)
    loop_.RestartTimer(id_);
  else
    loop_.TimerChanged(id_);
}

bool Timer::InHandler() const { return loop_.TimerRunning(id_); }

}  // namespace qv
