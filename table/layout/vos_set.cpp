#include "table/layout/vos_set.h"

#include "core/client.h"

namespace qv {

VosSet::VosSet(Client& c) : Window(c.desktop, u"VosSet"), client(c) {
  SetCaption(u"音效设置");
  SetScaleMode(vbPixels);
  Move(0, 0, 207 * 15, 315 * 15);
  SetPicture(Picture::FromDesign(u"settings", 207, 315));
}

}  // namespace qv
