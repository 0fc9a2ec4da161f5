// The animated picture control's decoder, lent to the display: the first
// frame of GIF bytes as the display draws still pictures.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/display/display_backend.h"

namespace qv {

// Frame 1 of `bytes`; a pixel is transparent where drawing it on black and
// on white gives different colours. Nothing when the bytes do not decode.
std::optional<DecodedPicture> DecodeGifFirstFrame(std::span<const uint8_t> bytes);

}  // namespace qv
