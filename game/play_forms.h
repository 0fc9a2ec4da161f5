// The two small pop-ups of the play action: the reading chooser and the
// illegal-play notice.
#pragma once

#include "platform/ui_controls.h"
#include "platform/ui_window.h"

namespace qv {

class Client;

// Four readings a page; measures in pixels.
class frmSelect : public Window {
 public:
  explicit frmSelect(Client& client);
  Client& client;
  ControlArray<Label> lbSelect{*this, u"lbSelect", {0}, {16, 40, 245, 24}};
  Image imgnext{*this, u"imgnext", {48, 152, 73, 27}};
  Image imgCancel{*this, u"imgCancel", {160, 152, 73, 27}};
  Label lbNext{*this, u"lbNext"};
  Label lbCancel{*this, u"lbCancel"};
  PictureBox Pic1{*this, u"Pic1"};  // the background for the small table
};

class ChuPai : public Window {
 public:
  explicit ChuPai(Client& client);
  Client& client;
  Label Label1{*this, u"Label1", {160 * 15, 0, 17 * 15, 17 * 15}};  // over the close mark
};

}  // namespace qv
