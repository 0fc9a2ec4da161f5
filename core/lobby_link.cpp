#include "core/lobby_link.h"

#include "core/client.h"
#include "core/main_form.h"

namespace qv {

namespace {
bool Blank(const std::u16string& s) { return s.find_first_not_of(u' ') == std::u16string::npos; }

void SysCommandToHall(Client& c, int64_t command) {
  if (Blank(c.lobby.g_sLobbyTitle)) return;
  HWND h = c.windows->FindWindowA(c.lobby.g_sLobbyTitle);
  if (h == 0) c.process.End(0, "the lobby window is gone");
  c.windows->SendMessageA(h, WM_SYSCOMMAND, command, 0);
}
}  // namespace

HWND FindHall(Client& c) {
  if (c.lobby.g_sLobbyTitle.empty()) return 0;
  return c.windows->FindWindowA(c.lobby.g_sLobbyTitle);
}

void PostToHall(Client& c, uint32_t msg) {
  if (c.lobby.g_sLobbyTitle.empty()) return;
  HWND h = c.windows->FindWindowA(c.lobby.g_sLobbyTitle);
  if (h != 0) c.windows->PostMessageA(h, msg, 0, 0);
}

void RestoreHall(Client& c) { SysCommandToHall(c, SC_RESTORE); }

void MinimizeHall(Client& c) { SysCommandToHall(c, SC_MINIMIZE); }

void HandBackToLobby(Client& c) {
  c.lobby.g_iLobbyHwnd = FindHall(c);
  if (c.lobby.g_iLobbyHwnd == 0) c.process.End(0, "the lobby window is gone");
  c.forms.MainForm().SetWindowState(vbMinimized);
  RestoreHall(c);
}

}  // namespace qv
