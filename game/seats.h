// The per-hand reset of the seat records and the hand's values.
#pragma once

#include "game/game_state.h"

namespace qv {

// Both return the hand-related part of the state to its starting values:
// every seat's subtotal, landlord flag, card count and final score to 0, every
// card entry's picture slot to -1 (the codes stay), the player-information
// count to 0, the wild card to -1 and the game-running flag to 0. Names,
// seat flags, play positions and the hand on the table are left alone.
// InitHandState is the new-hand sequence's name, ResetHandState the leave
// sequence's; they do the same.
void InitHandState(GameState& g);
void ResetHandState(GameState& g);

}  // namespace qv
