// Windows of chat and speech: the chat history, the quick phrases, the
// dialect chooser with its hint, and the speech bubble.
#pragma once

#include "platform/ui_controls.h"
#include "platform/ui_window.h"

namespace qv {

class Client;

// The chat history; measures in pixels.
class Talk : public Window {
 public:
  explicit Talk(Client& client);
  Client& client;
  ListBox Text1{*this, u"Text1"};
  PictureBox Pic1{*this, u"Pic1"};  // the background for the small table
  Label Label1{*this, u"Label1"};   // close
};

// The quick phrases: two lists on the same spot; measures in twips.
class huifu : public Window {
 public:
  explicit huifu(Client& client);
  Client& client;
  ListBox List1{*this, u"List1"};
  ListBox List2{*this, u"List2"};
  PictureBox Pic1{*this, u"Pic1"};
  Label Label1{*this, u"Label1"};
};

class FrmDialect : public Window {
 public:
  explicit FrmDialect(Client& client);
  Client& client;
  ControlArray<Label> Lbl_dialect{*this, u"Lbl_dialect", {0}, {240, 480, 1455, 375}};
  ControlArray<Image> Img_scr{*this, u"Img_scr", {0, 1}};  // page up, page down
};

// The hint beside the dialect chooser.
class frmTiShi : public Window {
 public:
  explicit frmTiShi(Client& client);
  Client& client;
};

// A seat's speech bubble; several instances, found by caption and tag.
class frmSpeakBox : public Window {
 public:
  explicit frmSpeakBox(Client& client);
  Client& client;
  TimerControl tmrFadeIn{*this, u"tmrFadeIn", 1, false};
  Label labPhrase{*this, u"labPhrase", {0, 0, 2100, 750}};
  PictureBox picSplash{*this, u"picSplash"};
  ControlArray<Image> imgSpeakBox{*this, u"imgSpeakBox", {0, 1, 2, 3, 4}};
};

}  // namespace qv
