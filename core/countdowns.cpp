#include "core/countdowns.h"

namespace qv {

// The countdowns and their time-out actions are not built yet.
void TurnCountdownTask(Client&) {}
void BidCountdownTask(Client&) {}

}  // namespace qv
