// The video frames' format: whole BMP files.
//
// The camera writes each frame as a complete uncompressed 24-bit BMP file,
// bottom-up; the display decodes whatever bytes it is handed. The decoder
// takes only uncompressed 24- or 32-bit pictures of 1 to 1,024 pixels a side
// (top-down or bottom-up) whose rows lie within the bytes; it refuses anything
// else and never reads outside the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/ui/ui_picture.h"

namespace qv {

constexpr int32_t kBmpMaxSide = 1024;
constexpr size_t kBmpHeaderBytes = 54;  // file header and info header

// A 24-bit bottom-up BMP file of `width` × `height` colours (row-major, top
// row first, 0x00BBGGRR); rows padded to whole 32-bit words.
std::vector<uint8_t> EncodeBmp24(int32_t width, int32_t height, std::span<const Colour> pixels);
// The same file written into `out`, whose storage is used again: a camera
// encodes every frame into the buffer of a frame before. Every byte is
// written; `out` is emptied when the pixels are not a picture.
void EncodeBmp24Into(std::vector<uint8_t>& out, int32_t width, int32_t height, std::span<const Colour> pixels);

// The picture of a BMP file, with its pixels (top row first); nothing when the
// bytes are not a picture this decoder takes.
std::optional<Picture> DecodeBmp(std::span<const uint8_t> bytes);

}  // namespace qv
