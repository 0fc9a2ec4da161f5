#include "video/video_links.h"

#include "core/client.h"

namespace qv {

// Stands for the video-server login and the own pane: both need g_bVideoOn
// or a capturing camera, which the start-up leaves off.
void LoginVideoServer(Client&) {}

void RequestPeerVideo(Client& c) {
  VideoState& v = c.video;
  if (v.g_bVideoOff == 0 || v.g_aVideoOnce[2] != 0) return;
  v.g_aVideoOnce[2] = -1;
  v.g_aVideoOnce[3] = 0;
}

void ExitVideo(Client& c) {
  VideoState& v = c.video;
  if (v.g_bVideoOff == 0 || v.g_aVideoOnce[3] != 0) return;
  v.g_aVideoOnce[3] = -1;
  for (int i = 0; i <= 2; ++i) v.g_aVideoOnce[i] = 0;
}

}  // namespace qv
