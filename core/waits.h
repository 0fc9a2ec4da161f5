// The three waits: one that blocks the window, two that let pending window
// events run while they wait, on two different clocks.
#pragma once

#include <cstdint>

namespace qv {

class EventLoop;

// Blocks for seconds × 1,000 milliseconds (rounded, halves to even); no
// event runs meanwhile.
void SleepSeconds(EventLoop& loop, float seconds);

// Waits on the seconds-since-midnight clock until more than `seconds` have
// passed, letting events run. A wait across midnight ends on time.
void WaitSeconds(EventLoop& loop, float seconds);

// Waits on the millisecond counter until `ms` have passed, letting events
// run; 0 or less returns at once without running any event. A wait across
// the counter's wrap ends on time.
void WaitMilliseconds(EventLoop& loop, int16_t ms);

}  // namespace qv
