#include "platform/media/bmp.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;

void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t GetU16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t GetU32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

size_t RowBytes(int32_t width, int bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

}  // namespace

std::vector<uint8_t> EncodeBmp24(int32_t width, int32_t height, std::span<const Colour> pixels) {
  std::vector<uint8_t> out;
  EncodeBmp24Into(out, width, height, pixels);
  return out;
}

void EncodeBmp24Into(std::vector<uint8_t>& out, int32_t width, int32_t height, std::span<const Colour> pixels) {
  if (width < 1 || height < 1 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    out.clear();
    return;
  }
  const size_t row = RowBytes(width, 24);
  const size_t imageBytes = row * static_cast<size_t>(height);
  out.resize(kBmpHeaderBytes + imageBytes);
  std::fill_n(out.begin(), kBmpHeaderBytes, uint8_t{0});
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 2, static_cast<uint32_t>(out.size()));
  PutU32(out, 10, static_cast<uint32_t>(kBmpHeaderBytes));
  PutU32(out, 14, kInfoHeaderBytes);
  PutU32(out, 18, static_cast<uint32_t>(width));
  PutU32(out, 22, static_cast<uint32_t>(height));
  PutU16(out, 26, 1);
  PutU16(out, 28, 24);
  PutU32(out, 34, static_cast<uint32_t>(imageBytes));
  PutU32(out, 38, 2835);  // 72 dots per inch
  PutU32(out, 42, 2835);
  const size_t w = static_cast<size_t>(width);
  for (int32_t y = 0; y < height; ++y) {
    // Bottom-up: the file's first row is the picture's last.
    uint8_t* dst = out.data() + kBmpHeaderBytes + row * static_cast<size_t>(height - 1 - y);
    const Colour* src = pixels.data() + static_cast<size_t>(y) * w;
    // A row like the one above it (a test pattern's rows, a flat area) is
    // the same bytes: copied, not encoded again.
    if (y > 0 && std::memcmp(src, src - w, w * sizeof(Colour)) == 0) {
      std::memcpy(dst, dst + row, row);
      continue;
    }
    uint8_t* const end = dst + row;
    for (int32_t x = 0; x < width; ++x, dst += 3) {
      const Colour c = src[x];
      dst[0] = static_cast<uint8_t>(c >> 16);  // blue
      dst[1] = static_cast<uint8_t>(c >> 8);   // green
      dst[2] = static_cast<uint8_t>(c);        // red
    }
    std::fill(dst, end, uint8_t{0});  // the row's padding
  }
}

std::optional<Picture> DecodeBmp(std::span<const uint8_t> bytes) {
  if (bytes.size() < kFileHeaderBytes + kInfoHeaderBytes) return std::nullopt;
  if (bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const uint32_t offset = GetU32(bytes, 10);
  const uint32_t infoSize = GetU32(bytes, 14);
  if (infoSize < kInfoHeaderBytes || infoSize > bytes.size() - kFileHeaderBytes) return std::nullopt;
  const auto width = static_cast<int32_t>(GetU32(bytes, 18));
  const auto rawHeight = static_cast<int32_t>(GetU32(bytes, 22));
  const uint16_t planes = GetU16(bytes, 26);
  const uint16_t bits = GetU16(bytes, 28);
  const uint32_t compression = GetU32(bytes, 30);
  if (planes != 1 || (bits != 24 && bits != 32) || compression != 0) return std::nullopt;
  if (width < 1 || width > kBmpMaxSide) return std::nullopt;
  if (rawHeight == 0 || rawHeight < -kBmpMaxSide || rawHeight > kBmpMaxSide) return std::nullopt;
  const bool topDown = rawHeight < 0;
  const int32_t height = topDown ? -rawHeight : rawHeight;
  const size_t row = RowBytes(width, bits);
  if (offset < kFileHeaderBytes + infoSize || offset > bytes.size()) return std::nullopt;
  if (row * static_cast<size_t>(height) > bytes.size() - offset) return std::nullopt;

  const size_t step = bits / 8;
  std::vector<Colour> pixels(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    const int32_t fileRow = topDown ? y : height - 1 - y;
    const uint8_t* src = bytes.data() + offset + row * static_cast<size_t>(fileRow);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = src + step * x;
      pixels[static_cast<size_t>(y) * width + x] = static_cast<Colour>(p[2]) | static_cast<Colour>(p[1]) << 8 |
                                                   static_cast<Colour>(p[0]) << 16;
    }
  }
  Picture picture = Picture::WithPixels(width, height, std::move(pixels));
  picture.opaque = true;  // a BMP file's colours, none of them see-through
  return picture;
}

}  // namespace qv
