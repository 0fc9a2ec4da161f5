// The leave dialog, the notice after another player's exit or a closed
// table, and the hidden reconnect window.
#pragma once

#include "platform/ui_controls.h"
#include "platform/ui_window.h"

namespace qv {

class Client;

// The leave dialog: shows one of its three picture boxes' pictures as its
// background, by the state of the table.
class frmExit : public Window {
 public:
  explicit frmExit(Client& client);
  Client& client;
  PictureBox Pic1{*this, u"Pic1"};  // no game runs, or watching
  PictureBox Pic2{*this, u"Pic2"};  // a game runs
  PictureBox Pic3{*this, u"Pic3"};  // the seat change runs
  Image pbCloseMe{*this, u"pbCloseMe"};
  Image pbCancel{*this, u"pbCancel"};
};

// The leave dialog's picture by the state of the table: the seat-change
// picture while the seat change runs, otherwise the plain question when no
// game runs or the player watches, and the in-game warning while a game runs.
void ChooseExitPicture(Client& c, frmExit& dialog);

class frmOtherExit : public Window {
 public:
  explicit frmOtherExit(Client& client);
  Client& client;
  Label Label1{*this, u"Label1"};
  Image imgOK{*this, u"imgOK"};
  Image imgCancel{*this, u"imgCancel"};
};

// Loaded hidden when the link is lost; its timers drive the reconnection.
class frmReconnect : public Window {
 public:
  explicit frmReconnect(Client& client);
  Client& client;
  Label lbReconnect{*this, u"lbReconnect"};
  Label lbTime{*this, u"lbTime"};
  Image pbReconnect{*this, u"pbReconnect", {0, 0, 65 * 15, 30 * 15}};
  Image pbCancel{*this, u"pbCancel", {0, 0, 65 * 15, 30 * 15}};
  TimerControl TimerReconnect{*this, u"TimerReconnect", 1, false};
  TimerControl TimerCount{*this, u"TimerCount", 3000, false};
};

}  // namespace qv
