// The timer control: `Interval` in milliseconds, `Enabled`, and the Timer
// event.
//
// Setting Enabled true, or the interval while enabled, starts a new period.
// An interval of 0 never fires. A late timer fires once (no backlog), and a
// timer never fires while its own handler runs, even when the handler lets
// events run.
#pragma once

#include <cstdint>
#include <functional>

namespace qv {

class EventLoop;

class Timer {
 public:
  explicit Timer(EventLoop& loop, int32_t intervalMs = 0, bool enabled = true);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  int32_t Interval() const { return interval_; }
  void SetInterval(int32_t ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);

  // True while the Timer event's handler runs.
  bool InHandler() const;

  // The Timer event.
  std::function<void()> onTimer;

 private:
  EventLoop& loop_;
  uint64_t id_ = 0;
  int32_t interval_ = 0;
  bool enabled_ = true;
};

}  // namespace qv
