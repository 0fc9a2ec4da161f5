// Resampling a picture as the display shows one at another size than its
// own: a linear filter, so that a shrunk card keeps its index readable.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/display/display_backend.h"

namespace qv {

// The picture resampled to width x height; nothing when it cannot be.
std::optional<DecodedPicture> ResampleLinear(const DecodedPicture& picture, int32_t width, int32_t height);

}  // namespace qv
