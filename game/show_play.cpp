#include "game/show_play.h"

namespace qv {

// Showing the other seats' plays and the cards taken with a play is not
// built yet.
void ShowPlay(Client&, const Frame&) {}

}  // namespace qv
