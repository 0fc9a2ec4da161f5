// State the dispatcher keeps between frames.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct DispatchState {
  int16_t g_bShuffleAllowed = 0;
  int16_t g_iPlayersPresent = 0;
  int16_t g_iInHand = 0;
  int16_t g_bRecvBacklog = 0;
  int16_t g_iHandCount = 0;
  int16_t g_iChangeNum = 0;
  std::array<std::u16string, 2> g_aPeerNames;
  // The seat-change display.
  int16_t g_iShuffleCaption = 0;
  int16_t g_bShuffleRequested = 0;
  int16_t g_bShuffling = 0;
  std::array<std::u16string, 4> g_aShuffleCaptions;
  std::u16string g_sShufflePage;  // the page WebBrowser3 shows during the seat change
};

}  // namespace qv
