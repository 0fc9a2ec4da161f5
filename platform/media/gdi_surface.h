// Drawing surfaces and the blits between them, in place of the desktop's
// device contexts and DIB sections.
//
// Three kinds of surface: 8-bit indices (the colours come from a palette
// handed to each blit), 32-bit colours (0x00RRGGBB, the layout of a palette
// entry) and a 1-bit mask (0 black, 1 white; one byte a pixel). Rows run top
// down. A surface larger than 64 MiB is refused, as the desktop refuses such a
// bitmap, before anything is allocated.
//
// Blits work per channel with SRCCOPY, SRCAND and SRCPAINT. Equal source and
// destination sizes copy pixel for pixel; any other size stretches as the
// desktop's halftone mode does: an area average where the picture shrinks, a
// bilinear blend where it grows. Everything is clipped to both surfaces.
// Mirroring flips a rectangle of a surface onto itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/os/zeroed_pages.h"

namespace qv {

using Rgb = uint32_t;  // 0x00RRGGBB

constexpr int64_t kMaxSurfaceBytes = int64_t{64} << 20;

enum RasterOp : uint32_t {
  SRCCOPY = 0x00CC0020,
  SRCAND = 0x008800C6,
  SRCPAINT = 0x00EE0086,
};

// x, y, width, height (not right and bottom).
struct BlitRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// Whether a surface of width × height pixels of `bytesPerPixel` may be made.
bool SurfaceFits(int64_t width, int64_t height, int bytesPerPixel);

// Storage whose new elements are left as the memory gives them: a surface
// whose user writes every pixel it reads need not clear it first. Elements
// of a trivial type, made and dropped in one step each (no walk over them).
// From 2 MiB up the elements sit on the system's huge pages (ZeroedPages):
// a strip of hundreds of frames is written nearly whole, and on small pages
// the faults of its first touch cost more than decoding it. A sanitized
// build keeps them on the heap, where an overrun is caught.
template <class T>
class UnclearedBuffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  static constexpr size_t kPagedBytes = size_t{2} << 20;
  UnclearedBuffer() = default;
  UnclearedBuffer(const UnclearedBuffer& o) { *this = o; }
  UnclearedBuffer& operator=(const UnclearedBuffer& o) {
    if (this != &o) {
      resize(o.size_);
      std::copy(o.begin(), o.end(), begin());
    }
    return *this;
  }
  UnclearedBuffer(UnclearedBuffer&& o) noexcept { *this = std::move(o); }
  UnclearedBuffer& operator=(UnclearedBuffer&& o) noexcept {
    heap_ = std::move(o.heap_);
    pages_ = std::move(o.pages_);
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
    return *this;
  }

  // Grown, the new elements are uncleared; the first ones keep their values.
  void resize(size_t n) {
    if (n > capacity_) {
      std::unique_ptr<T[]> heap;
      ZeroedPages pages;
      T* more = nullptr;
      if (n >= kPagedBytes / sizeof(T) && n <= SIZE_MAX / sizeof(T) && !kSanitizedHeap) {
        pages = ZeroedPages(n * sizeof(T), true);
        more = static_cast<T*>(pages.Data());
      }
      if (!more) {
        heap.reset(new T[n]);
        more = heap.get();
      }
      std::copy(begin(), end(), more);
      heap_ = std::move(heap);
      pages_ = std::move(pages);
      data_ = more;
      capacity_ = n;
    }
    size_ = n;
  }
  void assign(size_t n, const T& v) {
    resize(n);
    if (n == 0) return;
    if (v == T{} && std::is_trivially_copyable_v<T>)
      std::memset(static_cast<void*>(data()), 0, n * sizeof(T));  // one pass, not one store per element
    else
      std::fill(begin(), end(), v);
  }
  void clear() { size_ = 0; }
  void shrink_to_fit() {
    if (size_ == capacity_) return;
    UnclearedBuffer fit(*this);
    *this = std::move(fit);
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  friend bool operator==(const UnclearedBuffer& a, const UnclearedBuffer& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kSanitizedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool kSanitizedHeap = true;
#else
  static constexpr bool kSanitizedHeap = false;
#endif
#else
  static constexpr bool kSanitizedHeap = false;
#endif
  std::unique_ptr<T[]> heap_;  // the elements below kPagedBytes
  ZeroedPages pages_;          // or from there up
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

template <class T, class Storage = std::vector<T>>
struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  Storage px;

  // False, leaving the surface empty, when the size is not positive or too
  // large. The pixels start at 0; with `clear` false and uncleared storage
  // they start as the memory gives them.
  bool Create(int64_t w, int64_t h, bool clear = true) {
    px.clear();
    width = height = 0;
    if (w <= 0 || h <= 0 || !SurfaceFits(w, h, sizeof(T))) return false;
    if (clear)
      px.assign(static_cast<size_t>(w * h), T{});
    else
      px.resize(static_cast<size_t>(w * h));
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
  }
  void Release() {
    px.clear();
    px.shrink_to_fit();
    width = height = 0;
  }
  bool Empty() const { return px.empty(); }
  T* Row(int32_t y) { return px.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  const T* Row(int32_t y) const { return px.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  T At(int32_t x, int32_t y) const { return Row(y)[x]; }
};

// The frames' strip of the animated picture: its builder writes every pixel
// that is ever read (see controls/anigif).
struct IndexSurface : Surface<uint8_t, UnclearedBuffer<uint8_t>> {};
struct RgbSurface : Surface<Rgb> {};
// A colour surface made without a pass over its pixels, cleared in one
// (an animated picture's composite, megapixels large, made at every load).
struct UnclearedRgbSurface : Surface<Rgb, UnclearedBuffer<Rgb>> {};
struct MaskSurface : Surface<uint8_t> {};

// 256 palette entries.
using Palette = Rgb[256];

// Colour destination: `src` rectangle stretched (or copied) onto `dst` with `op`.
void StretchBlt(RgbSurface& dst, BlitRect d, const IndexSurface& src, BlitRect s, const Palette& palette,
                RasterOp op);
void StretchBlt(RgbSurface& dst, BlitRect d, const MaskSurface& src, BlitRect s, RasterOp op);
void StretchBlt(RgbSurface& dst, BlitRect d, const RgbSurface& src, BlitRect s, RasterOp op);
void StretchBlt(RgbSurface& dst, BlitRect d, const UnclearedRgbSurface& src, BlitRect s, RasterOp op);
// The mask stretched onto `dst` with SRCAND, then the colour with SRCPAINT
// (the two blits of a picture with transparent parts), in one pass; the
// same pixels as the two StretchBlt calls.
void StretchBltMasked(RgbSurface& dst, BlitRect d, const MaskSurface& mask, const UnclearedRgbSurface& colour,
                      BlitRect s);
// The same for a frame of palette indices whose index `transparent` is
// white in the mask (every other black) and is black in `palette`.
void StretchBltMasked(RgbSurface& dst, BlitRect d, const IndexSurface& src, BlitRect s, uint8_t transparent,
                      const Palette& palette);
// Mask destination, same size only: a pixel turns white where the source's
// colour is nearer white than black.
void BitBlt(MaskSurface& dst, BlitRect d, const IndexSurface& src, int32_t sx, int32_t sy, const Palette& palette,
            RasterOp op);

void FillRect(RgbSurface& s, BlitRect r, Rgb colour);
void FillRect(UnclearedRgbSurface& s, BlitRect r, Rgb colour);
// n pixels from `p` set to `colour` (black in one memset).
inline void FillPixels(Rgb* p, size_t n, Rgb colour) {
  if (n == 0) return;
  if (colour == 0)
    std::memset(p, 0, n * sizeof(Rgb));
  else
    std::fill_n(p, n, colour);
}
void FillRect(MaskSurface& s, BlitRect r, uint8_t bit);

template <class T, class A>
void Mirror(Surface<T, A>& s, BlitRect r, bool horizontal, bool vertical) {
  if (r.x < 0) r.w += r.x, r.x = 0;
  if (r.y < 0) r.h += r.y, r.y = 0;
  if (r.x + r.w > s.width) r.w = s.width - r.x;
  if (r.y + r.h > s.height) r.h = s.height - r.y;
  if (r.w <= 0 || r.h <= 0) return;
  if (horizontal)
    for (int32_t y = r.y; y < r.y + r.h; ++y) {
      T* row = s.Row(y);
      for (int32_t a = r.x, b = r.x + r.w - 1; a < b; ++a, --b) std::swap(row[a], row[b]);
    }
  if (vertical)
    for (int32_t a = r.y, b = r.y + r.h - 1; a < b; ++a, --b) {
      T* ra = s.Row(a);
      T* rb = s.Row(b);
      for (int32_t x = r.x; x < r.x + r.w; ++x) std::swap(ra[x], rb[x]);
    }
}

}  // namespace qv
