#include "tools/gifpack/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace gifpack {

std::u32string Utf8ToUtf32(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += n;
  }
  return out;
}

struct Font::Impl {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
};

Font::Font() : impl_(std::make_unique<Impl>()) {}

Font::~Font() {
  if (impl_->face) FT_Done_Face(impl_->face);
  if (impl_->lib) FT_Done_FreeType(impl_->lib);
}

bool Font::Load(const std::string& path, std::string& error) {
  if (!impl_->lib && FT_Init_FreeType(&impl_->lib) != 0) {
    error = "FreeType does not start";
    return false;
  }
  if (FT_New_Face(impl_->lib, path.c_str(), 0, &impl_->face) != 0) {
    error = path + ": no font";
    return false;
  }
  return true;
}

int32_t Font::TextWidth(const std::u32string& text, int32_t px) const {
  FT_Face f = impl_->face;
  if (!f || FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(px)) != 0) return 0;
  int32_t w = 0;
  for (char32_t cp : text)
    if (FT_Load_Char(f, cp, FT_LOAD_DEFAULT) == 0) w += static_cast<int32_t>(f->glyph->advance.x >> 6);
  return w;
}

void Font::Draw(Canvas& c, const std::u32string& text, int32_t x, int32_t y, int32_t px, Rgb colour,
                bool bold) const {
  FT_Face f = impl_->face;
  if (!f || FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(px)) != 0) return;
  // The baseline sits where the font's ascent puts it in a line of px pixels.
  int32_t ascent = static_cast<int32_t>(f->size->metrics.ascender >> 6);
  int32_t descent = static_cast<int32_t>(-f->size->metrics.descender >> 6);
  int32_t base = y + ascent - std::max(0, (ascent + descent - px) / 2);
  for (char32_t cp : text) {
    if (FT_Load_Char(f, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    const FT_GlyphSlot g = f->glyph;
    const FT_Bitmap& bm = g->bitmap;
    for (int pass = 0; pass < (bold ? 2 : 1); ++pass)
      for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned k = 0; k < bm.width; ++k)
          c.Blend(x + g->bitmap_left + static_cast<int32_t>(k) + pass, base - g->bitmap_top + static_cast<int32_t>(r),
                  colour, bm.buffer[r * static_cast<unsigned>(bm.pitch) + k]);
    x += static_cast<int32_t>(g->advance.x >> 6);
  }
}

}  // namespace gifpack
