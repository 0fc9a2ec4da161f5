// State of the props plug-in's hosting and of the treasure-chest round.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/frame.h"
#include "props/prop_dll.h"

namespace qv {

class Client;

enum PropState : int16_t {
  PROP_STATE_UNAVAILABLE = -1,  // unavailable or starting
  PROP_STATE_OFF = 0,
  PROP_STATE_RUNNING = 1,
  PROP_STATE_CHESTS = 2,  // running, with a treasure-chest round
};

// Makes the plug-in object when the start finds none: the loaded library
// (props/prop_library.h) in the program, a fake in tests. Nothing: no
// plug-in.
using PropDllFactory = std::function<std::unique_ptr<PropDll>(Client&)>;

// The prize counter's values, kept between its frames.
struct PrizeCounterState {
  std::array<float, 3> step{};    // gold per frame (single precision)
  std::array<double, 3> value{};  // the count shown
  int16_t nameWidth = 0;          // widest display name, in GBK bytes
  int16_t amountWidth = 0;        // characters of the largest amount
};

struct PropsState {
  int16_t Prop_GameDllState = PROP_STATE_OFF;  // above 0: frames go to the plug-in
  std::unique_ptr<PropDll> g_oPropDll;         // the plug-in object, none until created
  PropDllFactory createPropDll;                // empty: the library under the working folder
  int16_t g_bAskScoreInfo = 0;                 // poll the plug-in's score information
  int16_t g_bPropReady = 0;                    // the plug-in has been initialised
  int16_t g_iSettlementStage = 0;              // 1: a settlement waits for the chest round
  int16_t g_bPropStopPending = 0;              // stop the plug-in once the settlement shows

  // The one output record polling fetches into.
  PluginOutput propOut;
  // The timed label.
  int16_t g_bPropLabelTimed = 0;
  int16_t g_iPropLabelTicks = 0;
  int16_t g_iPropLabelLimit = 0;
  // The plug-in's overlay over a seat: open, and which (pane + 1; 0 none).
  int16_t g_bPropVideoOpen = 0;
  int16_t g_iPropVideoPane = 0;

  // The chest round: the layout from the start, the hand's score
  // information, the kept-back settlement.
  ChestLayout chestLayout;
  SeatExtraLines g_aSeatExtraLines;
  SeatExtraValues g_aSeatExtraValue{};
  ChestSeatTexts g_aChestSeatText;
  int16_t g_bSettlementPending = 0;
  Frame g_aPendingSettlement{};
  std::array<int16_t, 3> g_aChestChoice{-1, -1, -1};  // chest per relative seat, -1 none
  int16_t g_bChestCountdownOn = 0;
  int16_t g_iChestSubTick = 0;  // firings in the current second, 0 to 19
  int16_t g_iChestSeconds = 0;
  int16_t g_bChestClicked = 0;
  int16_t g_bPrizeAnimating = 0;
  int16_t g_iPrizeFrame = 0;
  int16_t g_iPrizeFrameCount = 0;
  PrizeCounterState PrizeCounter;
  std::array<std::u16string, 3> g_aPrizeNames;
};

}  // namespace qv
