// The video chat's switches and start values.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

struct VideoState {
  int16_t g_bVideoOff = -1;
  int16_t g_bVideoLoginBusy = 0;
  int16_t g_bCameraFlagA = 0;
  int16_t g_bCameraFlagB = 0;
  int16_t g_bCapturing = 0;  // -1 while the own camera runs
  std::array<int16_t, 4> g_aVideoOnce{};
};

}  // namespace qv
