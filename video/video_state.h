// The video chat's switches and start values.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct VideoState {
  int16_t g_bVideoOff = -1;
  int16_t g_bVideoLoginBusy = 0;
  int16_t g_bCameraFlagA = 0;
  int16_t g_bCameraFlagB = 0;
  int16_t g_bCapturing = 0;  // -1 while the own camera runs
  std::array<int16_t, 4> g_aVideoOnce{};
  // The two other seats' video links.
  std::array<int16_t, 2> g_aVideoSeatStateA{};
  std::array<int16_t, 2> g_aVideoSeatStateB{};
  std::array<int16_t, 2> g_aVideoSeatStateC{};
  std::vector<uint8_t> g_aRemoteFrame1;
  std::vector<uint8_t> g_aRemoteFrame2;
};

}  // namespace qv
