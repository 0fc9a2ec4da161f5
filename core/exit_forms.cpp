#include "core/exit_forms.h"

#include "core/client.h"

namespace qv {

frmExit::frmExit(Client& c) : Window(c.desktop, u"frmExit"), client(c) {
  SetCaption(u"退出");
  Move(0, 0, 295 * 15, 164 * 15);
  const char16_t* pictures[] = {u"leave: sure?", u"leave: game runs", u"leave: seat change"};
  PictureBox* boxes[] = {&Pic1, &Pic2, &Pic3};
  for (int i = 0; i < 3; ++i) {
    boxes[i]->SetVisible(false);
    boxes[i]->SetPicture(Picture::FromDesign(pictures[i], 295, 164));
  }
  SetPicture(Pic2.GetPicture());
}

void ChooseExitPicture(Client& c, frmExit& dialog) {
  dialog.SetPicture(Picture{});
  const bool plain = c.game.g_bGameRunning == 0 || c.launch.g_bSpectator;
  dialog.SetPicture(plain ? dialog.Pic1.GetPicture() : dialog.Pic2.GetPicture());
  if (c.dispatch.g_bShuffling) {
    dialog.SetPicture(Picture{});
    dialog.SetPicture(dialog.Pic3.GetPicture());
  }
}

frmOtherExit::frmOtherExit(Client& c) : Window(c.desktop, u"frmOtherExit"), client(c) {
  SetCaption(u"退出");
  Move(0, 0, 295 * 15, 164 * 15);
  SetPicture(Picture::FromDesign(u"notice", 295, 164));
  Label1.SetBackStyle(vbTransparent);
  imgOK.SetPicture(Picture::FromDesign(u"返回大厅", 94, 28));
  imgCancel.SetPicture(Picture::FromDesign(u"查看牌局", 94, 28));
}

frmReconnect::frmReconnect(Client& c) : Window(c.desktop, u"frmReconnect"), client(c) {
  lbReconnect.SetCaption(u"发现网络断开，需要重连吗？");
  lbTime.SetCaption(u"30 秒后自动重连");
  pbReconnect.SetStretch(true);
  pbCancel.SetStretch(true);
}

}  // namespace qv
