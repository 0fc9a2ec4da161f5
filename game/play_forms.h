// The two small pop-ups of the play action: the reading chooser and the
// illegal-play notice.
#pragma once

#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_window.h"

namespace qv {

class Client;

// The reading chooser: four readings a page, the page state in lbNext's
// caption. While it is open the table window is disabled; a choice or
// cancel enables it again and unloads the chooser. Measures in pixels.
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

  // Lays the window out for the scale and the number of readings.
  void Form_Load() override;
  void Form_MouseMove(int16_t button, int16_t shift, float x, float y) override;
  void imgnext_Click();
  void imgCancel_Click();
  void imgnext_MouseMove();
  void imgCancel_MouseMove();
};

// The illegal-play notice. Loading it shows it centred over the table.
class ChuPai : public Window {
 public:
  explicit ChuPai(Client& client);
  Client& client;
  Label Label1{*this, u"Label1", {160 * 15, 0, 17 * 15, 17 * 15}};  // over the close mark

  void Form_Load() override;
};

}  // namespace qv
