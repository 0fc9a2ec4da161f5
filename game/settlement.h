// The end of a hand: the score sheets.
#pragma once

#include "core/frame.h"

namespace qv {

class Client;

// Shows the score sheets of a settlement frame (message 9).
void ShowSettlement(Client& c, Frame& message);

}  // namespace qv
