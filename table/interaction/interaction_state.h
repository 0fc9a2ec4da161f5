// State of the table's buttons and the player's turn.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

struct InteractionState {
  int16_t g_bAwaitFirstReady = -1;  // the ready button waits for the first ready
  int16_t g_bMyTurn = 0;
  int16_t g_bReadyPressed = 0;
  // The table buttons' states (element 2: -1 while the ready button is
  // locked) and highlight flags; the action and bid buttons' highlights.
  std::array<int16_t, 9> g_aAnNiuState{};
  std::array<bool, 9> g_aAnNiuHover{};
  std::array<bool, 6> g_aOperationHover{};
  std::array<bool, 7> g_aJiaofenHover{};
};

}  // namespace qv
