// The client's one time base and the two clocks read from it.
//
// Every reading of time in the client goes through a Clock: the event loop,
// the waits, the timers and the millisecond counter. In production the clock
// follows the machine; in tests it is virtual and moves only when the loop
// has nothing left to do before the next due event.
#pragma once

#include <cstdint>

namespace qv {

// A local date and time of day, as the calendar and the wall clock give them.
struct LocalDateTime {
  int year = 0;
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class Clock {
 public:
  // A real clock follows CLOCK_MONOTONIC and the local time of day; a virtual
  // clock starts at 0 and moves only through AdvanceTo.
  static Clock Real();
  static Clock Virtual(double secondsSinceMidnightAtStart = 36000.0,
                       uint32_t counterAtStart = 1000000);

  bool IsVirtual() const { return virtual_; }

  // Microseconds since the clock was made; never goes back.
  int64_t NowMicros() const;

  // The system millisecond counter, taken as a signed 32-bit number: it
  // wraps past 2,147,483,647 to negative values, as the platform's does.
  int32_t TimeGetTime() const;

  // Seconds since midnight, single precision; starts again from 0 at
  // midnight.
  float SecondsSinceMidnight() const;

  // The local date and time. A virtual clock's date is 1 January 2000 unless
  // set, and moves to the next day at each midnight it passes.
  LocalDateTime LocalNow() const;
  // Virtual clocks only: the date of the day the clock started on.
  void SetLocalDate(int year, int month, int day);

  // Virtual clocks only: move time forward to `micros` (never back).
  void AdvanceTo(int64_t micros);

 private:
  Clock() = default;
  bool virtual_ = false;
  int64_t originMonotonic_ = 0;  // real: CLOCK_MONOTONIC at creation, in µs
  int64_t virtualNow_ = 0;
  double midnightOffset_ = 0;    // seconds since midnight at creation
  uint32_t counterOrigin_ = 0;   // millisecond counter at creation
  int startYear_ = 2000, startMonth_ = 1, startDay_ = 1;  // virtual: the first day
};

}  // namespace qv
