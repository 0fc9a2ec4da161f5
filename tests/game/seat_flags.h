// The seat byte of the game's frames: which of the three seats a frame names
// (our own, the one on our left, the one on our right).
#pragma once

#include <cstdint>

namespace qv::test {

inline constexpr uint8_t kOwn = 2, kLeft = 4, kRight = 1;

}  // namespace qv::test
