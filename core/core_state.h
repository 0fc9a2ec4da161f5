// Client core state that no narrower group owns: the start-up's window and
// screen facts, the turn clock's settings, the boss key and the title bar.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

struct CoreState {
  int16_t g_iColourDepth = 32;     // bits per pixel at start-up
  int32_t g_iOldWndProc = 0;       // the table window's procedure before ours
  int16_t g_bAutoPlay = 0;         // plays go out by themselves (alternative launch, boss key)
  int16_t g_iTurnSeconds = 1;
  int16_t g_iCountdown = 0;        // seconds left on the running turn or bid countdown
  int16_t g_bLeaving = 0;          // -1 once the player chose to leave the table
  int16_t g_bFastBid = 0;
  int16_t g_bHiddenByBossKey = 0;
  int16_t g_iIdleTurns = 0;
  int16_t g_bBidPending = 0;
  int16_t g_iIdleTurnLimit = 0;    // turn time-outs in a row before the boss key (0: never)
  int16_t g_bCountIdleTurns = 0;   // the running turn is the own one: its time-out acts
  // The clock reading (seconds since midnight) of the last second each
  // countdown counted; empty at start, which reads as 0.
  float g_vTurnTickTime = 0;
  float g_vBidTickTime = 0;
  // Alt (element 0) and then C (element 1) seen by the table's key handler;
  // the chat history's own key handler reads the same pair.
  std::array<int16_t, 2> g_aAltKeyState{};
  int16_t bTitleButtonsIdle = -1;  // the title-bar buttons show their plain pictures
  int16_t g_bReconnected = 0;
  int16_t g_bVideoOn = 0;          // the video switch: off whatever vidiosetting.ini holds
  int16_t g_bVideoSettingDirty = 0;
  int64_t g_iTableDirectoryHandle = 0;  // the table window as other programs find it

  // The reconnect window's attempts and countdown.
  int16_t ReconnectCount = 0;
  int16_t g_iReconnectCountdown = 0;

  // Called with the notice's text whenever frmOtherExit is shown (the
  // program prints it, as it prints message boxes).
  std::function<void(const std::u16string&)> onNoticeShown;
};

}  // namespace qv
