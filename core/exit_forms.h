// The leave dialog, the notice after another player's exit, a closed table
// or a failed reconnection, and the hidden reconnect window.
#pragma once

#include "core/frame.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_window.h"

namespace qv {

class Client;

inline constexpr char16_t kReconnecting[] = u"正在重新连接服务器...";
inline constexpr char16_t kReconnectFailed[] = u"重连失败，请检查您的网络！";

// The leave dialog: shows one of its three picture boxes' pictures as its
// background, by the state of the table.
class frmExit : public Window {
 public:
  explicit frmExit(Client& client);
  void Form_Load() override;
  void pbCloseMe_Click();  // confirm: leave the table for the lobby
  void pbCancel_Click();
  Client& client;
  PictureBox Pic1{*this, u"Pic1"};  // no game runs, or watching
  PictureBox Pic2{*this, u"Pic2"};  // a game runs
  PictureBox Pic3{*this, u"Pic3"};  // the seat change runs
  Image pbCloseMe{*this, u"pbCloseMe"};
  Image pbCancel{*this, u"pbCancel"};
};

class frmOtherExit : public Window {
 public:
  explicit frmOtherExit(Client& client);
  void Form_Load() override;
  void imgOK_Click();      // back to the lobby
  void imgCancel_Click();  // look at the table
  Client& client;
  Label Label1{*this, u"Label1"};
  Image imgOK{*this, u"imgOK"};
  Image imgCancel{*this, u"imgCancel"};
};

// Loaded hidden when the link is lost; its timers drive the reconnection:
// an attempt every 3 seconds, 21 at most, then the notice.
class frmReconnect : public Window {
 public:
  explicit frmReconnect(Client& client);
  void Form_Load() override;
  void TimerReconnect_Timer();
  void TimerCount_Timer();
  void pbReconnect_Click();  // reconnect now
  void pbCancel_Click();     // give up
  Client& client;
  Label lbReconnect{*this, u"lbReconnect"};
  Label lbTime{*this, u"lbTime"};
  Image pbReconnect{*this, u"pbReconnect", {0, 0, 65 * 15, 30 * 15}};
  Image pbCancel{*this, u"pbCancel", {0, 0, 65 * 15, 30 * 15}};
  TimerControl TimerReconnect{*this, u"TimerReconnect", 1, false};
  TimerControl TimerCount{*this, u"TimerCount", 3000, false};
};

// Every pop-up is translucent (alpha 200) on the systems that can show it
// so: the NT family, versions 5 and 6.
void MakePopupTranslucent(Client& c, Window& popup);

// Places a window centred over the table window, its size kept.
void CentreOverTable(Client& c, Window& w);

// The leave dialog's picture: "are you sure" when no game runs or the
// client only watches, "a game runs" while one does, and "the game is about
// to start" whenever the seat change runs, whatever else holds.
void ChooseLeaveDialogPicture(Client& c, frmExit& dialog);

// What the exit button and Esc do with the leave dialog: a visible dialog is
// hidden; otherwise it gets its picture, is centred over the table window
// and shown.
void ToggleLeaveDialog(Client& c);

// Shows frmOtherExit with the notice its Label1 carries: topmost, its size
// kept, centred over the table window.
void ShowOtherExitNotice(Client& c);

// One reconnection attempt: the kept login frame becomes the reconnect
// request (message 28 with the echo bytes and the game serial), and the
// socket connects again, directly or through the proxy.
void Reconnect(Client& c, Frame& frame);

}  // namespace qv
