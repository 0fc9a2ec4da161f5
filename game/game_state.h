// The card game's state: seat records, the hand on the table and the
// candidate tables.
#pragma once

namespace qv {

struct GameState {};

}  // namespace qv
