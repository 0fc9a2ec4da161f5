#include "platform/media/gdi_surface.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace qv {

bool SurfaceFits(int64_t width, int64_t height, int bytesPerPixel) {
  if (width <= 0 || height <= 0 || width > kMaxSurfaceBytes || height > kMaxSurfaceBytes) return false;
  return width * height <= kMaxSurfaceBytes / bytesPerPixel;
}

namespace {

struct IndexSource {
  const IndexSurface& s;
  const Palette& pal;
  Rgb At(int32_t x, int32_t y) const { return pal[s.Row(y)[x]]; }
  const uint8_t* Row(int32_t y) const { return s.Row(y); }
  Rgb At(const uint8_t* row, int32_t x) const { return pal[row[x]]; }
};
struct MaskSource {
  const MaskSurface& s;
  Rgb At(int32_t x, int32_t y) const { return s.Row(y)[x] ? 0xFFFFFFu : 0u; }
  const uint8_t* Row(int32_t y) const { return s.Row(y); }
  Rgb At(const uint8_t* row, int32_t x) const { return row[x] ? 0xFFFFFFu : 0u; }
};
template <class Surf>
struct RgbSourceOf {
  const Surf& s;
  Rgb At(int32_t x, int32_t y) const { return s.Row(y)[x]; }
  const Rgb* Row(int32_t y) const { return s.Row(y); }
  Rgb At(const Rgb* row, int32_t x) const { return row[x]; }
};
using RgbSource = RgbSourceOf<RgbSurface>;

template <RasterOp Op>
inline Rgb Apply(Rgb dst, Rgb src) {
  if constexpr (Op == SRCAND) return dst & src;
  if constexpr (Op == SRCPAINT) return dst | src;
  return src;
}

// The source pixels one destination pixel takes along one axis, with
// weights in 1/1024 that add up to 1024: for the destination pixels `from`
// to `to` (exclusive) of the `dstLen` the stretch spans, those the
// destination holds, however wide the stretch.
constexpr uint32_t kOne = 1024;
struct Taps {
  std::vector<int32_t> first;   // per destination pixel from `from`: index of its first tap
  std::vector<int32_t> count;   // number of taps
  std::vector<int32_t> pos;     // source coordinate of each tap
  std::vector<uint32_t> weight;
  // The same taps, `most` (the largest count) per destination pixel, the
  // missing ones weighing 0 at the pixel's first tap: loops of one length.
  int32_t most = 1;
  std::vector<int32_t> evenPos;
  std::vector<uint32_t> evenWeight;
};

Taps AxisTaps(int32_t dstLen, int32_t srcStart, int32_t srcLen, int32_t srcLimit, int32_t from, int32_t to) {
  Taps t;
  t.first.resize(static_cast<size_t>(to - from));
  t.count.resize(static_cast<size_t>(to - from));
  auto clampSrc = [&](int64_t v) {
    v = std::clamp<int64_t>(v, srcStart, int64_t{srcStart} + srcLen - 1);
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, srcLimit - 1));
  };
  const double ratio = static_cast<double>(srcLen) / dstLen;
  for (int32_t i = from; i < to; ++i) {
    t.first[i - from] = static_cast<int32_t>(t.pos.size());
    size_t begin = t.pos.size();
    if (dstLen == srcLen) {
      t.pos.push_back(clampSrc(int64_t{srcStart} + i));
      t.weight.push_back(kOne);
    } else if (dstLen < srcLen) {
      double a = i * ratio, b = (i + 1) * ratio;
      for (int64_t j = static_cast<int64_t>(std::floor(a)); j < b; ++j) {
        double cover = std::min<double>(b, j + 1) - std::max<double>(a, j);
        if (cover <= 0) continue;
        t.pos.push_back(clampSrc(srcStart + j));
        t.weight.push_back(static_cast<uint32_t>(std::lround(cover / ratio * kOne)));
      }
    } else {
      double c = (i + 0.5) * ratio - 0.5;
      double j0 = std::floor(c);
      double f = c - j0;
      t.pos.push_back(clampSrc(srcStart + static_cast<int64_t>(j0)));
      t.weight.push_back(static_cast<uint32_t>(std::lround((1 - f) * kOne)));
      t.pos.push_back(clampSrc(srcStart + static_cast<int64_t>(j0) + 1));
      t.weight.push_back(static_cast<uint32_t>(std::lround(f * kOne)));
    }
    // Make the weights add up exactly; the largest tap takes the rest.
    uint32_t sum = 0;
    size_t big = begin;
    for (size_t k = begin; k < t.pos.size(); ++k) {
      sum += t.weight[k];
      if (t.weight[k] > t.weight[big]) big = k;
    }
    if (t.pos.size() == begin) {
      t.pos.push_back(clampSrc(srcStart));
      t.weight.push_back(0);
      sum = 0;
    }
    t.weight[big] += kOne - sum;
    t.count[i - from] = static_cast<int32_t>(t.pos.size() - begin);
    t.most = std::max(t.most, t.count[i - from]);
  }
  const size_t n = t.count.size(), most = static_cast<size_t>(t.most);
  t.evenPos.resize(n * most);
  t.evenWeight.assign(n * most, 0u);
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < most; ++k) {
      const size_t tap = static_cast<size_t>(t.first[i]) + (k < static_cast<size_t>(t.count[i]) ? k : 0);
      t.evenPos[i * most + k] = t.pos[tap];
      if (k < static_cast<size_t>(t.count[i])) t.evenWeight[i * most + k] = t.weight[tap];
    }
  return t;
}

// One source row summed across each destination column's taps, `kTaps` of
// them (0: `tx.most`, known at run time only). A colour's three channels
// are summed at once, 21 bits apart in one word (a sum is at most
// 255 × 1024, under 2^18): blue into `sums`, green `cols` further, red
// 2 × `cols` further. A mask's channels are one sum, into `sums` alone.
template <int kTaps, class Src, class Line>
void SumAcross(const Src& src, const Line* line, const Taps& tx, int32_t cols, uint32_t* sums) {
  const int32_t most = kTaps ? kTaps : tx.most;
  const int32_t* pos = tx.evenPos.data();
  const uint32_t* weight = tx.evenWeight.data();
  for (int32_t i = 0; i < cols; ++i, pos += most, weight += most) {
    if constexpr (std::is_same_v<Src, MaskSource>) {
      uint32_t sum = 0;
      for (int32_t k = 0; k < most; ++k) sum += line[pos[k]] ? weight[k] : 0u;
      sums[i] = sum * 0xFFu;
    } else {
      uint64_t sum = 0;
      for (int32_t k = 0; k < most; ++k) {
        const Rgb c = src.At(line, pos[k]);
        const uint64_t spread = (c & 0xFFu) | uint64_t{c & 0xFF00u} << 13 | uint64_t{c & 0xFF0000u} << 26;
        sum += spread * weight[k];
      }
      constexpr uint64_t kLane = (1u << 21) - 1;
      sums[i] = static_cast<uint32_t>(sum & kLane);
      sums[i + cols] = static_cast<uint32_t>((sum >> 21) & kLane);
      sums[i + 2 * cols] = static_cast<uint32_t>(sum >> 42);
    }
  }
}

template <RasterOp Op, class Src>
void BlitAs(RgbSurface& dst, BlitRect d, const Src& src, int32_t srcW, int32_t srcH, BlitRect s) {
  if (d.w == s.w && d.h == s.h) {
    // Pixel for pixel: the rows and columns both surfaces hold.
    const int64_t ox = int64_t{s.x} - d.x, oy = int64_t{s.y} - d.y;
    const int32_t x0 = static_cast<int32_t>(std::max<int64_t>({0, d.x, -ox}));
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>({dst.width, int64_t{d.x} + d.w, srcW - ox}));
    const int32_t y0 = static_cast<int32_t>(std::max<int64_t>({0, d.y, -oy}));
    const int32_t y1 = static_cast<int32_t>(std::min<int64_t>({dst.height, int64_t{d.y} + d.h, srcH - oy}));
    for (int32_t y = y0; y < y1; ++y) {
      Rgb* row = dst.Row(y);
      const int32_t sy = static_cast<int32_t>(y + oy);
      for (int32_t x = x0; x < x1; ++x) row[x] = Apply<Op>(row[x], src.At(static_cast<int32_t>(x + ox), sy));
    }
    return;
  }
  const int32_t x0 = std::max(0, d.x), x1 = static_cast<int32_t>(std::min<int64_t>(dst.width, int64_t{d.x} + d.w));
  const int32_t y0 = std::max(0, d.y), y1 = static_cast<int32_t>(std::min<int64_t>(dst.height, int64_t{d.y} + d.h));
  if (x0 >= x1 || y0 >= y1) return;
  // Source rectangles that reach outside the source are cut to it.
  Taps tx = AxisTaps(d.w, s.x, s.w, srcW, x0 - d.x, x1 - d.x);
  Taps ty = AxisTaps(d.h, s.y, s.h, srcH, y0 - d.y, y1 - d.y);
  // The weights are separable: each source row a destination row takes is
  // first summed across its columns' taps (one row of sums per channel, kept
  // in a small ring while the following destination rows still take it),
  // then the rows are summed down. Integer sums in either order are equal.
  // A mask's three channels are one.
  constexpr int32_t kPlanes = std::is_same_v<Src, MaskSource> ? 1 : 3;
  const int32_t cols = x1 - x0;
  const int32_t ringRows = ty.most + 1;
  std::vector<uint32_t> ring(static_cast<size_t>(ringRows) * kPlanes * cols);
  std::vector<int32_t> ringRow(static_cast<size_t>(ringRows), -1);
  auto across = [&](int32_t sy) -> const uint32_t* {
    const size_t slot = static_cast<size_t>(sy % ringRows);
    uint32_t* sums = ring.data() + slot * kPlanes * cols;
    if (ringRow[slot] == sy) return sums;
    ringRow[slot] = sy;
    const auto* line = src.Row(sy);
    switch (tx.most) {
      case 1: SumAcross<1>(src, line, tx, cols, sums); break;
      case 2: SumAcross<2>(src, line, tx, cols, sums); break;
      case 3: SumAcross<3>(src, line, tx, cols, sums); break;
      case 4: SumAcross<4>(src, line, tx, cols, sums); break;
      default: SumAcross<0>(src, line, tx, cols, sums); break;
    }
    return sums;
  };
  std::vector<uint32_t> acc(static_cast<size_t>(kPlanes) * cols);
  for (int32_t y = y0; y < y1; ++y) {
    const int32_t iy = y - y0;
    std::fill(acc.begin(), acc.end(), 0u);
    for (int32_t ky = ty.first[iy], ey = ky + ty.count[iy]; ky < ey; ++ky) {
      const uint32_t wy = ty.weight[ky];
      const uint32_t* sums = across(ty.pos[ky]);
      uint32_t* a = acc.data();
      for (int32_t i = 0; i < kPlanes * cols; ++i) a[i] += wy * sums[i];
    }
    Rgb* row = dst.Row(y) + x0;
    constexpr uint32_t kHalf = 1u << 19;
    if constexpr (kPlanes == 1) {
      for (int32_t i = 0; i < cols; ++i) row[i] = Apply<Op>(row[i], ((acc[i] + kHalf) >> 20) * 0x010101u);
    } else {
      const uint32_t* b = acc.data();
      const uint32_t* g = b + cols;
      const uint32_t* r = g + cols;
      for (int32_t i = 0; i < cols; ++i) {
        const Rgb c = ((r[i] + kHalf) >> 20) << 16 | ((g[i] + kHalf) >> 20) << 8 | ((b[i] + kHalf) >> 20);
        row[i] = Apply<Op>(row[i], c);
      }
    }
  }
}

// Where a mask source is white: 1, else 0.
struct MaskBits {
  const MaskSurface& s;
  const uint8_t* Row(int32_t y) const { return s.Row(y); }
  static uint32_t At(const uint8_t* row, int32_t x) { return row[x] != 0; }
};
struct IndexIs {
  const IndexSurface& s;
  uint8_t index;
  const uint8_t* Row(int32_t y) const { return s.Row(y); }
  uint32_t At(const uint8_t* row, int32_t x) const { return row[x] == index; }
};

// One source row of the mask and of the colour summed across each
// destination column's taps in one pass over the taps, into `sums` four to a
// column: blue, green, red, then the weight of the taps where the mask is
// white. The row's pixels come spread (a colour's channels 21 bits apart,
// as SumAcross spreads them) with their mask bits, from source column
// `from` on: each pixel is spread once, not once for every tap that takes
// it.
template <int kTaps>
[[gnu::always_inline]] inline void SumMaskedAcross(const uint64_t* spread, const uint32_t* white, int32_t from,
                                                   const Taps& tx, int32_t cols, uint32_t* sums) {
  const int32_t most = kTaps ? kTaps : tx.most;
  const int32_t* pos = tx.evenPos.data();
  const uint32_t* weight = tx.evenWeight.data();
  constexpr uint64_t kLane = (1u << 21) - 1;
  spread -= from;
  white -= from;
  for (int32_t i = 0; i < cols; ++i, pos += most, weight += most, sums += 4) {
    uint64_t sum = 0;
    uint32_t whites = 0;
    for (int32_t k = 0; k < most; ++k) {
      sum += spread[pos[k]] * weight[k];
      whites += white[pos[k]] * weight[k];
    }
    sums[0] = static_cast<uint32_t>(sum & kLane);
    sums[1] = static_cast<uint32_t>((sum >> 21) & kLane);
    sums[2] = static_cast<uint32_t>(sum >> 42);
    sums[3] = whites;
  }
}

// The same on processors with 256-bit integer vectors, for columns of up to
// four taps taken two by two (`kPairs` pairs): `px` holds the row's pixels
// from source column `from` on as blue, green, red and the mask bit in four
// bytes; `taps` each column's tap positions, `2 × kPairs` of them, and
// `pairs` its weights, a pair in the halves of a word (a missing tap weighs
// 0). Four columns at a time, a pair's two pixels are interleaved byte by
// byte and widened, and one multiply-add of 16-bit pairs gives the pair's
// four sums of a column. The sums are those of the loop above.
template <int kPairs>
__attribute__((target("avx2"))) void SumMaskedAcrossAvx2(const uint32_t* px, int32_t from, const int32_t* taps,
                                                           const uint32_t* pairs, int32_t cols, uint32_t* sums) {
  px -= from;
  constexpr int32_t kTaps = 2 * kPairs;
  int32_t i = 0;
  for (; i + 4 <= cols; i += 4) {
    const int32_t* t = taps + i * kTaps;
    const uint32_t* w = pairs + i * kPairs;
    __m256i s01 = _mm256_setzero_si256(), s23 = _mm256_setzero_si256();
    for (int32_t p = 0; p < kPairs; ++p) {
      const int32_t k = 2 * p;
      const __m128i first = _mm_set_epi32(static_cast<int>(px[t[3 * kTaps + k]]), static_cast<int>(px[t[2 * kTaps + k]]),
                                          static_cast<int>(px[t[kTaps + k]]), static_cast<int>(px[t[k]]));
      const __m128i second =
          _mm_set_epi32(static_cast<int>(px[t[3 * kTaps + k + 1]]), static_cast<int>(px[t[2 * kTaps + k + 1]]),
                        static_cast<int>(px[t[kTaps + k + 1]]), static_cast<int>(px[t[k + 1]]));
      const __m256i w01 = _mm256_set_m128i(_mm_set1_epi32(static_cast<int>(w[kPairs + p])),
                                           _mm_set1_epi32(static_cast<int>(w[p])));
      const __m256i w23 = _mm256_set_m128i(_mm_set1_epi32(static_cast<int>(w[3 * kPairs + p])),
                                           _mm_set1_epi32(static_cast<int>(w[2 * kPairs + p])));
      s01 = _mm256_add_epi32(s01, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(first, second)), w01));
      s23 = _mm256_add_epi32(s23, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(first, second)), w23));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * i), s01);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * i + 8), s23);
  }
  for (; i < cols; ++i)
    for (int32_t ch = 0; ch < 4; ++ch) {
      uint32_t sum = 0;
      for (int32_t k = 0; k < kTaps; ++k) {
        const uint32_t w = pairs[i * kPairs + k / 2] >> (16 * (k % 2)) & 0xFFFFu;
        sum += (px[taps[i * kTaps + k]] >> (8 * ch) & 0xFFu) * w;
      }
      sums[4 * i + ch] = sum;
    }
}

// The mask stretched onto `dst` with AND, then the colour stretched onto it
// with OR, in one pass: the same pixels as the two blits one after the
// other, each destination pixel's sums taken once for both. Both sources
// hold `srcW` × `srcH` pixels and are stretched, not copied. Compiled twice
// (BlitMasked below): for the processors of the system's baseline and for
// those with 256-bit integer vectors (`kVectors`), where the sums down the
// rows take eight lanes at once and columns of up to four taps are summed
// across four at a time.
template <bool kVectors, class MaskSrc, class ColourSrc>
[[gnu::always_inline]] inline void BlitMaskedRows(RgbSurface& dst, BlitRect d, const MaskSrc& mask,
                                                  const ColourSrc& colour, int32_t srcW, int32_t srcH, BlitRect s) {
  const int32_t x0 = std::max(0, d.x), x1 = static_cast<int32_t>(std::min<int64_t>(dst.width, int64_t{d.x} + d.w));
  const int32_t y0 = std::max(0, d.y), y1 = static_cast<int32_t>(std::min<int64_t>(dst.height, int64_t{d.y} + d.h));
  if (x0 >= x1 || y0 >= y1) return;
  Taps tx = AxisTaps(d.w, s.x, s.w, srcW, x0 - d.x, x1 - d.x);
  Taps ty = AxisTaps(d.h, s.y, s.h, srcH, y0 - d.y, y1 - d.y);
  constexpr int32_t kPlanes = 4;  // blue, green, red, the mask: four to a column
  const int32_t cols = x1 - x0;
  const int32_t ringRows = ty.most + 1;
  std::vector<uint32_t> ring(static_cast<size_t>(ringRows) * kPlanes * cols);
  std::vector<int32_t> ringRow(static_cast<size_t>(ringRows), -1);
  // The source columns the taps take.
  const auto [lowest, highest] = std::minmax_element(tx.evenPos.begin(), tx.evenPos.end());
  const int32_t from = *lowest, to = *highest;
  const size_t span = static_cast<size_t>(to - from + 1);
  // Up to four taps a column go by pairs of taps in vectors; the taps'
  // positions and paired weights laid out for it once.
  const int32_t pairsPerColumn = kVectors && tx.most <= 4 ? (tx.most + 1) / 2 : 0;
  std::vector<uint64_t> spread(pairsPerColumn ? 0 : span);
  std::vector<uint32_t> white(pairsPerColumn ? 0 : span), px(pairsPerColumn ? span : 0);
  std::vector<int32_t> taps(static_cast<size_t>(2 * pairsPerColumn * cols));
  std::vector<uint32_t> pairs(static_cast<size_t>(pairsPerColumn * cols));
  for (int32_t i = 0; i < cols && pairsPerColumn; ++i)
    for (int32_t k = 0; k < 2 * pairsPerColumn; ++k) {
      // A missing tap: the column's first position, weighing 0.
      const bool real = k < tx.most;
      const size_t tap = static_cast<size_t>(i * tx.most + (real ? k : 0));
      taps[static_cast<size_t>(i * 2 * pairsPerColumn + k)] = tx.evenPos[tap];
      if (real) pairs[static_cast<size_t>(i * pairsPerColumn + k / 2)] |= tx.evenWeight[tap] << (16 * (k % 2));
    }
  auto across = [&](int32_t sy) __attribute__((always_inline)) -> const uint32_t* {
    const size_t slot = static_cast<size_t>(sy % ringRows);
    uint32_t* sums = ring.data() + slot * kPlanes * cols;
    if (ringRow[slot] == sy) return sums;
    ringRow[slot] = sy;
    const uint8_t* maskLine = mask.Row(sy);
    const auto* line = colour.Row(sy);
    if constexpr (kVectors) {
      if (pairsPerColumn) {
        for (int32_t x = from; x <= to; ++x)
          px[static_cast<size_t>(x - from)] = (colour.At(line, x) & 0xFFFFFFu) | mask.At(maskLine, x) << 24;
        if (pairsPerColumn == 1)
          SumMaskedAcrossAvx2<1>(px.data(), from, taps.data(), pairs.data(), cols, sums);
        else
          SumMaskedAcrossAvx2<2>(px.data(), from, taps.data(), pairs.data(), cols, sums);
        return sums;
      }
    }
    for (int32_t x = from; x <= to; ++x) {
      const Rgb c = colour.At(line, x);
      spread[static_cast<size_t>(x - from)] =
          (c & 0xFFu) | uint64_t{c & 0xFF00u} << 13 | uint64_t{c & 0xFF0000u} << 26;
      white[static_cast<size_t>(x - from)] = mask.At(maskLine, x);
    }
    switch (tx.most) {
      case 1: SumMaskedAcross<1>(spread.data(), white.data(), from, tx, cols, sums); break;
      case 2: SumMaskedAcross<2>(spread.data(), white.data(), from, tx, cols, sums); break;
      case 3: SumMaskedAcross<3>(spread.data(), white.data(), from, tx, cols, sums); break;
      case 4: SumMaskedAcross<4>(spread.data(), white.data(), from, tx, cols, sums); break;
      default: SumMaskedAcross<0>(spread.data(), white.data(), from, tx, cols, sums); break;
    }
    return sums;
  };
  std::vector<uint32_t> acc(static_cast<size_t>(kPlanes) * cols);
  constexpr uint32_t kHalf = 1u << 19;
  for (int32_t y = y0; y < y1; ++y) {
    const int32_t iy = y - y0;
    const int32_t ky = ty.first[iy], count = ty.count[iy];
    uint32_t* a = acc.data();
    // The first row's sums times its weight, then the others added: no
    // pass to clear the sums first.
    {
      const uint32_t wy = ty.weight[ky];
      const uint32_t* sums = across(ty.pos[ky]);
      for (int32_t i = 0; i < kPlanes * cols; ++i) a[i] = wy * sums[i];
    }
    for (int32_t k = ky + 1; k < ky + count; ++k) {
      const uint32_t wy = ty.weight[k];
      const uint32_t* sums = across(ty.pos[k]);
      for (int32_t i = 0; i < kPlanes * cols; ++i) a[i] += wy * sums[i];
    }
    Rgb* row = dst.Row(y) + x0;
    for (int32_t i = 0; i < cols; ++i, a += kPlanes) {
      // The mask's white is 255 in each channel.
      const Rgb grey = ((a[3] * 0xFFu + kHalf) >> 20) * 0x010101u;
      const Rgb c = ((a[2] + kHalf) >> 20) << 16 | ((a[1] + kHalf) >> 20) << 8 | ((a[0] + kHalf) >> 20);
      row[i] = (row[i] & grey) | c;
    }
  }
}

template <class MaskSrc, class ColourSrc>
__attribute__((target("avx2"))) void BlitMaskedAvx2(RgbSurface& dst, BlitRect d, const MaskSrc& mask,
                                                    const ColourSrc& colour, int32_t srcW, int32_t srcH, BlitRect s) {
  BlitMaskedRows<true>(dst, d, mask, colour, srcW, srcH, s);
}

template <class MaskSrc, class ColourSrc>
void BlitMaskedBaseline(RgbSurface& dst, BlitRect d, const MaskSrc& mask, const ColourSrc& colour, int32_t srcW,
                        int32_t srcH, BlitRect s) {
  BlitMaskedRows<false>(dst, d, mask, colour, srcW, srcH, s);
}

template <class MaskSrc, class ColourSrc>
void BlitMasked(RgbSurface& dst, BlitRect d, const MaskSrc& mask, const ColourSrc& colour, int32_t srcW, int32_t srcH,
                BlitRect s) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    BlitMaskedAvx2(dst, d, mask, colour, srcW, srcH, s);
  else
    BlitMaskedBaseline(dst, d, mask, colour, srcW, srcH, s);
}

template <class Src>
void Blit(RgbSurface& dst, BlitRect d, const Src& src, int32_t srcW, int32_t srcH, BlitRect s, RasterOp op) {
  if (d.w <= 0 || d.h <= 0 || s.w <= 0 || s.h <= 0 || dst.Empty() || srcW <= 0 || srcH <= 0) return;
  switch (op) {
    case SRCAND: return BlitAs<SRCAND>(dst, d, src, srcW, srcH, s);
    case SRCPAINT: return BlitAs<SRCPAINT>(dst, d, src, srcW, srcH, s);
    default: return BlitAs<SRCCOPY>(dst, d, src, srcW, srcH, s);
  }
}

BlitRect Clip(BlitRect r, int32_t w, int32_t h) {
  int32_t x0 = std::max(0, r.x), y0 = std::max(0, r.y);
  int32_t x1 = std::min<int64_t>(w, int64_t{r.x} + r.w), y1 = std::min<int64_t>(h, int64_t{r.y} + r.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void StretchBlt(RgbSurface& dst, BlitRect d, const IndexSurface& src, BlitRect s, const Palette& palette,
                RasterOp op) {
  Blit(dst, d, IndexSource{src, palette}, src.width, src.height, s, op);
}

void StretchBlt(RgbSurface& dst, BlitRect d, const MaskSurface& src, BlitRect s, RasterOp op) {
  Blit(dst, d, MaskSource{src}, src.width, src.height, s, op);
}

void StretchBlt(RgbSurface& dst, BlitRect d, const RgbSurface& src, BlitRect s, RasterOp op) {
  Blit(dst, d, RgbSource{src}, src.width, src.height, s, op);
}

void StretchBlt(RgbSurface& dst, BlitRect d, const UnclearedRgbSurface& src, BlitRect s, RasterOp op) {
  Blit(dst, d, RgbSourceOf<UnclearedRgbSurface>{src}, src.width, src.height, s, op);
}

void StretchBltMasked(RgbSurface& dst, BlitRect d, const MaskSurface& mask, const UnclearedRgbSurface& colour,
                      BlitRect s) {
  if (d.w <= 0 || d.h <= 0 || s.w <= 0 || s.h <= 0 || dst.Empty() || colour.width <= 0 || colour.height <= 0) return;
  if ((d.w == s.w && d.h == s.h) || mask.width != colour.width || mask.height != colour.height) {
    StretchBlt(dst, d, mask, s, SRCAND);
    StretchBlt(dst, d, colour, s, SRCPAINT);
    return;
  }
  BlitMasked(dst, d, MaskBits{mask}, RgbSourceOf<UnclearedRgbSurface>{colour}, colour.width, colour.height, s);
}

void StretchBltMasked(RgbSurface& dst, BlitRect d, const IndexSurface& src, BlitRect s, uint8_t transparent,
                      const Palette& palette) {
  if (d.w <= 0 || d.h <= 0 || s.w <= 0 || s.h <= 0 || dst.Empty() || src.width <= 0 || src.height <= 0) return;
  if (d.w == s.w && d.h == s.h) {
    Palette white = {};
    white[transparent] = 0xFFFFFFu;
    StretchBlt(dst, d, src, s, white, SRCAND);
    StretchBlt(dst, d, src, s, palette, SRCPAINT);
    return;
  }
  BlitMasked(dst, d, IndexIs{src, transparent}, IndexSource{src, palette}, src.width, src.height, s);
}

void BitBlt(MaskSurface& dst, BlitRect d, const IndexSurface& src, int32_t sx, int32_t sy, const Palette& palette,
            RasterOp op) {
  uint8_t white[256];
  for (int i = 0; i < 256; ++i) {
    Rgb c = palette[i];
    white[i] = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 382 ? 1 : 0;
  }
  BlitRect c = Clip(d, dst.width, dst.height);
  for (int32_t y = c.y; y < c.y + c.h; ++y) {
    int32_t ry = sy + (y - d.y);
    if (ry < 0 || ry >= src.height) continue;
    uint8_t* row = dst.Row(y);
    const uint8_t* srow = src.Row(ry);
    for (int32_t x = c.x; x < c.x + c.w; ++x) {
      int32_t rx = sx + (x - d.x);
      if (rx < 0 || rx >= src.width) continue;
      uint8_t bit = white[srow[rx]];
      row[x] = op == SRCAND ? (row[x] & bit) : op == SRCPAINT ? (row[x] | bit) : bit;
    }
  }
}

void FillRect(RgbSurface& s, BlitRect r, Rgb colour) {
  BlitRect c = Clip(r, s.width, s.height);
  for (int32_t y = c.y; y < c.y + c.h; ++y) FillPixels(s.Row(y) + c.x, static_cast<size_t>(c.w), colour);
}

void FillRect(UnclearedRgbSurface& s, BlitRect r, Rgb colour) {
  BlitRect c = Clip(r, s.width, s.height);
  for (int32_t y = c.y; y < c.y + c.h; ++y) FillPixels(s.Row(y) + c.x, static_cast<size_t>(c.w), colour);
}

void FillRect(MaskSurface& s, BlitRect r, uint8_t bit) {
  BlitRect c = Clip(r, s.width, s.height);
  for (int32_t y = c.y; y < c.y + c.h; ++y) std::fill_n(s.Row(y) + c.x, c.w, bit);
}

}  // namespace qv
