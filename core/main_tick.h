// The main tick: the 50 ms heartbeat of the table window, which runs the
// armed tasks of the scheduler (core/scheduler.h) in their fixed order.
#pragma once

#include "core/scheduler.h"

namespace qv {

class Client;

// One firing of the main tick, the Timer event of the table window's
// TimerBong.
void TimerBong_Timer(Client& c);

}  // namespace qv
