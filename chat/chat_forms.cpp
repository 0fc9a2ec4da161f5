#include "chat/chat_forms.h"

#include "core/client.h"

namespace qv {

Talk::Talk(Client& c) : Window(c.desktop, u"Talk"), client(c) {
  SetScaleMode(vbPixels);
  Move(0, 0, 4845, 2580);
  SetPicture(Picture::FromDesign(u"chat history", 323, 173));
  Pic1.SetVisible(false);
  Pic1.SetPicture(Picture::FromDesign(u"chat history small", 251, 136));
  Label1.SetBackStyle(vbTransparent);
}

huifu::huifu(Client& c) : Window(c.desktop, u"huifu"), client(c) {
  Move(0, 0, 4845, 2595);
  SetPicture(Picture::FromDesign(u"quick phrases", 323, 173));
  List1.style.font.name = u"宋体";
  List2.style.font.name = u"宋体";
  List2.SetToolTipText(u"双击后发送你想说的话");
  Pic1.SetVisible(false);
  Pic1.SetPicture(Picture::FromDesign(u"quick phrases small", 251, 136));
  Label1.SetBackStyle(vbTransparent);
}

FrmDialect::FrmDialect(Client& c) : Window(c.desktop, u"FrmDialect"), client(c) {}

frmTiShi::frmTiShi(Client& c) : Window(c.desktop, u"frmTiShi"), client(c) {
  Move(0, 0, 1725, 390);
  SetPicture(Picture::FromDesign(u"dialect hint", 115, 26));
}

frmSpeakBox::frmSpeakBox(Client& c) : Window(c.desktop, u"frmSpeakBox"), client(c) {
  SetCaption(u"speakbox");
  labPhrase.SetBackStyle(vbTransparent);
  picSplash.SetVisible(false);
  const int32_t sizes[5][2] = {{174, 92}, {208, 104}, {208, 104}, {198, 92}, {208, 104}};
  for (int i = 0; i < 5; ++i) {
    imgSpeakBox(i).SetVisible(false);
    imgSpeakBox(i).SetPicture(Picture::FromDesign(u"bubble", sizes[i][0], sizes[i][1]));
  }
}

}  // namespace qv
