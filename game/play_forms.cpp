#include "game/play_forms.h"

#include "core/client.h"

namespace qv {

frmSelect::frmSelect(Client& c) : Window(c.desktop, u"frmSelect"), client(c) {
  SetScaleMode(vbPixels);
  Move(0, 0, 277 * 15, 199 * 15);
  SetPicture(Picture::FromDesign(u"choose readings", 277, 199));
  lbSelect(0).SetForeColor(0xFFFFFF);
  lbSelect(0).SetBackStyle(vbTransparent);
  imgnext.SetStretch(true);
  imgCancel.SetStretch(true);
  lbNext.SetCaption(u"下一页");
  lbCancel.SetCaption(u"取 消");
  Pic1.SetVisible(false);
  Pic1.SetPicture(Picture::FromDesign(u"choose readings small", 216, 155));
}

ChuPai::ChuPai(Client& c) : Window(c.desktop, u"ChuPai"), client(c) {
  SetCaption(u"出牌非法");
  Move(0, 0, 176 * 15, 63 * 15);
  SetPicture(Picture::FromDesign(u"出牌不符合规则", 176, 63));
  Label1.SetBackStyle(vbTransparent);
}

}  // namespace qv
