#include "controls/anigif/gif_first_frame.h"

#include <algorithm>

#include "controls/anigif/gif_picture.h"

namespace qv {

std::optional<DecodedPicture> DecodeGifFirstFrame(std::span<const uint8_t> bytes) {
  GifPicture p;
  if (LoadGifPicture(p, bytes) == 0) return std::nullopt;
  p.m_sngScaleX = p.m_sngScaleY = 1;
  GifPicture second = p;
  RgbSurface black, white;
  if (!black.Create(p.m_lWidth, p.m_lHeight) || !white.Create(p.m_lWidth, p.m_lHeight)) return std::nullopt;
  std::fill(white.px.begin(), white.px.end(), 0xFFFFFFu);
  PaintCurrentFrame(p, 1, black);
  PaintCurrentFrame(second, 1, white);
  DecodedPicture out;
  out.width = p.m_lWidth;
  out.height = p.m_lHeight;
  out.argb.resize(static_cast<size_t>(p.m_lWidth) * static_cast<size_t>(p.m_lHeight));
  for (int32_t y = 0; y < p.m_lHeight; ++y)
    for (int32_t x = 0; x < p.m_lWidth; ++x) {
      uint32_t a = black.At(x, y), b = white.At(x, y);
      out.argb[static_cast<size_t>(y) * p.m_lWidth + x] = a == b ? (0xFF000000u | a) : 0u;
    }
  return out;
}

}  // namespace qv
