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

// Stands for the camera opening: only its once-flag; no camera is opened.
void OpenLocalVideo(Client& c) {
  if (c.video.g_bVideoOff && !c.video.g_aVideoOnce[0]) c.video.g_aVideoOnce[0] = -1;
}

}  // namespace qv
