// The props plug-in: a component beside the table that sells props, runs the
// treasure-chest round and talks to the server through the client's frames.
// The client calls it by member name; this is that surface.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/frame.h"

namespace qv {

class PropDll {
 public:
  virtual ~PropDll() = default;

  // A received frame handed over whole.
  virtual void Rec_MSG(Frame& frame) = 0;
  // State changes: kind 1 the sound switch, kind 3 the game link.
  virtual void rec_state(int16_t kind, int16_t state) = 0;
  // The table window was shown or restored: the plug-in puts its pictures back.
  virtual void FixBuffPos() {}
  // The player leaves: the plug-in saves the player's props.
  virtual void UpdataMyProp(bool /*inGame*/) {}
  // F1 to F6 pressed on the table (key codes 112 to 117).
  virtual void SetKeyDown(int16_t& /*keyCode*/) {}
  // The player is about to open or close the leave dialog (state 2).
  virtual void setbankstate(int16_t /*state*/) {}
};

}  // namespace qv
