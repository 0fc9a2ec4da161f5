#include "core/exit_forms.h"

#include <string>

#include "chat/sound.h"
#include "core/client.h"
#include "core/client_frames.h"
#include "core/leave.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/socks5.h"
#include "core/waits.h"
#include "game/clear_table.h"
#include "game/seats.h"
#include "props/prop_plugin.h"
#include "table/layout/dialog_faces.h"
#include "table/layout/picture_tables.h"

namespace qv {

namespace {

std::u16string Seconds(int16_t n) {
  std::u16string out;
  for (char ch : std::to_string(n)) out += static_cast<char16_t>(ch);
  return out + u" 秒后自动重连";
}

// The table goes down: disconnected, the hand reset, the table cleared.
void TearDown(Client& c) {
  DisconnectTable(c);
  ResetHandState(c.game);
  ClearTable(c);
}

}  // namespace

void CentreOverTable(Client& c, Window& w) {
  MainForm& t = c.forms.MainForm();
  w.SetTop(t.Top() + (t.Height() - w.Height()) / 2);
  w.SetLeft(t.Left() + (t.Width() - w.Width()) / 2);
}

void MakePopupTranslucent(Client& c, Window& popup) {
  OsVersionInfo v = c.desktop.GetVersionExA();
  if (v.platformId != 2 || (v.majorVersion != 5 && v.majorVersion != 6)) return;
  SetWindowAlpha(c, popup.hWnd(), 200);
}

void ChooseLeaveDialogPicture(Client& c, frmExit& dialog) {
  dialog.SetPicture(Picture{});
  dialog.SetPicture(c.game.g_bGameRunning == 0 || c.launch.g_bSpectator ? dialog.Pic1.GetPicture()
                                                                         : dialog.Pic2.GetPicture());
  if (c.dispatch.g_bShuffling) {
    dialog.SetPicture(Picture{});
    dialog.SetPicture(dialog.Pic3.GetPicture());
  }
}

void ToggleLeaveDialog(Client& c) {
  if (Window* open = c.forms.Loaded(u"frmExit"); open && open->Visible()) {
    open->Hide();
    return;
  }
  frmExit& dialog = c.forms.frmExit();
  ChooseLeaveDialogPicture(c, dialog);
  CentreOverTable(c, dialog);
  dialog.Show();
}

void ShowOtherExitNotice(Client& c) {
  frmOtherExit& notice = c.forms.frmOtherExit();
  c.desktop.SetWindowPos(notice.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  CentreOverTable(c, notice);
  notice.Show();
  if (c.core.onNoticeShown) c.core.onNoticeShown(notice.Label1.Caption());
}

// --- The leave dialog ---

frmExit::frmExit(Client& c) : Window(c.desktop, u"frmExit"), client(c) {
  SetCaption(u"退出");
  SetScaleMode(vbPixels);
  Move(0, 0, dialog_face::kWidth * 15, dialog_face::kHeight * 15);
  const char16_t* pictures[] = {u"leave: sure?", u"leave: game runs", u"leave: seat change"};
  PictureBox* boxes[] = {&Pic1, &Pic2, &Pic3};
  for (int i = 0; i < 3; ++i) {
    boxes[i]->SetVisible(false);
    boxes[i]->SetPicture(Picture::FromDesign(pictures[i], dialog_face::kWidth, dialog_face::kHeight));
  }
  SetPicture(Pic2.GetPicture());
  pbCloseMe.SetStretch(true);
  pbCancel.SetStretch(true);
  pbCloseMe.on.Click = [this] { pbCloseMe_Click(); };
  pbCancel.on.Click = [this] { pbCancel_Click(); };
}

void frmExit::Form_Load() {
  Client& c = client;
  MakePopupTranslucent(c, *this);
  pbCloseMe.SetWidth(65);
  pbCloseMe.SetHeight(30);
  LoadResourcePicture(c, c.layout.g_aDialogButtonPicIds[0], u"GIF", pbCloseMe);
  pbCancel.SetWidth(65);
  pbCancel.SetHeight(30);
  LoadResourcePicture(c, c.layout.g_aDialogButtonPicIds[2], u"GIF", pbCancel);
  // Under the question on the dialog's picture, confirm left of cancel, the
  // pair centred (dialog pixels).
  pbCloseMe.Move(67, dialog_face::kButtonTop);
  pbCancel.Move(162, dialog_face::kButtonTop);
  ChooseLeaveDialogPicture(c, *this);
}

void frmExit::pbCancel_Click() { Unload(); }

void frmExit::pbCloseMe_Click() {
  Client& c = client;
  if (c.props.Prop_GameDllState > 0) {
    if (c.props.g_oPropDll) c.props.g_oPropDll->UpdataMyProp(false);
    WaitSeconds(c.loop, 0.25f);
  }
  if (c.Winsock1.State() == Winsock::sckConnected) {
    DisarmTask(c.sched, TASK_WATCHDOG);
    c.sched.g_aTaskTicks[TASK_WATCHDOG] = 0;
    LeaveTable(c);
  }
  c.game.g_bTableCleared = 0;
  TearDown(c);
  c.core.g_bLeaving = -1;
  HandBackToLobby(c);
  Unload();
}

// --- The notice ---

frmOtherExit::frmOtherExit(Client& c) : Window(c.desktop, u"frmOtherExit"), client(c) {
  SetCaption(u"退出");
  Move(0, 0, dialog_face::kWidth * 15, dialog_face::kHeight * 15);
  SetPicture(Picture::FromDesign(u"notice", dialog_face::kWidth, dialog_face::kHeight));
  // The notice's words fill the upper part of the picture; the two choices
  // stand side by side under them, back to the lobby on the left.
  Label1.SetBackStyle(vbTransparent);
  Label1.SetAlignment(vbCenter);
  Label1.SetWordWrap(true);
  Label1.Move(20 * 15, 36 * 15, 255 * 15, 64 * 15);
  imgOK.SetPicture(Picture::FromDesign(u"返回大厅", 94, 28));
  imgCancel.SetPicture(Picture::FromDesign(u"查看牌局", 94, 28));
  imgOK.Move(43 * 15, dialog_face::kButtonTop * 15, 94 * 15, 28 * 15);
  imgCancel.Move(158 * 15, dialog_face::kButtonTop * 15, 94 * 15, 28 * 15);
  imgOK.on.Click = [this] { imgOK_Click(); };
  imgCancel.on.Click = [this] { imgCancel_Click(); };
}

void frmOtherExit::Form_Load() { MakePopupTranslucent(client, *this); }

void frmOtherExit::imgOK_Click() {
  Client& c = client;
  c.game.g_bTableCleared = 0;
  TearDown(c);
  Unload();
  HandBackToLobby(c);
}

void frmOtherExit::imgCancel_Click() {
  Client& c = client;
  if (c.game.g_bGameRunning) return;  // the notice stays while a game runs
  c.game.g_bGameOverPending = -1;
  c.forms.MainForm().SetWindowState(vbNormal);
  Unload();
}

// --- Reconnection ---

void Reconnect(Client& c, Frame& frame) {
  MainForm& t = c.forms.MainForm();
  t.Sysmsg(0).Clear();
  t.Sysmsg(1).Clear();
  t.Sysmsg(0).AddItem(kReconnecting);

  MakeReconnectFrame(c, frame);

  c.net.g_bDirectReceive = -1;
  c.Winsock1.Close();
  switch (c.launch.ProxyType) {
    case PROXY_DIRECT: {
      // A frame the broken link delivered only in part would misalign every
      // frame of the new one: the ring keeps its whole frames only.
      TransportState& n = c.net;
      int32_t whole = RingWaiting(n.g_iRecvWritePos, n.g_iRecvReadPos) / kFrameSize * kFrameSize;
      n.g_iRecvWritePos = (n.g_iRecvReadPos + whole) % kRingSize;
      c.Winsock1.Connect();
      ArmTask(c.sched, TASK_LOGIN);
      break;
    }
    case PROXY_SOCKS5:
      DisarmTask(c.sched, TASK_LOGIN);
      ConnectToSock5Server(c, c.Winsock1);
      break;
    default:
      break;
  }
}

frmReconnect::frmReconnect(Client& c) : Window(c.desktop, u"frmReconnect"), client(c) {
  lbReconnect.SetAutoSize(true);
  lbTime.SetAutoSize(true);
  lbReconnect.SetCaption(u"发现网络断开，需要重连吗？");
  lbTime.SetCaption(u"30 秒后自动重连");
  pbReconnect.SetStretch(true);
  pbCancel.SetStretch(true);
  TimerReconnect.onTimer = [this] { TimerReconnect_Timer(); };
  TimerCount.onTimer = [this] { TimerCount_Timer(); };
  pbReconnect.on.Click = [this] { pbReconnect_Click(); };
  pbCancel.on.Click = [this] { pbCancel_Click(); };
}

void frmReconnect::Form_Load() {
  Client& c = client;
  MakePopupTranslucent(c, *this);
  pbReconnect.SetWidth(65 * 15);
  pbReconnect.SetHeight(30 * 15);
  LoadResourcePicture(c, c.layout.g_aDialogButtonPicIds[0], u"GIF", pbReconnect);
  pbCancel.SetWidth(65 * 15);
  pbCancel.SetHeight(30 * 15);
  LoadResourcePicture(c, c.layout.g_aDialogButtonPicIds[2], u"GIF", pbCancel);
  c.core.ReconnectCount = 0;
  c.core.g_iReconnectCountdown = 0;
  lbTime.SetCaption(Seconds(0));
  TimerReconnect.SetEnabled(true);
  TimerCount.SetEnabled(false);
}

void frmReconnect::TimerReconnect_Timer() {
  CoreState& s = client.core;
  --s.g_iReconnectCountdown;
  lbTime.SetCaption(Seconds(s.g_iReconnectCountdown));
  if (s.g_iReconnectCountdown < 1) {
    TimerReconnect.SetEnabled(false);
    s.g_iReconnectCountdown = 0;
    lbTime.SetCaption(Seconds(0));
    TimerCount.SetEnabled(true);
    Hide();
  }
}

void frmReconnect::TimerCount_Timer() {
  Client& c = client;
  if (c.Winsock1.State() == Winsock::sckConnected) {
    TimerCount.SetEnabled(false);
    Unload();
    return;
  }
  if (c.core.ReconnectCount > 20) {
    TimerCount.SetEnabled(false);
    c.game.g_bGameRunning = 0;
    if (c.props.Prop_GameDllState > 0) StopPropPlugin(c, 0);
    c.forms.frmOtherExit().Label1.SetCaption(kReconnectFailed);
    ShowOtherExitNotice(c);
    return;  // given up: loaded and hidden, both timers off
  }
  ++c.core.ReconnectCount;
  Reconnect(c, c.login.g_aLoginFrame);
}

void frmReconnect::pbReconnect_Click() {
  TimerReconnect.SetEnabled(false);
  client.core.g_iReconnectCountdown = 0;
  lbTime.SetCaption(Seconds(0));
  TimerCount.SetEnabled(true);
  Hide();
}

void frmReconnect::pbCancel_Click() {
  Client& c = client;
  if (c.Winsock1.State() != Winsock::sckConnected) {
    c.forms.MainForm().SetWindowState(vbMinimized);
    RestoreHall(c);
    c.game.g_bTableCleared = 0;
    TearDown(c);
  }
  Unload();
}

}  // namespace qv
