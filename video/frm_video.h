// The video window: one class, three instances (the own camera and the two
// other seats). Borderless, painted with the skin of its size.
#pragma once

#include "platform/ui_controls.h"
#include "platform/ui_window.h"

namespace qv {

class Client;

class frm_Video : public Window {
 public:
  frm_Video(Client& client, std::u16string instanceName);
  Client& client;
  VideoDisplayHost vshow1{*this, u"vshow1"};
  ControlArray<Image> ImgCmd{*this, u"ImgCmd", {0, 1, 2}};  // close, enlarge, shrink
};

// Opens the own camera the first time it can (once per settlement).
void OpenLocalVideo(Client& c);

}  // namespace qv
