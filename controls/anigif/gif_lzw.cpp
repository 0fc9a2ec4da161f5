// The LZW decoder of GIF image data.
//
// Codes grow from minimum size + 1 bits by one each time the next free code
// reaches 2^width, up to 12 bits; a full table stays at 12 bits until a clear
// code. The first code of the stream and the first after each clear must be
// a literal. A code beyond the next free one ends the frame with what was
// decoded; so does the end code or the end of the data. Nothing is written
// outside the frame's width × height pixels.
//
// The pixels are decoded in file order into one run (the frame itself when
// its rows follow each other, else a scratch run). Every code above the
// literals stands for a string that already sits in that run (the previous
// code's string and the first pixel after it), so the table keeps only where
// each string starts and how long it is, and a code is copied out whole,
// eight pixels at a time.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "controls/anigif/gif_picture.h"

namespace qv {

namespace {

// The image data's bytes, read across its sub-blocks: each block's length
// byte is stepped over; a zero length or the end of the bytes ends the data.
struct SubBlockReader {
  std::span<const uint8_t> b;
  size_t at;                 // the next length byte
  const uint8_t* in = nullptr;
  const uint8_t* blockEnd = nullptr;
  // Moves to the next sub-block; false at the end of the data.
  bool NextBlock() {
    if (at >= b.size() || b[at] == 0) return false;
    const size_t n = std::min<size_t>(b[at], b.size() - at - 1);
    in = b.data() + at + 1;
    blockEnd = in + n;
    at += 1 + size_t{b[at]};
    return true;
  }
};

// `len` pixels from `src` to `dst`, eight at a time; `src` + `len` <= `dst`,
// and up to seven pixels past `dst` + `len` may be overwritten.
inline void CopyString(uint8_t* dst, const uint8_t* src, uint32_t len) {
  // A string has at least one pixel, most have fewer than eight.
  uint32_t i = 0;
  do {
    uint64_t v;
    std::memcpy(&v, src + i, 8);
    std::memcpy(dst + i, &v, 8);
    i += 8;
  } while (i < len);
}

// Decodes into `out` (pixels in the order of the file, at most `total` of
// them); returns how many were decoded.
//
// What a code costs is mostly instructions, so the loop keeps to as few as it
// can: a table entry is one word (where the string starts in `out`, and its
// length above), so the previous string's entry plus one pixel is the next
// entry; the clear and end codes have entries of length 0, found only when a
// code is not a literal; a full table takes its stores in one spare entry.
int64_t Decompress(SubBlockReader r, int minSize, uint8_t* out, int64_t total) {
  constexpr uint64_t kOnePixel = uint64_t{1} << 32;
  // A frame is at most 65535 x 65535 pixels, so an offset fits 32 bits.
  if (total > int64_t{UINT32_MAX}) return 0;
  const uint32_t clear = 1u << minSize, end = clear + 1;
  uint64_t table[4097];
  table[clear] = table[end] = 0;
  uint32_t width = 0, mask = 0, next = 0, growAt = 0;
  uint64_t acc = 0;
  uint32_t bits = 0;
  int64_t pos = 0;
  uint64_t prev = 0;
  // At least `width` bits in the buffer; false at the end of the data.
  auto refill = [&]() __attribute__((always_inline)) {
    if (r.blockEnd - r.in >= 8) [[likely]] {
      // As many whole bytes as the bit buffer takes, at once; the bytes past
      // them land where the next refill puts them again.
      uint64_t v;
      std::memcpy(&v, r.in, 8);
      acc |= v << bits;
      r.in += (63 - bits) >> 3;
      bits |= 56;
      return true;
    }
    while (bits < width) {
      while (r.in == r.blockEnd)
        if (!r.NextBlock()) return false;
      acc |= uint64_t{*r.in++} << bits;
      bits += 8;
    }
    acc &= (uint64_t{1} << bits) - 1;
    return true;
  };
  if (!r.NextBlock()) return 0;
restart:
  // The start of the data, and every clear code: the codes narrow again, and
  // the first must be a literal.
  width = static_cast<uint32_t>(minSize) + 1;
  mask = (1u << width) - 1;
  next = end + 1;
  growAt = 1u << width;
  for (;;) {
    if (bits < width && !refill()) return pos;
    const uint32_t code = static_cast<uint32_t>(acc) & mask;
    acc >>= width;
    bits -= width;
    if (code > clear) return pos;
    if (code == clear) continue;
    out[pos] = static_cast<uint8_t>(code);
    prev = static_cast<uint64_t>(pos) | kOnePixel;
    ++pos;
    break;
  }
  while (pos < total) {
    if (bits < width && !refill()) return pos;
    const uint32_t code = static_cast<uint32_t>(acc) & mask;
    acc >>= width;
    bits -= width;
    uint8_t* const dst = out + pos;
    uint64_t length;
    if (code < clear) [[likely]] {
      // A literal: one pixel.
      *dst = static_cast<uint8_t>(code);
      length = 1;
    } else if (code < next) [[likely]] {
      const uint64_t e = table[code];
      length = e >> 32;
      if (length == 0) [[unlikely]] {
        if (code == clear) goto restart;
        return pos;
      }
      const uint8_t* const src = out + static_cast<uint32_t>(e);
      if (total - pos >= static_cast<int64_t>(length) + 8) [[likely]] {
        CopyString(dst, src, static_cast<uint32_t>(length));
      } else {
        // The frame's last pixels: nothing past them is written.
        std::memcpy(dst, src, static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(length), total - pos)));
      }
    } else if (code == next && next < 4096) {
      // Not in the table yet: the previous string and its own first pixel.
      const uint32_t prevLength = static_cast<uint32_t>(prev >> 32);
      const uint8_t* const src = out + static_cast<uint32_t>(prev);
      length = prevLength + 1;
      const int64_t fit = std::min<int64_t>(static_cast<int64_t>(length), total - pos);
      std::memcpy(dst, src, static_cast<size_t>(std::min<int64_t>(fit, prevLength)));
      if (fit == static_cast<int64_t>(length)) dst[prevLength] = src[0];
    } else {
      return pos;
    }
    // The previous string and the first pixel of this one; a full table
    // stores into its spare entry and stays full.
    table[next] = prev + kOnePixel;
    next += next < 4096;
    if (next == growAt) [[unlikely]] {
      // The codes widen; at 12 bits they stay.
      if (width < 12) {
        mask = (1u << ++width) - 1;
        growAt <<= 1;
      } else {
        growAt = 0;
      }
    }
    prev = static_cast<uint64_t>(pos) | length << 32;
    pos += static_cast<int64_t>(length);
  }
  return std::min(pos, total);
}

}  // namespace

int64_t DecodeGifImage(std::span<const uint8_t> block, uint8_t* dst, int64_t stride, int32_t width, int32_t height,
                       GifScratch& scratch) {
  if (width <= 0 || height <= 0) return 0;
  // A block that cannot be decoded leaves its area 0.
  auto blank = [&] {
    for (int32_t y = 0; y < height; ++y) std::memset(dst + y * stride, 0, static_cast<size_t>(width));
    return int64_t{0};
  };
  if (block.size() < 10) return blank();
  const uint8_t packed = block[9];
  size_t at = 10;
  if (packed & 0x80) at += size_t{3} << ((packed & 7) + 1);
  if (at >= block.size()) return blank();
  const int minSize = block[at++];
  if (minSize < 2 || minSize > 8) return blank();
  const int64_t total = int64_t{width} * height;
  const bool interlaced = packed & 0x40;
  // A frame whose rows follow each other in the destination is decoded in
  // place; any other into the scratch run first.
  const bool inPlace = !interlaced && stride == width;
  if (!inPlace && scratch.pixels.size() < static_cast<size_t>(total)) scratch.pixels.resize(static_cast<size_t>(total));
  uint8_t* const pixels = inPlace ? dst : scratch.pixels.data();
  const int64_t done = Decompress(SubBlockReader{block, at}, minSize, pixels, total);
  // What the data did not reach is 0.
  std::memset(pixels + done, 0, static_cast<size_t>(total - done));
  if (inPlace) return done;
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
