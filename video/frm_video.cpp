#include "video/frm_video.h"

#include "core/client.h"

namespace qv {

frm_Video::frm_Video(Client& c, std::u16string instanceName) : Window(c.desktop, std::move(instanceName)), client(c) {
  const char16_t* pictures[] = {u"video close", u"video enlarge", u"video shrink"};
  for (int i = 0; i < 3; ++i) {
    ImgCmd(i).SetStretch(true);
    ImgCmd(i).SetPicture(Picture::FromDesign(pictures[i], 17, 16));
  }
}

}  // namespace qv
