// A picture being drawn: opaque colours 0xRRGGBB, or kClear where the
// picture is transparent (the GIF's transparent index).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gifpack {

using Rgb = uint32_t;  // 0xRRGGBB, or kClear
constexpr Rgb kClear = 0x01000000u;

struct Canvas {
  int32_t width = 0, height = 0;
  std::vector<Rgb> pixels;
  Canvas(int32_t w, int32_t h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  void Set(int32_t x, int32_t y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
  }
  Rgb At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Mixes `c` over the pixel with coverage a (0-255).
  void Blend(int32_t x, int32_t y, Rgb c, int a) {
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
    Rgb& p = pixels[static_cast<size_t>(y) * width + x];
    if (a >= 255 || p == kClear) {
      if (a >= 128 || p != kClear) p = c;
      return;
    }
    auto mix = [&](int s) {
      int v = (static_cast<int>((c >> s) & 0xFF) * a + static_cast<int>((p >> s) & 0xFF) * (255 - a) + 127) / 255;
      return static_cast<Rgb>(std::clamp(v, 0, 255)) << s;
    };
    p = mix(16) | mix(8) | mix(0);
  }
};

}  // namespace gifpack
