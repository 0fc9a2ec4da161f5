// The props plug-in: a component beside the table that sells props, runs the
// treasure-chest round and talks to the server through the client's frames.
// The client calls it by member name; this is that surface, in the client's
// own types. The loaded library (props/prop_library.h) is one implementation;
// tests put fakes in its place.
//
// Arguments the design passes by reference are references here: what the
// plug-in writes into them, the caller sees.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/frame.h"
#include "platform/ui/ui_picture.h"

namespace qv {

// The treasure-chest layout the plug-in gives at its start; every number in
// the table window's units.
struct ChestLayout {
  std::array<std::array<int32_t, 2>, 10> chestPos{};  // Left, Top of chest m
  std::array<int32_t, 2> centre{};                    // where the chests fly to
  std::array<std::array<int32_t, 2>, 3> seatDest{};   // Left, Top of seat s's prize
  std::array<int32_t, 2> labelAnchor{};               // centre x and top y of LbProp
  std::array<int16_t, 2> anim{};                      // prize animation: interval ms, frames
  Picture chestPic;
  std::array<int32_t, 2> chestSize{};  // Width, Height
  Picture prizePic;
  std::array<int32_t, 2> prizeSize{};
};

// The score information of a hand's end: per seat the sheet lines joined by
// "|", the gold won, and (0, s) the display name and (1, s) the prize lines
// joined by "|".
using SeatExtraLines = std::array<std::u16string, 3>;
using SeatExtraValues = std::array<double, 3>;
using ChestSeatTexts = std::array<std::array<std::u16string, 3>, 2>;

enum PluginOutKind : int16_t {
  PLUGIN_OUT_SYSMSG = 0,
  PLUGIN_OUT_LABEL = 1,
  PLUGIN_OUT_FRAME = 2,
  PLUGIN_OUT_AVATAR_CLICK = 3,
  PLUGIN_OUT_KEY = 4,
  PLUGIN_OUT_AVATAR_HOVER = 5,
};

// One fetched output. The record persists between fetches: a field the
// plug-in leaves alone keeps its value. An empty array is an erased one.
struct PluginOutput {
  Picture g_oPropOutPicture;  // kept, not used
  std::u16string g_sPropOutText;
  std::vector<uint8_t> g_aPropOutFrame;  // a frame when it holds 272 bytes
  int16_t g_iPropOutKind = -1;
  std::vector<int32_t> g_aPropOutRect;   // Width, Height, Left, Top
  std::vector<int32_t> g_aPropOutStyle;  // interval ms, firings, font size, colour, alignment
};

class PropDll {
 public:
  virtual ~PropDll() = default;

  // Starts the plug-in for this table. False: unusable.
  virtual bool Initdll(std::u16string& /*user*/, std::u16string& /*credential*/, std::u16string_view /*dll*/,
                       int32_t /*tableWindow*/, std::u16string_view /*key*/, int16_t& /*sizeMode*/,
                       int16_t& /*pluginArg*/, int16_t /*one*/, int16_t /*six*/) {
    return false;
  }
  // Fills the chest layout. True: chest rounds are offered.
  virtual bool GetBaoInfo(ChestLayout& /*layout*/) { return false; }
  // The number of queued outputs.
  virtual int16_t CheckSendBuff() { return 0; }
  // Fills the record with the next output.
  virtual void GetSendBuff(PluginOutput& /*out*/) {}
  // Fills the score information; 1 when it is complete.
  virtual int16_t GetScoreInfo(SeatExtraLines& /*lines*/, SeatExtraValues& /*gold*/, ChestSeatTexts& /*texts*/) {
    return 0;
  }
  // A hand ended (message 9).
  virtual void InitShowEnd() {}
  // True at a new hand, False after a kept-back settlement was shown.
  virtual void InitShowNext(bool /*newHand*/) {}
  // True as the chests open, False after the prizes.
  virtual void ShowGif(int16_t /*which*/, bool /*show*/) {}
  // Shuts down: 1 at the table window's unload, else 0.
  virtual void InitExit(int16_t& /*code*/) {}
  // A received frame handed over whole.
  virtual void Rec_MSG(Frame& /*frame*/) {}
  // A seated player. False: the plug-in wants to stop.
  virtual bool SetUserinfo(std::u16string& /*nickname*/, std::u16string& /*user*/, uint8_t& /*seatFlag*/,
                           int16_t& /*seat*/, bool /*credit*/, uint8_t& /*gender*/, std::u16string& /*extra*/,
                           std::u16string& /*avatar*/) {
    return true;
  }
  // A player left seat `seat`.
  virtual void ClearUser(int16_t /*seat*/) {}
  // State changes: kind 1 the sound switch, 2 a video pane shown or closed
  // (with its seat), 3 the game link.
  virtual void rec_state(int16_t /*kind*/, int16_t /*state*/, int16_t /*seat*/ = 0) {}
  // 0 the bank button; 2 Esc, the settings and exit buttons.
  virtual void setbankstate(int16_t /*state*/) {}
  // F1 to F6.
  virtual void SetKeyDown(int16_t& /*keyCode*/) {}
  // The plug-in's overlay over a seat or pane. True: it opened.
  virtual bool ShowDravikVideo(int16_t /*pane*/, bool /*show*/, int16_t /*zero*/) { return false; }
  // The table window was shown or restored: the plug-in puts its pictures back.
  virtual void FixBuffPos() {}
  // The player leaves: the plug-in saves the player's props.
  virtual void UpdataMyProp(bool /*inGame*/) {}
};

}  // namespace qv
