// The video chat's state: the switches, the once-flags of the hand's four
// video steps, the camera flag, the video-server flags, the per-pane flags,
// the kept frames and the pane buttons' hover flags.
//
// Panes: 0 the own seat (`vcap1`), 1 the left seat, 2 the right seat
// (`vshow1`(1), `vshow1`(2)). Flags are 16-bit, -1 for true.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct VideoState {
  int16_t g_bVideoOff = -1;  // -1 from the start-up on; nothing changes it
  int16_t g_bVideoLoginBusy = 0;
  int16_t g_bCameraFlagA = 0;
  int16_t g_bCameraFlagB = 0;
  // -1 from a StartCapture that returned 0 until the video is left (with
  // video on) or the table is left; closing the own pane keeps it.
  int16_t g_bCapturing = 0;
  // (0) the own camera was opened or shown again, (1) the video login step
  // ran, (2) the peer request step ran, (3) video was left.
  std::array<int16_t, 4> g_aVideoOnce{};
  int16_t g_bVideoServerOnline = 0;    // the video server reported the login
  int16_t g_bVideoPeersRequested = 0;  // the peer channels were requested after a login
  // Frame pacing counters, by channel - 1 (channels 1 to 3).
  std::array<int16_t, 3> g_aVideoSeatStateA{};
  // By pane - 1: the first frame from the pane's player opened the pane.
  std::array<int16_t, 2> g_aVideoSeatStateB{};
  // By pane - 1: the player blocked the pane.
  std::array<int16_t, 2> g_aVideoSeatStateC{};
  // The last frame of each pane (whole frames as the component delivers them).
  std::vector<uint8_t> g_aLocalFrame;
  std::vector<uint8_t> g_aRemoteFrame1;
  std::vector<uint8_t> g_aRemoteFrame2;
  // Which video window the zoom timer paints: 0 frm_Local, 1 frm_Remote1,
  // 2 frm_Remote2.
  int16_t g_iZoomWindow = 0;
  // Per pane button (0 to 12): -1 while it shows its hover picture.
  std::array<int16_t, 13> g_aVideoButtonState{};
};

}  // namespace qv
