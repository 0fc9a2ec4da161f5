// The LZW decoder of GIF image data.
//
// Codes grow from minimum size + 1 bits by one each time the next free code
// reaches 2^width, up to 12 bits; a full table stays at 12 bits until a clear
// code. The first code of the stream and the first after each clear must be
// a literal. A code beyond the next free one ends the frame with what was
// decoded; so does the end code or the end of the data. Nothing is written
// outside the frame's width × height pixels.
#include <algorithm>
#include <cstring>

#include "controls/anigif/gif_picture.h"

namespace qv {

namespace {

// The image data's sub-blocks, joined.
std::vector<uint8_t> JoinSubBlocks(std::span<const uint8_t> b, size_t at) {
  std::vector<uint8_t> data;
  while (at < b.size() && b[at] != 0) {
    size_t n = std::min<size_t>(b[at], b.size() - at - 1);
    data.insert(data.end(), b.begin() + static_cast<std::ptrdiff_t>(at + 1),
                b.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
    at += 1 + b[at];
  }
  return data;
}

// Decodes into `out` (pixels in the order of the file); returns how many
// were written.
int64_t Decompress(const std::vector<uint8_t>& data, int minSize, uint8_t* out, int64_t total) {
  const uint32_t clear = 1u << minSize, end = clear + 1;
  uint16_t prefix[4096];
  uint8_t suffix[4096];
  uint8_t firstOf[4096];
  uint16_t length[4096];
  for (uint32_t i = 0; i < clear; ++i) {
    prefix[i] = 0;
    suffix[i] = firstOf[i] = static_cast<uint8_t>(i);
    length[i] = 1;
  }
  uint32_t width = minSize + 1, mask = (1u << width) - 1, next = clear + 2;
  int32_t prev = -1;  // -1: the next code must be a literal
  uint64_t acc = 0;
  uint32_t bits = 0;
  size_t in = 0;
  int64_t pos = 0;
  while (pos < total) {
    while (bits < width) {
      if (in >= data.size()) return pos;
      acc |= uint64_t{data[in++]} << bits;
      bits += 8;
    }
    uint32_t code = static_cast<uint32_t>(acc) & mask;
    acc >>= width;
    bits -= width;
    if (code == clear) {
      width = minSize + 1;
      mask = (1u << width) - 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end) return pos;
    if (prev < 0) {
      if (code >= clear) return pos;
      out[pos++] = static_cast<uint8_t>(code);
      prev = static_cast<int32_t>(code);
      continue;
    }
    if (code > next || (code == next && next >= 4096)) return pos;
    // The string of `code`; a code not in the table yet (the next free one)
    // is the previous string and its own first pixel.
    const bool fresh = code == next;
    const uint32_t known = fresh ? static_cast<uint32_t>(prev) : code;
    const uint8_t first = firstOf[known];
    const int64_t len = length[known];
    // Written backwards from its last pixel; what would pass the end is cut.
    int64_t last = pos + len - 1;
    uint32_t c = known;
    while (last >= total) {
      c = prefix[c];
      --last;
    }
    for (int64_t at = last; at > pos; --at) {
      out[at] = suffix[c];
      c = prefix[c];
    }
    out[pos] = first;
    pos += len;
    if (fresh && pos < total) out[pos++] = first;
    else if (fresh) pos = total;
    if (next < 4096) {
      prefix[next] = static_cast<uint16_t>(prev);
      suffix[next] = first;
      firstOf[next] = firstOf[prev];
      length[next] = static_cast<uint16_t>(length[prev] + 1);
      ++next;
      if (next == (1u << width) && width < 12) {
        ++width;
        mask = (1u << width) - 1;
      }
    }
    prev = static_cast<int32_t>(code);
  }
  return std::min(pos, total);
}

}  // namespace

int64_t DecodeGifImage(std::span<const uint8_t> block, uint8_t* dst, int64_t stride, int32_t width, int32_t height) {
  if (block.size() < 10 || width <= 0 || height <= 0) return 0;
  const uint8_t packed = block[9];
  size_t at = 10;
  if (packed & 0x80) at += size_t{3} << ((packed & 7) + 1);
  if (at >= block.size()) return 0;
  const int minSize = block[at++];
  if (minSize < 2 || minSize > 8) return 0;
  const std::vector<uint8_t> data = JoinSubBlocks(block, at);
  const int64_t total = int64_t{width} * height;
  const bool interlaced = packed & 0x40;
  std::vector<uint8_t> pixels(static_cast<size_t>(total), 0);
  const int64_t done = Decompress(data, minSize, pixels.data(), total);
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
    std::memcpy(dst + row * stride, pixels.data() + static_cast<int64_t>(i) * width, static_cast<size_t>(width));
    row += step;
  }
  return done;
}

}  // namespace qv
