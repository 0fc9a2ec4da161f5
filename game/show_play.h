// Showing a play the server reports (message 6) on the table.
#pragma once

#include "core/frame.h"

namespace qv {

class Client;

void ShowPlay(Client& c, const Frame& frame);

}  // namespace qv
