// Leaving the table without ending the process: the leave frame, the
// disconnection, and the closing of the table when another player quits or
// the server closes it.
#pragma once

namespace qv {

class Client;

// Tears the table connection down: the main tick's tasks and both socket
// timers off, the socket closed, the seats, records, panels, chat history
// and bubbles cleared, the plug-in stopped, the table window minimised. The
// send and receive rings are left as they are.
void DisconnectTable(Client& c);

// Tells the server the player leaves (written straight to the socket, only
// while connected; queued frames stay unsent), stops the video chat and the
// main tick, and waits 0.4 s (0.8 s after an accepted reconnect) letting
// events run, sent or not.
void LeaveTable(Client& c);

// Another player quit or the server closed the table: the main tick stops,
// the two other seats are cleared, the socket closes, the window blocks for
// 2 s, both rings are emptied and the notice shows on top of the table.
void CloseTableOnExit(Client& c);

}  // namespace qv
