// The frame builder (strip, composite, mask) and the renderer.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "controls/anigif/gif_picture.h"

namespace qv {

bool PrepareStrip(GifPicture& p, bool firstOnly) {
  const int32_t n = p.FrameCount();
  p.strip.Release();
  p.comp.Release();
  p.mask.Release();
  p.hasComp = p.hasMask = false;
  p.compMirror = 0;
  // A picture without size has nothing to scale to.
  if (n == 0 || p.m_lWidth <= 0 || p.m_lHeight <= 0) return false;
  int64_t sumWidth = 0;
  int32_t maxHeight = 0;
  bool anyTransparent = false, allRestoreBackground = true, needMask = false;
  for (auto& f : p.m_aFrames) {
    f.xOffset = static_cast<int32_t>(std::min<int64_t>(sumWidth, INT32_MAX));
    f.built = false;
    f.mirror = 0;
    sumWidth += f.width;
    maxHeight = std::max(maxHeight, f.height);
    anyTransparent |= f.transparent != 0;
    allRestoreBackground &= f.disposal == 2;
    needMask |= f.disposal == 2 || f.disposal == 3;
  }
  const GifFrame& f1 = p.m_aFrames[0];
  int64_t stripW = sumWidth, stripH = maxHeight;
  bool comp = false;
  if (n == 1 || firstOnly) {
    stripW = f1.width;
    stripH = f1.height;
  } else if (!allRestoreBackground) {
    comp = true;
    needMask |= f1.transparent || (anyTransparent && (f1.width != p.m_lWidth || f1.height != p.m_lHeight));
  } else {
    needMask = false;
  }
  // Every size is checked before anything is allocated.
  if (!SurfaceFits(stripW, stripH, 1)) return false;
  if (comp && (!SurfaceFits(p.m_lWidth, p.m_lHeight, 4) || (needMask && !SurfaceFits(p.m_lWidth, p.m_lHeight, 1))))
    return false;
  // Each frame's build writes its own area: nothing is cleared here.
  if (!p.strip.Create(stripW, stripH, false)) return false;
  p.maskRows.clear();
  if (comp) {
    p.hasComp = p.comp.Create(p.m_lWidth, p.m_lHeight);
    p.hasMask = needMask && p.mask.Create(p.m_lWidth, p.m_lHeight);
    if (p.hasMask) p.maskRows.assign(static_cast<size_t>(p.m_lHeight), {0, 0, 0, p.m_lWidth});
  }
  return true;
}

void BuildFrames(GifPicture& p, std::span<const uint8_t> bytes, int32_t first, int32_t last) {
  first = std::max(first, 1);
  last = std::min(last, p.FrameCount());
  GifScratch scratch;
  for (int32_t i = first; i <= last; ++i) {
    GifFrame& f = p.m_aFrames[i - 1];
    const GifBlock& b = p.m_aBlocks[i - 1];
    f.built = true;
    if (f.width <= 0 || f.height <= 0 || f.height > p.strip.height || int64_t{f.xOffset} + f.width > p.strip.width)
      continue;
    uint8_t* const area = p.strip.Row(0) + f.xOffset;
    if (b.start < 1 || b.start > static_cast<int64_t>(bytes.size())) {
      // No image data: the frame stays blank (index 0).
      for (int32_t y = 0; y < f.height; ++y) std::memset(area + static_cast<size_t>(y) * p.strip.width, 0, static_cast<size_t>(f.width));
      continue;
    }
    const size_t from = static_cast<size_t>(b.start - 1);
    const size_t len = std::min<size_t>(static_cast<size_t>(b.length), bytes.size() - from);
    DecodeGifImage(bytes.subspan(from, len), area, p.strip.width, f.width, f.height, scratch);
  }
}

int32_t LoadGifPicture(GifPicture& p, std::span<const uint8_t> bytes) {
  p.Clear();
  int32_t n = ScanGifBlocks(p, bytes);
  if (n == 0 || !PrepareStrip(p)) {
    p.Clear();
    return 0;
  }
  BuildFrames(p, bytes, 1, n);
  return n;
}

int32_t RoundHalfEven(double v) {
  double r = std::nearbyint(v);
  if (!(r > INT32_MIN)) return INT32_MIN;
  if (!(r < INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(r);
}

namespace {

// The mask rows y0..y1 - 1 read again after a step changed them.
void UpdateMaskRows(GifPicture& p, int32_t y0, int32_t y1) {
  if (!p.hasMask) return;
  const size_t w = static_cast<size_t>(p.mask.width);
  // [from, to) of the pixels of value `v`; empty when there are none.
  auto span = [w](const uint8_t* m, uint8_t v, int32_t& from, int32_t& to) {
    const void* first = std::memchr(m, v, w);
    if (!first) {
      from = to = 0;
      return;
    }
    from = static_cast<int32_t>(static_cast<const uint8_t*>(first) - m);
    to = static_cast<int32_t>(static_cast<const uint8_t*>(memrchr(m, v, w)) - m) + 1;
  };
  for (int32_t y = std::max(y0, 0); y < std::min(y1, p.mask.height); ++y) {
    const uint8_t* m = p.mask.Row(y);
    GifPicture::MaskRow& r = p.maskRows[static_cast<size_t>(y)];
    span(m, 1, r.clearFrom, r.clearTo);
    span(m, 0, r.shownFrom, r.shownTo);
  }
}

void TablePalette(const GifPicture& p, const GifFrame& f, Palette& pal) {
  std::fill(std::begin(pal), std::end(pal), 0u);
  if (f.colorTable < 0 || static_cast<size_t>(f.colorTable) >= p.m_aColorTables.size()) return;
  const auto& e = p.m_aColorTables[static_cast<size_t>(f.colorTable)].entries;
  std::copy_n(e.begin(), std::min<size_t>(e.size(), 256), pal);
}

// What a pixel of each index keeps of the destination and the mask: nothing
// but at the transparent index (all of it).
struct Keep {
  explicit Keep(uint8_t t) {
    colour[t] = 0xFFFFFFFFu;
    mask[t] = 1;
  }
  Rgb colour[256] = {};
  uint8_t mask[256] = {};
};

// One row of a transparent frame onto `d` (and `m`): the transparent index
// keeps the destination's pixel (the mask palette's white) and adds nothing
// (the paint palette's black, `pal[t]` 0); any other index paints and marks
// the mask black. Eight transparent pixels in a row change nothing and are
// stepped over at once (an optimised animation's frames are mostly such
// runs). What a pixel keeps is looked up by its index, not compared: the
// row is the inner loop of every animated picture's paint.
template <bool kMask>
void TransparentRow(const uint8_t* s, Rgb* d, uint8_t* m, int32_t n, uint8_t t, const Palette& pal,
                    const Keep& kept) {
  const Rgb* keep = kept.colour;
  const uint8_t* keepMask = kept.mask;
  auto pixel = [&](int32_t i) {
    const uint8_t v = s[i];
    d[i] = (d[i] & keep[v]) | pal[v];
    if constexpr (kMask) m[i] = static_cast<uint8_t>(m[i] & keepMask[v]);
  };
  const uint64_t eight = 0x0101010101010101ull * t;
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, s + i, 8);
    if (v == eight) continue;
    for (int32_t k = 0; k < 8; ++k) pixel(i + k);
  }
  for (; i < n; ++i) pixel(i);
}

// Frame `f` from the strip onto `dst` at (left, top) pixel for pixel, as the
// mask blit (AND) and the paint blit (OR) of a transparent frame, or the copy
// of an opaque one, leave it, in one pass; with `mask`, the frame's opaque
// pixels turn black in it as the mask palette's blit turns them. Clipped to
// the destination and the strip as the blits clip.
template <class Dst>
void DrawFrameAt(const GifPicture& p, const GifFrame& f, Dst& dst, int32_t left, int32_t top, MaskSurface* mask) {
  if (f.width <= 0 || f.height <= 0) return;
  const int64_t ox = int64_t{f.xOffset} - left, oy = -int64_t{top};
  const int32_t x0 = static_cast<int32_t>(std::max<int64_t>({0, left, -ox}));
  const int32_t x1 = static_cast<int32_t>(
      std::min<int64_t>({dst.width, int64_t{left} + f.width, int64_t{p.strip.width} - ox}));
  const int32_t y0 = static_cast<int32_t>(std::max<int64_t>({0, top, -oy}));
  const int32_t y1 = static_cast<int32_t>(
      std::min<int64_t>({dst.height, int64_t{top} + f.height, int64_t{p.strip.height} - oy}));
  if (x0 >= x1 || y0 >= y1) return;
  if (mask && (mask->width < x1 || mask->height < y1)) return;
  Palette pal;
  TablePalette(p, f, pal);
  const int32_t n = x1 - x0;
  if (!f.transparent) {
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* s = p.strip.Row(static_cast<int32_t>(y + oy)) + (x0 + ox);
      Rgb* d = dst.Row(y) + x0;
      for (int32_t i = 0; i < n; ++i) d[i] = pal[s[i]];
      if (mask) std::fill_n(mask->Row(y) + x0, n, uint8_t{0});
    }
    return;
  }
  // The transparent index: the mask palette's white keeps the destination
  // (and the mask's pixel), the paint palette's black adds nothing.
  const uint8_t t = f.transIndex;
  pal[t] = 0;
  const Keep keep(t);
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* s = p.strip.Row(static_cast<int32_t>(y + oy)) + (x0 + ox);
    Rgb* d = dst.Row(y) + x0;
    if (mask)
      TransparentRow<true>(s, d, mask->Row(y) + x0, n, t, pal, keep);
    else
      TransparentRow<false>(s, d, nullptr, n, t, pal, keep);
  }
}

// The composite onto `hdc` at scale 1: where the mask is white `hdc` keeps
// its pixel (the mask's AND), the composite's pixel is added (its OR; the
// composite is black there). The parts of a row the mask shows throughout
// are copied, those it clears throughout left alone; the mask is looked at
// only where both kinds lie.
void ShowComposite(const GifPicture& p, RgbSurface& hdc) {
  const int32_t w = std::min(hdc.width, p.comp.width), h = std::min(hdc.height, p.comp.height);
  for (int32_t y = 0; y < h; ++y) {
    const Rgb* c = p.comp.Row(y);
    Rgb* d = hdc.Row(y);
    const GifPicture::MaskRow r = p.hasMask ? p.maskRows[static_cast<size_t>(y)] : GifPicture::MaskRow{};
    if (r.clearFrom >= r.clearTo) {
      std::copy_n(c, w, d);
      continue;
    }
    // Black throughout left and right of the white pixels.
    const int32_t left = std::min(r.clearFrom, w), right = std::min(r.clearTo, w);
    std::copy_n(c, left, d);
    std::copy(c + right, c + w, d + right);
    // Between, white throughout outside the black pixels.
    const int32_t x0 = std::max(left, r.shownFrom), x1 = std::min(right, r.shownTo);
    const uint8_t* m = p.mask.Row(y);
    for (int32_t x = x0; x < x1; ++x) d[x] = (d[x] & ((0u - static_cast<uint32_t>(m[x] != 0)) & 0xFFFFFFu)) | c[x];
  }
}

void DrawFrame(GifPicture& p, int32_t frameNo, RgbSurface& hdc, BlitRect rect) {
  if (rect.w <= 0 || rect.h <= 0) return;
  if (frameNo < 0) {
    BlitRect src{0, 0, p.m_lWidth, p.m_lHeight};
    if (rect.w == src.w && rect.h == src.h && rect.x == 0 && rect.y == 0) {
      ShowComposite(p, hdc);
    } else if (p.hasMask) {
      StretchBltMasked(hdc, rect, p.mask, p.comp, src);
    } else {
      StretchBlt(hdc, rect, p.comp, src, SRCCOPY);
    }
    return;
  }
  const GifFrame& f = p.Frame(frameNo);
  if (rect.w == f.width && rect.h == f.height) {
    DrawFrameAt(p, f, hdc, rect.x, rect.y, nullptr);
    return;
  }
  BlitRect src{f.xOffset, 0, f.width, f.height};
  Palette pal;
  if (f.transparent) {
    TablePalette(p, f, pal);
    pal[f.transIndex] = 0;
    StretchBltMasked(hdc, rect, p.strip, src, f.transIndex, pal);
  } else {
    TablePalette(p, f, pal);
    StretchBlt(hdc, rect, p.strip, src, pal, SRCCOPY);
  }
}

BlitRect FrameRect(const GifPicture& p, const GifFrame& f) {
  int32_t x0 = std::clamp(f.left, 0, p.m_lWidth), y0 = std::clamp(f.top, 0, p.m_lHeight);
  int32_t x1 = static_cast<int32_t>(std::clamp<int64_t>(int64_t{f.left} + f.width, x0, p.m_lWidth));
  int32_t y1 = static_cast<int32_t>(std::clamp<int64_t>(int64_t{f.top} + f.height, y0, p.m_lHeight));
  return {x0, y0, x1 - x0, y1 - y0};
}

void ApplyDisposal(GifPicture& p, int32_t frameNo, bool after) {
  const GifFrame& f = p.Frame(frameNo);
  const BlitRect r = FrameRect(p, f);
  if (!after) {
    if (frameNo == 1) {
      // Black and nothing shown, except where an opaque frame 1 is about to
      // write every pixel anyway.
      const BlitRect keep = f.transparent || f.width <= 0 || f.height <= 0 ? BlitRect{} : r;
      auto clear = [&](int32_t y, int32_t x0, int32_t x1) {
        FillPixels(p.comp.Row(y) + x0, static_cast<size_t>(x1 - x0), 0u);
        if (p.hasMask) std::fill(p.mask.Row(y) + x0, p.mask.Row(y) + x1, uint8_t{1});
      };
      for (int32_t y = 0; y < p.m_lHeight; ++y) {
        if (y < keep.y || y >= keep.y + keep.h) {
          clear(y, 0, p.m_lWidth);
        } else {
          clear(y, 0, keep.x);
          clear(y, keep.x + keep.w, p.m_lWidth);
        }
      }
      UpdateMaskRows(p, 0, p.m_lHeight);
    }
    if (f.disposal == 3) {
      p.savedRect = r;
      const size_t area = static_cast<size_t>(r.w) * static_cast<size_t>(r.h);
      p.savedComp.resize(area);
      p.savedMask.resize(p.hasMask ? area : 0);
      for (int32_t y = 0; y < r.h; ++y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(r.w);
        std::copy_n(p.comp.Row(r.y + y) + r.x, r.w, p.savedComp.data() + at);
        if (p.hasMask) std::copy_n(p.mask.Row(r.y + y) + r.x, r.w, p.savedMask.data() + at);
      }
    }
    return;
  }
  if (f.disposal == 2) {
    FillRect(p.comp, r, 0u);
    if (p.hasMask) FillRect(p.mask, r, uint8_t{1});
  } else if (f.disposal == 3 && p.savedRect.w == r.w && p.savedRect.h == r.h) {
    for (int32_t y = 0; y < r.h; ++y) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(r.w);
      std::copy_n(p.savedComp.data() + at, r.w, p.comp.Row(r.y + y) + r.x);
      if (p.hasMask) std::copy_n(p.savedMask.data() + at, r.w, p.mask.Row(r.y + y) + r.x);
    }
  }
  UpdateMaskRows(p, r.y, r.y + r.h);
}

}  // namespace

bool PaintCurrentFrame(GifPicture& p, int32_t frameNo, RgbSurface& hdc) {
  if (frameNo <= 0 || frameNo > p.FrameCount() || p.strip.Empty()) return false;
  const double sx = p.m_sngScaleX, sy = p.m_sngScaleY;
  const GifFrame& f = p.Frame(frameNo);
  if (p.hasComp) {
    ApplyDisposal(p, frameNo, false);
    // The frame into the composite at its place, its opaque pixels marked
    // black in the mask.
    DrawFrameAt(p, f, p.comp, f.left, f.top, p.hasMask ? &p.mask : nullptr);
    UpdateMaskRows(p, f.top, static_cast<int32_t>(std::min<int64_t>(int64_t{f.top} + f.height, INT32_MAX)));
    DrawFrame(p, -frameNo, hdc, {0, 0, RoundHalfEven(sx * p.m_lWidth), RoundHalfEven(sy * p.m_lHeight)});
    if (f.disposal == 2 || f.disposal == 3) ApplyDisposal(p, frameNo, true);
  } else {
    DrawFrame(p, frameNo, hdc,
              {RoundHalfEven(sx * f.left), RoundHalfEven(sy * f.top), RoundHalfEven(sx * f.width),
               RoundHalfEven(sy * f.height)});
  }
  return true;
}

void ApplyMirror(GifPicture& p, int32_t newStyle, bool firstOnly, bool withComposite) {
  const int32_t last = firstOnly ? std::min(1, p.FrameCount()) : p.FrameCount();
  for (int32_t i = 1; i <= last; ++i) {
    GifFrame& f = p.m_aFrames[i - 1];
    const int32_t d = (newStyle ^ f.mirror) & 3;
    if (!f.built || d == 0) continue;
    Mirror(p.strip, {f.xOffset, 0, f.width, f.height}, d & 1, d & 2);
    if (d & 1) f.left = p.m_lWidth - (f.left + f.width);
    if (d & 2) f.top = p.m_lHeight - (f.top + f.height);
    f.mirror = newStyle & 3;
  }
  const int32_t d = (newStyle ^ p.compMirror) & 3;
  if (withComposite && p.hasComp && d) {
    Mirror(p.comp, {0, 0, p.m_lWidth, p.m_lHeight}, d & 1, d & 2);
    if (p.hasMask) {
      Mirror(p.mask, {0, 0, p.m_lWidth, p.m_lHeight}, d & 1, d & 2);
      UpdateMaskRows(p, 0, p.m_lHeight);
    }
    p.compMirror = newStyle & 3;
  }
}

void ComputeStretch(const GifPicture& p, int32_t stretch, int32_t& cx, int32_t& cy, float& scaleX, float& scaleY) {
  const double w = p.m_lWidth, h = p.m_lHeight;
  if (w <= 0 || h <= 0) return;
  const double rx = cx / w, ry = cy / h;
  switch (stretch) {
    case 0:
      scaleX = scaleY = 1;
      cx = std::min(cx, p.m_lWidth);
      cy = std::min(cy, p.m_lHeight);
      break;
    case 1:
      scaleX = scaleY = static_cast<float>(std::min(rx, ry));
      cx = RoundHalfEven(scaleX * w);
      cy = RoundHalfEven(scaleY * h);
      break;
    case 2:
      scaleX = static_cast<float>(rx);
      scaleY = static_cast<float>(ry);
      break;
    case 3:
      scaleX = scaleY = rx > 1 && ry > 1 ? 1.0f : static_cast<float>(std::min(rx, ry));
      cx = RoundHalfEven(scaleX * w);
      cy = RoundHalfEven(scaleY * h);
      break;
    case 4:
      scaleX = scaleY = 1;
      cx = p.m_lWidth;
      cy = p.m_lHeight;
      break;
    default:
      break;
  }
}

}  // namespace qv
