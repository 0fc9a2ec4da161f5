// The table window's own procedure: it answers the lobby's messages and
// passes every other message on to the procedure it replaced.
#pragma once

#include <cstdint>

namespace qv {

class Client;
class MainForm;

// Puts TableWindowProc in front of the table window's procedure and makes
// the window findable by its caption for the lobby.
void InstallTableWindowProc(Client& c, MainForm& t);
// Puts the previous procedure back.
void RemoveTableWindowProc(Client& c, MainForm& t);

// Starts the connection to the game server by the launch's connection mode:
// directly (the main tick then logs in), through the SOCKS5 proxy, or not at
// all. A socket still open is closed first.
void StartConnection(Client& c);

int32_t TableWindowProc(Client& c, int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam);

}  // namespace qv
