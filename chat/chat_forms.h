// Windows of chat and speech: the chat history, the quick phrases, the
// dialect chooser with its hint, and the speech bubble.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_window.h"

namespace qv {

class Client;

// The chat history; measures in pixels. Loaded on first use, then only
// shown and hidden, so the history survives closing.
class Talk : public Window {
 public:
  explicit Talk(Client& client);
  void Form_Load() override;
  Client& client;
  ListBox Text1{*this, u"Text1"};
  PictureBox Pic1{*this, u"Pic1"};  // the background for the small table
  Label Label1{*this, u"Label1"};   // close
};

// The quick phrases: two lists on the same spot, read from chat.ini once,
// when the window loads; measures in twips.
class huifu : public Window {
 public:
  explicit huifu(Client& client);
  void Form_Load() override;
  Client& client;
  ListBox List1{*this, u"List1"};
  ListBox List2{*this, u"List2"};
  PictureBox Pic1{*this, u"Pic1"};
  Label Label1{*this, u"Label1"};
};

// The dialect chooser: one label per dialect of dialect.ini, nine to a page.
class FrmDialect : public Window {
 public:
  explicit FrmDialect(Client& client);
  void Form_Load() override;
  void Form_MouseMove(int16_t, int16_t, float, float) override;
  Client& client;
  ControlArray<Label> Lbl_dialect{*this, u"Lbl_dialect", {0}, {240, 480, 1455, 375}};
  ControlArray<Image> Img_scr{*this, u"Img_scr", {0, 1}};  // page up, page down
};

// The hint beside the dialect chooser.
class frmTiShi : public Window {
 public:
  explicit frmTiShi(Client& client);
  void Form_Load() override;
  void Form_MouseMove(int16_t, int16_t, float, float) override;
  Client& client;
};

// A seat's speech bubble; several instances, found by caption and tag.
class frmSpeakBox : public Window {
 public:
  explicit frmSpeakBox(Client& client);
  // Places the bubble by seat, shows the phrase and starts the fade from
  // counter 0 towards alpha `perc`.
  void showMe(int16_t seat, const std::u16string& phrase, int16_t perc, int16_t fadeIn, int16_t fadeOut,
              int16_t showTime);
  void tmrFadeIn_Timer();

  Client& client;
  TimerControl tmrFadeIn{*this, u"tmrFadeIn", 1, false};
  Label labPhrase{*this, u"labPhrase", {0, 0, 2100, 750}};
  PictureBox picSplash{*this, u"picSplash"};
  ControlArray<Image> imgSpeakBox{*this, u"imgSpeakBox", {0, 1, 2, 3, 4}};

  // The fade: target alpha (the current one while fading out), the steps,
  // the hold and the tick counter.
  int16_t perc = 0;
  int16_t fadeIn = 0;
  int16_t fadeOut = 0;
  int16_t showTime = 0;
  int16_t counter = 0;
};

}  // namespace qv
