// A props plug-in that keeps every frame the client hands it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/frame.h"
#include "props/prop_dll.h"

namespace qv::test {

struct FrameRecorder : PropDll {
  std::vector<Frame> got;
  void Rec_MSG(Frame& f) override { got.push_back(f); }
  void rec_state(int16_t, int16_t, int16_t) override {}
};

}  // namespace qv::test
