// The link to the lobby window: bare window messages both ways, and the
// screen handed back and forth. A missing lobby window means the lobby
// program has ended; handing the screen over then ends the client too.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/window_directory.h"

namespace qv {

class Client;

inline constexpr uint32_t HALLMSG_CONNECT = 22;
inline constexpr uint32_t HALLMSG_CONNECTED = 771;
inline constexpr uint32_t HALLMSG_LEAVE = 1024;
inline constexpr uint32_t HALLMSG_IN_GAME = 1125;
inline constexpr uint32_t HALLMSG_STILL_CONNECTED = 1126;
inline constexpr uint32_t HALLMSG_HAND_STARTED = 1127;

struct LobbyLinkState {
  std::u16string g_sLobbyTitle;  // the lobby window's title
  HWND g_iLobbyHwnd = 0;         // the last handle the main tick found for it
};

// FindWindowA with the lobby title; 0 when the title is empty or no window
// has it.
HWND FindHall(Client& c);

void PostToHall(Client& c, uint32_t msg);
void RestoreHall(Client& c);
void MinimizeHall(Client& c);
// Gives the screen back to the lobby: the table window minimised, the lobby
// window restored. Ends the process when the lobby window is gone.
void HandBackToLobby(Client& c);

}  // namespace qv
