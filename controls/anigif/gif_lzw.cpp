// The LZW decoder of GIF image data.
//
// Codes grow from minimum size + 1 bits by one each time the next free code
// reaches 2^width, up to 12 bits; a full table stays at 12 bits until a clear
// code. The first code of the stream and the first after each clear must be
// a literal. A code beyond the next free one ends the frame with what was
// decoded; so does the end code or the end of the data. Nothing is written
// outside the frame's width × height pixels.
//
// The pixels are decoded in file order into a run of their own. Every code
// above the literals stands for a string that already sits in that run (the
// previous code's string and the first pixel after it), so the table keeps
// only where each string starts and how long it is, and a code is copied out
// whole, eight pixels at a time.
#include <algorithm>
#include <cstring>

#include "controls/anigif/gif_picture.h"

namespace qv {

namespace {

// A copy may write this many pixels past the end of the string it copies.
constexpr size_t kCopySlack = 16;
// Room past the frame's last pixel: the longest string plus the slack.
constexpr size_t kRunSlack = 4096 + kCopySlack;

// The image data's sub-blocks, joined into `data`.
void JoinSubBlocks(std::span<const uint8_t> b, size_t at, std::vector<uint8_t>& data) {
  data.clear();
  while (at < b.size() && b[at] != 0) {
    const size_t n = std::min<size_t>(b[at], b.size() - at - 1);
    data.insert(data.end(), b.begin() + static_cast<std::ptrdiff_t>(at + 1),
                b.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
    at += 1 + b[at];
  }
}

// `len` pixels from `src` to `dst`; `src` + `len` <= `dst`, and up to
// kCopySlack pixels past `dst` + `len` may be overwritten.
inline void CopyString(uint8_t* dst, const uint8_t* src, uint32_t len) {
  for (uint32_t i = 0; i < len; i += 8) {
    uint64_t v;
    std::memcpy(&v, src + i, 8);
    std::memcpy(dst + i, &v, 8);
  }
}

// Decodes into `out` (pixels in the order of the file), which has room for
// `total` + kRunSlack pixels; returns how many of the first `total` are
// decoded.
int64_t Decompress(const std::vector<uint8_t>& data, int minSize, uint8_t* out, int64_t total) {
  const uint32_t clear = 1u << minSize, end = clear + 1;
  uint32_t start[4096];
  uint16_t length[4096];
  uint32_t width = minSize + 1, mask = (1u << width) - 1, next = clear + 2;
  int32_t prev = -1;  // -1: the next code must be a literal
  int64_t prevPos = 0;
  uint32_t prevLen = 0;
  uint64_t acc = 0;
  uint32_t bits = 0;
  const uint8_t* in = data.data();
  const uint8_t* const inEnd = in + data.size();
  int64_t pos = 0;
  while (pos < total) {
    while (bits < width) {
      if (in == inEnd) return pos;
      acc |= uint64_t{*in++} << bits;
      bits += 8;
    }
    const uint32_t code = static_cast<uint32_t>(acc) & mask;
    acc >>= width;
    bits -= width;
    if (code < clear) {
      out[pos] = static_cast<uint8_t>(code);
      if (prev >= 0 && next < 4096) {
        start[next] = static_cast<uint32_t>(prevPos);
        length[next] = static_cast<uint16_t>(prevLen + 1);
        if (++next == (1u << width) && width < 12) mask = (1u << ++width) - 1;
      }
      prev = static_cast<int32_t>(code);
      prevPos = pos++;
      prevLen = 1;
      continue;
    }
    if (code == clear) {
      width = minSize + 1;
      mask = (1u << width) - 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end || prev < 0) return pos;
    uint32_t len;
    if (code < next) {
      len = length[code];
      CopyString(out + pos, out + start[code], len);
    } else if (code == next && next < 4096) {
      // Not in the table yet: the previous string and its own first pixel.
      CopyString(out + pos, out + prevPos, prevLen);
      out[pos + prevLen] = out[prevPos];
      len = prevLen + 1;
    } else {
      return pos;
    }
    if (next < 4096) {
      start[next] = static_cast<uint32_t>(prevPos);
      length[next] = static_cast<uint16_t>(prevLen + 1);
      if (++next == (1u << width) && width < 12) mask = (1u << ++width) - 1;
    }
    prev = static_cast<int32_t>(code);
    prevPos = pos;
    prevLen = len;
    pos += len;
  }
  return std::min(pos, total);
}

}  // namespace

int64_t DecodeGifImage(std::span<const uint8_t> block, uint8_t* dst, int64_t stride, int32_t width, int32_t height,
                       GifScratch& scratch) {
  if (block.size() < 10 || width <= 0 || height <= 0) return 0;
  const uint8_t packed = block[9];
  size_t at = 10;
  if (packed & 0x80) at += size_t{3} << ((packed & 7) + 1);
  if (at >= block.size()) return 0;
  const int minSize = block[at++];
  if (minSize < 2 || minSize > 8) return 0;
  JoinSubBlocks(block, at, scratch.data);
  const int64_t total = int64_t{width} * height;
  const bool interlaced = packed & 0x40;
  if (scratch.pixels.size() < static_cast<size_t>(total) + kRunSlack)
    scratch.pixels.resize(static_cast<size_t>(total) + kRunSlack);
  uint8_t* const pixels = scratch.pixels.data();
  const int64_t done = Decompress(scratch.data, minSize, pixels, total);
  // What the data did not reach stays 0.
  std::memset(pixels + done, 0, static_cast<size_t>(total - done));
  // Rows in file order: straight, or the four interlace passes.
  int32_t row = 0, pass = 0, step = interlaced ? 8 : 1;
  static constexpr int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int32_t i = 0; i < height; ++i) {
    while (interlaced && row >= height && pass < 3) {
      ++pass;
      row = kStart[pass];
      step = kStep[pass];
    }
    if (row >= height) break;
    std::memcpy(dst + row * stride, pixels + static_cast<int64_t>(i) * width, static_cast<size_t>(width));
    row += step;
  }
  return done;
}

int64_t DecodeGifImage(std::span<const uint8_t> block, uint8_t* dst, int64_t stride, int32_t width, int32_t height) {
  GifScratch scratch;
  return DecodeGifImage(block, dst, stride, width, height, scratch);
}

}  // namespace qv
