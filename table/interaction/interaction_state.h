// State of the table's buttons and the player's turn.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

struct InteractionState {
  int16_t g_bAwaitFirstReady = -1;  // the ready button waits for the first ready
  int16_t g_bMyTurn = 0;
  int16_t g_bReadyPressed = 0;
  int16_t g_aAnNiuState2 = 0;       // the ready button's state

  int16_t g_iRaisedCount = 0;       // raised own cards

  // Shown plays per seat: card-image indexes in 0-19, the count in 20.
  using ShownList = std::array<std::array<int16_t, 21>, 3>;
  ShownList g_aShownCards{};      // the seat's latest play
};

}  // namespace qv
