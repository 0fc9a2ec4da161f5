// State of the table's buttons and the player's turn.
#pragma once

#include <cstdint>

namespace qv {

struct InteractionState {
  int16_t g_bAwaitFirstReady = -1;  // the ready button waits for the first ready
  int16_t g_bMyTurn = 0;
  int16_t g_bReadyPressed = 0;
  int16_t g_aAnNiuState2 = 0;       // the ready button's state
  int16_t g_bWord1Hover = 0;
  int16_t g_bWord2Hover = 0;
};

}  // namespace qv
