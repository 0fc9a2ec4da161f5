// The settings dialog: dialect, music, sound, table colour and video rows;
// measures in pixels.
#pragma once

#include "platform/ui_controls.h"
#include "platform/ui_window.h"

namespace qv {

class Client;

class VosSet : public Window {
 public:
  explicit VosSet(Client& client);
  Client& client;
  ControlArray<Image> Command1{*this, u"Command1", {0, 1}};  // OK, Cancel
  ControlArray<Image> Command2{*this, u"Command2", {0}};     // the row buttons
};

}  // namespace qv
