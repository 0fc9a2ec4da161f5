// The one place where the client acts on what the game server sends.
#pragma once

#include "core/frame.h"

namespace qv {

class Client;

// Keeps the frame's echo bytes (but for a reconnect reply), runs the branch
// of its message number, and hands the props plug-in what is its. A run-time
// error anywhere below restores the lobby window and ends the process.
void DispatchFrame(Client& c, Frame& message);

}  // namespace qv
