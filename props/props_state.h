// State of the props plug-in's hosting.
#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <string>

#include "props/prop_dll.h"

namespace qv {

enum PropState : int16_t {
  PROP_STATE_UNAVAILABLE = -1,  // unavailable or starting
  PROP_STATE_OFF = 0,
  PROP_STATE_RUNNING = 1,
  PROP_STATE_CHESTS = 2,  // running, with a treasure-chest round
};

struct PropsState {
  int16_t Prop_GameDllState = PROP_STATE_OFF;  // above 0: frames go to the plug-in
  std::unique_ptr<PropDll> g_oPropDll;         // the plug-in object, none until created
  int16_t g_bAskScoreInfo = 0;                 // poll the plug-in's score information
  int16_t g_bPropReady = 0;                    // the plug-in has been initialised
  int16_t g_iSettlementStage = 0;              // 1: a settlement waits for the chest round
  int16_t g_bPropStopPending = 0;              // stop the plug-in once the settlement shows
  // The chest round's score information, per seat: extra sheet lines joined
  // by "|" (each ending in an 8-character colour), the prize, and the round's
  // display texts.
  std::array<std::u16string, 3> g_aSeatExtraLines;
  std::array<double, 3> g_aSeatExtraValue{};
  std::array<std::array<std::u16string, 3>, 2> g_aChestSeatText;
};

}  // namespace qv
