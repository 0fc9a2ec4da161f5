// The display's drawing: pictures, decoded once and kept, and texts laid
// out in lines and rendered once per text, font and colour.
#include <algorithm>
#include <cstring>

#include "platform/display/display_resample.h"
#include "platform/display/sdl/sdl_display.h"
#include "platform/text/gbk.h"

namespace qv::sdl_display {

SurfacePtr ArgbSurface(int32_t w, int32_t h) {
  if (w <= 0 || h <= 0 || w > kMaxDisplayExtent || h > kMaxDisplayExtent) return nullptr;
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (s) SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
  return s;
}

// A decoded picture as an ARGB surface.
SurfacePtr FromDecoded(const DecodedPicture& d) {
  if (d.argb.size() < static_cast<size_t>(d.width) * static_cast<size_t>(d.height)) return nullptr;
  SurfacePtr s = ArgbSurface(d.width, d.height);
  if (!s) return nullptr;
  for (int32_t y = 0; y < d.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    std::copy_n(d.argb.begin() + static_cast<ptrdiff_t>(y) * d.width, d.width, row);
  }
  return s;
}

// A picture shown at another size is resampled with a linear filter, so
// that a shrunk card keeps its index readable; then it is blended in.
SurfacePtr StretchLinear(SDL_Surface* src, SDL_Rect cut, int32_t w, int32_t h) {
  SurfacePtr out = ArgbSurface(w, h);
  SurfacePtr argb(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
  if (!out || !argb || SDL_SoftStretchLinear(argb.get(), &cut, out.get(), nullptr) != 0) return nullptr;
  return out;
}

SurfacePtr FromColours(const Picture& p) {
  if (!p.HasPixels() || p.pixels->size() < static_cast<size_t>(p.width) * static_cast<size_t>(p.height)) return nullptr;
  SurfacePtr s = ArgbSurface(p.width, p.height);
  if (!s) return nullptr;
  bool seeThrough = false;
  for (int32_t y = 0; y < p.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    const Colour* in = p.pixels->data() + static_cast<size_t>(y) * p.width;
    for (int32_t x = 0; x < p.width; ++x) {
      // 0x00BBGGRR to 0xAARRGGBB.
      const Colour c = in[x];
      seeThrough |= c == Picture::kSeeThrough;
      row[x] = c == Picture::kSeeThrough ? 0u : 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    }
  }
  // A picture without see-through pixels (a video frame) is copied, not blended.
  if (!seeThrough) SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_NONE);
  return s;
}

SDL_Surface* SdlDisplay::PictureSurface(const Picture& p, SurfacePtr& temporary) {
  if (p.HasPixels()) {
    temporary = FromColours(p);
    return temporary.get();
  }
  if (p.gifBytes) {
    auto it = gifs_.find(p.gifBytes.get());
    if (it == gifs_.end()) {
      Decoded d{p.gifBytes, DecodePicture(*p.gifBytes)};
      if (!d.surface) SayOnce(said_, "a picture does not decode; drawn empty");
      it = gifs_.emplace(p.gifBytes.get(), std::move(d)).first;
    }
    return it->second.surface.get();
  }
  if (p.resourceId != 0 && desktop_) {
    std::span<const uint8_t> bytes = desktop_->resources.Data(u"GIF", p.resourceId);
    auto key = std::make_tuple(p.resourceId, static_cast<const void*>(bytes.data()), bytes.size());
    auto it = resources_.find(key);
    if (it == resources_.end()) {
      Decoded d{nullptr, bytes.empty() ? nullptr : DecodePicture(bytes)};
      if (!d.surface && !bytes.empty()) SayOnce(said_, "picture " + std::to_string(p.resourceId) + " does not decode; drawn empty");
      it = resources_.emplace(key, std::move(d)).first;
    }
    return it->second.surface.get();
  }
  if (!p.designName.empty() && desktop_) {
    std::span<const uint8_t> bytes = desktop_->resources.DesignData(p.designName);
    auto key = std::make_tuple(0, static_cast<const void*>(bytes.data()), bytes.size());
    auto it = resources_.find(key);
    if (it == resources_.end()) it = resources_.emplace(key, Decoded{nullptr, bytes.empty() ? nullptr : DecodePicture(bytes)}).first;
    return it->second.surface.get();
  }
  return nullptr;
}

namespace {

// 0x00BBGGRR to 0x..RRGGBB: the bytes turned round and moved down one, with
// the surface's alpha bits. Compiled for the system's baseline and for
// processors with 256-bit integer vectors, where a byte shuffle turns eight
// pixels at once.
[[gnu::always_inline]] inline void TurnRow(Uint32* out, const Colour* in, int n, Uint32 alphaBits) {
  for (int x = 0; x < n; ++x) out[x] = alphaBits | __builtin_bswap32(in[x]) >> 8;
}
__attribute__((target("avx2"))) void TurnRowAvx2(Uint32* out, const Colour* in, int n, Uint32 alphaBits) {
  TurnRow(out, in, n, alphaBits);
}
void TurnRowBaseline(Uint32* out, const Colour* in, int n, Uint32 alphaBits) { TurnRow(out, in, n, alphaBits); }

// A picture of its own pixels, none of them see-through, shown at its own
// size on a surface of 32-bit pixels with red, green and blue in the usual
// places (a camera's frame, a peer's): written straight into the surface,
// inside its clip, with no picture made between. False where that does not
// hold and the picture is drawn as any other.
bool DrawOpaquePixels(SDL_Surface* dst, const DrawStep& s) {
  const Picture& p = s.picture;
  const SDL_PixelFormat* f = dst->format;
  if (!p.HasPixels() || p.width <= 0 || p.height <= 0 ||
      p.pixels->size() < static_cast<size_t>(p.width) * static_cast<size_t>(p.height) || f->BytesPerPixel != 4 ||
      f->Rshift != 16 || f->Gshift != 8 || f->Bshift != 0 || f->Rmask != 0xFF0000u || f->Gmask != 0xFF00u ||
      f->Bmask != 0xFFu || SDL_MUSTLOCK(dst))
    return false;
  SDL_Rect sr = ToSdl(s.src);
  SDL_Rect whole{0, 0, p.width, p.height};
  SDL_Rect cut;
  if (!SDL_IntersectRect(&sr, &whole, &cut)) return true;
  const SDL_Rect dr = ToSdl(s.rect);
  if (cut.w != dr.w || cut.h != dr.h) return false;
  const Colour* pixels = p.pixels->data();
  const size_t width = static_cast<size_t>(p.width);
  for (int y = cut.y; !p.opaque && y < cut.y + cut.h; ++y) {
    const Colour* row = pixels + static_cast<size_t>(y) * width;
    if (std::find(row + cut.x, row + cut.x + cut.w, Picture::kSeeThrough) != row + cut.x + cut.w) return false;
  }
  // Where the blit would have landed: the picture's place inside the clip.
  SDL_Rect clip;
  SDL_GetClipRect(dst, &clip);
  SDL_Rect at;
  if (!SDL_IntersectRect(&dr, &clip, &at)) return true;
  const Uint32 alphaBits = SDL_MapRGB(f, 0, 0, 0);  // of a surface that has them
  const int columns = at.w;
  static const auto turn = __builtin_cpu_supports("avx2") ? TurnRowAvx2 : TurnRowBaseline;
  for (int y = at.y; y < at.y + at.h; ++y) {
    const Colour* in = pixels + static_cast<size_t>(cut.y + (y - dr.y)) * width + (cut.x + (at.x - dr.x));
    Uint32* out = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(dst->pixels) + static_cast<size_t>(y) * dst->pitch) + at.x;
    turn(out, in, columns, alphaBits);
  }
  return true;
}

}  // namespace

void SdlDisplay::DrawPicture(SDL_Surface* dst, const DrawStep& s) {
  if (DrawOpaquePixels(dst, s)) return;
  SurfacePtr temporary;
  SDL_Surface* src = PictureSurface(s.picture, temporary);
  if (!src) return;
  SDL_Rect sr = ToSdl(s.src);
  SDL_Rect whole{0, 0, src->w, src->h};
  SDL_Rect cut;
  if (!SDL_IntersectRect(&sr, &whole, &cut)) return;
  SDL_Rect dr = ToSdl(s.rect);
  if (cut.w == dr.w && cut.h == dr.h) {
    SDL_BlitSurface(src, &cut, dst, &dr);
  } else if (SurfacePtr scaled = StretchLinear(src, cut, dr.w, dr.h)) {
    SDL_BlitSurface(scaled.get(), nullptr, dst, &dr);
  } else {
    SDL_BlitScaled(src, &cut, dst, &dr);
  }
}

TTF_Font* SdlDisplay::FontAt(int px, bool bold, bool latinColumns) {
  if (fontPath_.empty() || !TTF_WasInit()) return nullptr;
  auto key = std::make_tuple(px, bold, latinColumns);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  if (latinColumns && latinFace_ < 0) {
    // The fixed-pitch face, measured once by its widest Latin letter.
    latinFace_ = 0;
    if (TTF_Font* probe = TTF_OpenFontIndex(fontPath_.c_str(), 100, 1)) {
      const char* family = TTF_FontFaceFamilyName(probe);
      if (family && std::strstr(family, "Mono")) latinFace_ = 1;
      TTF_CloseFont(probe);
    }
    if (TTF_Font* probe = TTF_OpenFontIndex(fontPath_.c_str(), 1000, latinFace_)) {
      int widest = 0;
      for (char ch = 'A'; ch <= 'z'; ++ch) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics(probe, static_cast<Uint16>(ch), &minx, &maxx, &miny, &maxy, &advance) == 0)
          widest = std::max(widest, advance);
      }
      if (widest > 0) latinEm_ = static_cast<float>(widest) / 1000.0f;
      TTF_CloseFont(probe);
    }
  }
  // The Latin face is narrowed to half an em by its horizontal resolution;
  // its height stays that of the plain face.
  const auto hdpi = static_cast<unsigned>(std::lround(72.0f * 0.5f / latinEm_));
  TTF_Font* font = latinColumns ? TTF_OpenFontIndexDPI(fontPath_.c_str(), px, latinFace_, std::min(hdpi, 72u), 72)
                                : TTF_OpenFont(fontPath_.c_str(), px);
  if (!font) {
    SayOnce(said_, "the font " + fontPath_ + " does not open; texts are not drawn");
    fontPath_.clear();
    return nullptr;
  }
  if (latinColumns) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  fonts_[key] = font;
  return font;
}

SDL_Surface* SdlDisplay::TextSurface(const std::string& utf8, int px, bool bold, uint32_t colour, bool latinColumns) {
  TTF_Font* font = FontAt(px, bold, latinColumns);
  if (!font || utf8.empty()) return nullptr;
  auto key = std::make_tuple(utf8, px, bold, colour, latinColumns);
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second.get();
  if (texts_.size() > 4000) texts_.clear();
  SDL_Color c{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8), static_cast<Uint8>(colour), 255};
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), c);
  if (s) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  return (texts_[key] = SurfacePtr(s)).get();
}

// Texts longer than this are drawn cut: what lies past it never fits a
// control of the table, and rendering it whole could ask for a surface of any
// size.
constexpr size_t kMaxDrawnText = 4096;
// No text is drawn smaller than this, however little room it has.
constexpr int kLeastTextPx = 9;

namespace {

std::string Utf8NoCr(std::u16string_view text) {
  std::string out = TextToUtf8(text.substr(0, std::min(text.size(), kMaxDrawnText)));
  out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  return out;
}

// Where a line may break: after a blank, and before or after a CJK
// character; never inside a word of other letters or digits.
bool WideChar(char16_t ch) {
  return (ch >= 0x2E80 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
         (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFFEF);
}

// The text cut into pieces that stay whole on a line: a word with the blanks
// after it, or one CJK character; a line break is a piece of its own.
std::vector<std::u16string_view> BreakPieces(std::u16string_view text) {
  std::vector<std::u16string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t ch = text[i];
    bool last = i + 1 == text.size();
    char16_t next = last ? 0 : text[i + 1];
    bool breakAfter = ch == u'\n' || last || next == u'\n' || WideChar(ch) || WideChar(next) ||
                      (ch == u' ' && next != u' ');
    if (breakAfter) {
      out.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

void SdlDisplay::DrawColumns(SDL_Surface* dst, std::u16string_view line, int x, int y, int px, bool bold,
                             uint32_t colour) {
  size_t start = 0;
  float at = static_cast<float>(x);
  while (start < line.size()) {
    const bool wide = IsWideCharacter(line[start]);
    size_t end = start;
    while (end < line.size() && IsWideCharacter(line[end]) == wide) ++end;
    std::u16string_view run = line.substr(start, end - start);
    if (SDL_Surface* t = TextSurface(Utf8NoCr(run), px, bold, colour, !wide)) {
      SDL_Rect dr{static_cast<int>(std::lround(at)), y, t->w, t->h};
      SDL_BlitSurface(t, nullptr, dst, &dr);
    }
    at += static_cast<float>(TextColumns(run)) * static_cast<float>(px) / 2.0f;
    start = end;
  }
}

void SdlDisplay::DrawText(SDL_Surface* dst, const DrawStep& s) {
  int width = s.rect.right - s.rect.left;
  if (width <= 0) return;
  std::u16string text = s.text.substr(0, std::min(s.text.size(), kMaxDrawnText));
  text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end());
  // The font's own size; the box cuts what does not fit.
  int px = FontPx(s.font);
  TTF_Font* font = FontAt(px, s.font.bold);
  if (!font || text.empty()) return;
  auto widthOf = [&](TTF_Font* f, std::u16string_view piece) {
    if (s.columns) return static_cast<int>(std::ceil(static_cast<float>(TextColumns(piece)) * static_cast<float>(px) / 2.0f));
    int w = 0, h = 0;
    std::string u = TextToUtf8(piece);
    if (!u.empty()) TTF_SizeUTF8(f, u.c_str(), &w, &h);
    return w;
  };
  std::vector<std::u16string_view> pieces = BreakPieces(text);
  if (s.wrap) {
    // No word is cut or hidden: the font gets smaller until the widest piece
    // fits the width.
    for (;;) {
      int widest = 0;
      for (auto p : pieces)
        if (p != u"\n") widest = std::max(widest, widthOf(font, p.substr(0, p.find_last_not_of(u' ') + 1)));
      if (widest <= width || px <= kLeastTextPx) break;
      font = FontAt(--px, s.font.bold);
      if (!font) return;
    }
  }
  std::vector<std::u16string> lines(1);
  int lineW = 0;
  for (auto p : pieces) {
    if (p == u"\n") {
      lines.emplace_back();
      lineW = 0;
      continue;
    }
    int w = widthOf(font, p);
    std::u16string_view trimmed = p.substr(0, p.find_last_not_of(u' ') + 1);
    if (s.wrap && !lines.back().empty() && lineW + widthOf(font, trimmed) > width) {
      lines.emplace_back();
      lineW = 0;
    }
    lines.back() += p;
    lineW += w;
  }
  int y = s.rect.top;
  const int skip = TTF_FontLineSkip(font);
  for (const std::u16string& line : lines) {
    if (y >= s.rect.bottom) break;
    std::u16string_view shown(line);
    shown = shown.substr(0, shown.find_last_not_of(u' ') + 1);
    if (s.columns) {
      int w = widthOf(font, shown), x = s.rect.left;
      if (s.alignment == vbCenter) x += (width - w) / 2;
      if (s.alignment == vbRightJustify) x += width - w;
      DrawColumns(dst, shown, x, y, px, s.font.bold, s.colour);
      y += skip;
      continue;
    }
    SDL_Surface* t = TextSurface(TextToUtf8(shown), px, s.font.bold, s.colour);
    if (t) {
      int x = s.rect.left;
      if (s.alignment == vbCenter) x += (width - t->w) / 2;
      if (s.alignment == vbRightJustify) x += width - t->w;
      SDL_Rect dr{x, y, t->w, t->h};
      SDL_BlitSurface(t, nullptr, dst, &dr);
    }
    y += skip;
  }
}

void SdlDisplay::DrawTextBox(SDL_Surface* dst, const DrawStep& s) {
  const int px = FontPx(s.font);
  TTF_Font* font = FontAt(px, s.font.bold);
  if (!font) return;
  int lineH = TTF_FontLineSkip(font);
  // Lines by their UTF-16 offsets.
  struct Line {
    size_t begin, end;
  };
  std::vector<Line> lines;
  size_t start = 0;
  for (size_t i = 0; i <= s.text.size(); ++i) {
    if (i == s.text.size() || s.text[i] == u'\n') {
      size_t end = i;
      if (end > start && s.text[end - 1] == u'\r') --end;
      lines.push_back({start, end});
      start = i + 1;
    }
  }
  size_t caretAt = static_cast<size_t>(std::clamp<int64_t>(int64_t{s.selStart} + s.selLength, 0, static_cast<int64_t>(s.text.size())));
  size_t selB = static_cast<size_t>(std::clamp<int64_t>(s.selStart, 0, static_cast<int64_t>(s.text.size())));
  size_t selE = caretAt;
  size_t caretLine = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (caretAt >= lines[i].begin && caretAt <= lines[i].end) caretLine = i;
  int visible = std::max(1, (s.rect.bottom - s.rect.top) / std::max(1, lineH));
  size_t first = caretLine + 1 > static_cast<size_t>(visible) ? caretLine + 1 - visible : 0;
  auto widthOf = [&](size_t b, size_t e) {
    std::u16string_view part = std::u16string_view(s.text).substr(b, std::min(e - b, kMaxDrawnText));
    if (s.columns) return static_cast<int>(std::lround(static_cast<float>(TextColumns(part)) * static_cast<float>(px) / 2.0f));
    int w = 0, h = 0;
    std::string u = TextToUtf8(part);
    if (!u.empty()) TTF_SizeUTF8(font, u.c_str(), &w, &h);
    return w;
  };
  Uint32 highlight = SDL_MapRGB(dst->format, 0x00, 0x78, 0xD7);
  int y = s.rect.top;
  for (size_t i = first; i < lines.size() && y < s.rect.bottom; ++i, y += lineH) {
    const Line& l = lines[i];
    int lineW = widthOf(l.begin, l.end);
    int width = s.rect.right - s.rect.left;
    int x = s.rect.left;
    if (s.alignment == vbCenter) x += (width - lineW) / 2;
    if (s.alignment == vbRightJustify) x += width - lineW;
    size_t b = std::max(selB, l.begin), e = std::min(selE, l.end);
    if (s.selLength > 0 && b < e) {
      SDL_Rect hr{x + widthOf(l.begin, b), y, widthOf(b, e), lineH};
      SDL_FillRect(dst, &hr, highlight);
    }
    if (s.columns) {
      DrawColumns(dst, std::u16string_view(s.text).substr(l.begin, l.end - l.begin), x, y, px, s.font.bold, s.colour);
    } else if (SDL_Surface* t = TextSurface(Utf8NoCr(std::u16string_view(s.text).substr(l.begin, l.end - l.begin)), px,
                                            s.font.bold, s.colour)) {
      SDL_Rect dr{x, y, t->w, t->h};
      SDL_BlitSurface(t, nullptr, dst, &dr);
    }
    if (s.caret && i == caretLine) {
      SDL_Rect cr{x + widthOf(l.begin, caretAt), y, 1, lineH};
      SDL_FillRect(dst, &cr, SDL_MapRGB(dst->format, (s.colour >> 16) & 0xFF, (s.colour >> 8) & 0xFF, s.colour & 0xFF));
    }
  }
}

}  // namespace qv::sdl_display

namespace qv {

std::optional<DecodedPicture> ResampleLinear(const DecodedPicture& picture, int32_t width, int32_t height) {
  sdl_display::SurfacePtr src = sdl_display::FromDecoded(picture);
  sdl_display::SurfacePtr out = src ? sdl_display::StretchLinear(src.get(), {0, 0, picture.width, picture.height}, width, height) : nullptr;
  if (!out) return std::nullopt;
  DecodedPicture d{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
  for (int32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch);
    std::copy_n(row, width, d.argb.begin() + static_cast<ptrdiff_t>(y) * width);
  }
  return d;
}

}  // namespace qv
