// The task scheduler of the main tick: its ten task slots and the state the
// tick keeps between firings. Other parts of the client arm a task by
// setting its flag and zeroing its count, and disarm it by clearing the flag;
// they never call a task themselves. The tick itself is core/main_tick.h.
#pragma once

#include <array>
#include <cstdint>

#include "core/frame.h"

namespace qv {

class Client;

enum TaskSlot : int {
  TASK_SEND = 0,
  TASK_RECEIVE = 1,
  TASK_LOGIN = 2,
  TASK_FLASH = 3,
  TASK_SPARE = 4,
  TASK_WATCHDOG = 5,
  TASK_TURN_COUNTDOWN = 6,
  TASK_BID_COUNTDOWN = 7,
  TASK_STOPWATCH = 8,
  TASK_BUBBLE = 9,
};
inline constexpr int kTaskSlots = 10;

// Firings of the tick at which each task runs (0: never armed).
inline constexpr std::array<int16_t, kTaskSlots> kTaskPeriod = {1, 2, 4, 8, 0, 1, 20, 20, 0, 40};

// Receive looks without a frame during a game before the table is given up.
inline constexpr int32_t kRecvSilenceLimit = 5000;

struct SchedulerState {
  std::array<int16_t, kTaskSlots> g_aTaskEnabled{};  // -1 armed
  std::array<int16_t, kTaskSlots> g_aTaskTicks{};

  // Props requests held back after a settlement until the next deal.
  int16_t g_bParkMsg45A = 0;
  int16_t g_bParkMsg45B = 0;
  Frame g_aParkedFrameA{};
  Frame g_aParkedFrameB{};

  int16_t g_bHoldMsg21 = 0;         // a removal notice waits at the ring's head
  int32_t g_iRecvSilenceTicks = 0;  // receive looks without a frame
  int16_t g_bReconnectAllowed = 0;
  int16_t g_bCountdownsOn = 0;
  int16_t g_iChatFlashCount = 0;
  int16_t g_iSpeakSeat = 0;

  bool inTick = false;  // a firing is running
};

inline void ArmTask(SchedulerState& s, int slot) {
  s.g_aTaskEnabled[slot] = -1;
  s.g_aTaskTicks[slot] = 0;
}
inline void DisarmTask(SchedulerState& s, int slot) { s.g_aTaskEnabled[slot] = 0; }

}  // namespace qv
