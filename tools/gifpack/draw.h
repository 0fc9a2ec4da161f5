// Drawing the pictures of the manifest so that a person can tell each apart:
// cards as cards, buttons as plates with their caption, bubbles and lamps in
// their table colour, fans of card backs, and the id in small digits where it
// fits. Every picture's background carries its id in the low bits of its
// colour, so no two pictures are alike even where the digits do not fit.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/gifpack/manifest.h"

namespace gifpack {

using Rgb = uint32_t;  // 0xRRGGBB

struct Canvas {
  int32_t width = 0, height = 0;
  std::vector<Rgb> pixels;
  Canvas(int32_t w, int32_t h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  void Set(int32_t x, int32_t y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
  }
};

// Glyphs of unifont.hex: 8 or 16 pixels wide, 16 high, one bit a pixel.
class Font {
 public:
  // Reads the glyphs of `wanted` code points; false when the file cannot be
  // read or lacks one of them (named in `error`).
  bool Load(const std::string& hexPath, const std::vector<char32_t>& wanted, std::string& error);
  // Width in pixels of the text (0 when a glyph is missing).
  int32_t TextWidth(const std::u32string& text) const;
  void Draw(Canvas& c, const std::u32string& text, int32_t x, int32_t y, Rgb colour) const;

 private:
  struct Glyph {
    int32_t width = 8;
    std::vector<uint16_t> rows;  // 16 rows, bit 15 the leftmost pixel
  };
  std::map<char32_t, Glyph> glyphs_;
};

std::u32string Utf8ToUtf32(const std::string& s);

// The frames of one picture.
std::vector<Canvas> DrawPicture(const ManifestEntry& e, const Font& font);

}  // namespace gifpack
