// Text on pictures: the glyphs of the display's CJK font (a TrueType or
// TrueType collection file, fonts-wqy-microhei by default), drawn with
// FreeType's anti-aliasing into a canvas at a pixel size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/gifpack/canvas.h"

namespace gifpack {

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  // False, with the reason in `error`, when the file is no font.
  bool Load(const std::string& path, std::string& error);
  // Width in pixels of the text at `px` pixels (the em size).
  int32_t TextWidth(const std::u32string& text, int32_t px) const;
  // Draws the text with its top at y (the line box of `px` pixels);
  // `bold` overstrikes it one pixel to the right.
  void Draw(Canvas& c, const std::u32string& text, int32_t x, int32_t y, int32_t px, Rgb colour,
            bool bold = false) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::u32string Utf8ToUtf32(const std::string& s);

}  // namespace gifpack
