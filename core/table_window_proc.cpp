#include "core/table_window_proc.h"

#include "core/client.h"
#include "core/leave.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/socks5.h"
#include "core/transport.h"
#include "table/layout/picture_tables.h"
#include "table/interaction/clock.h"

namespace qv {

namespace {

// Leaves the table at the lobby's word: the leave frame only while
// connected, then the disconnection.
void LeaveForLobby(Client& c) {
  if (c.Winsock1.State() == Winsock::sckConnected) {
    DisarmTask(c.sched, TASK_WATCHDOG);
    c.sched.g_aTaskTicks[TASK_WATCHDOG] = 0;
    LeaveTable(c);
  }
  DisconnectTable(c);
}

void ConnectAgain(Client& c) {
  MainForm& t = c.forms.MainForm();
  c.net.g_bDirectReceive = -1;
  c.login.g_aLoginFrame[kFrameMsgNo] = MSG_LOGIN;
  StartConnection(c);
  c.interaction.g_aAnNiuState[2] = 0;
  LoadResourcePicture(c, c.layout.g_aAnNiuPicIds[4], u"GIF", t.AnNiu(2));
  HideClock(c);
}

}  // namespace

void StartConnection(Client& c) {
  switch (c.launch.ProxyType) {
    case PROXY_DIRECT:
      ResetRings(c);
      c.Winsock1.RemoteHost = c.launch.g_sServerHost;
      c.Winsock1.RemotePort = c.launch.g_iServerPort;
      if (c.Winsock1.State() != Winsock::sckClosed) c.Winsock1.Close();
      c.Winsock1.Connect();
      c.forms.MainForm().TimerBong.SetEnabled(true);
      ArmTask(c.sched, TASK_LOGIN);
      break;
    case PROXY_SOCKS5:
      DisarmTask(c.sched, TASK_LOGIN);
      // A socket still open is closed first, as on the direct path.
      if (c.Winsock1.State() != Winsock::sckClosed) c.Winsock1.Close();
      ConnectToSock5Server(c, c.Winsock1);
      break;
    default:
      break;  // no connection
  }
}

int32_t TableWindowProc(Client& c, int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
  switch (msg) {
    case HALLMSG_IN_GAME: {
      HWND hall = FindHall(c);
      if (hall) c.windows->PostMessageA(hall, c.game.g_bGameRunning ? HALLMSG_IN_GAME : HALLMSG_LEAVE, 0, 0);
      return 0;
    }
    case HALLMSG_CONNECTED: {
      HWND hall = FindHall(c);
      if (!hall) return 0;
      if (c.login.g_bSocketConnected) {
        c.windows->PostMessageA(hall, HALLMSG_STILL_CONNECTED, 0, 0);
      } else if (c.game.g_bGameRunning) {
        c.windows->PostMessageA(hall, HALLMSG_IN_GAME, 0, 0);
      } else {
        LeaveForLobby(c);
        c.windows->PostMessageA(hall, HALLMSG_LEAVE, 0, 0);
      }
      return 0;
    }
    case HALLMSG_LEAVE:
      LeaveForLobby(c);  // no answer
      return 0;
    case HALLMSG_CONNECT:
      ConnectAgain(c);
      return 0;
    default:
      return c.desktop.CallWindowProcA(c.core.g_iOldWndProc, hWnd, msg, wParam, lParam);
  }
}

void InstallTableWindowProc(Client& c, MainForm& t) {
  int32_t proc = c.desktop.AddWndProc(
      [&c](int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) { return TableWindowProc(c, hWnd, msg, wParam, lParam); });
  c.core.g_iOldWndProc = c.desktop.SetWindowLongA(t.hWnd(), GWL_WNDPROC, proc);
  // Other programs reach the table by its caption; their messages run the
  // window's procedure as events of the loop.
  int32_t hWnd = t.hWnd();
  c.core.g_iTableDirectoryHandle = c.windows->RegisterWindow(t.Caption(), [&c, hWnd](const WindowMessage& m) {
    return int64_t{c.desktop.SendMessageA(hWnd, m.msg, static_cast<int32_t>(m.wParam), static_cast<int32_t>(m.lParam))};
  });
}

void RemoveTableWindowProc(Client& c, MainForm& t) {
  if (c.core.g_iOldWndProc) c.desktop.SetWindowLongA(t.hWnd(), GWL_WNDPROC, c.core.g_iOldWndProc);
  if (c.core.g_iTableDirectoryHandle) c.windows->UnregisterWindow(c.core.g_iTableDirectoryHandle);
  c.core.g_iTableDirectoryHandle = 0;
}

}  // namespace qv
