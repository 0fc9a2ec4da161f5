// Fuzz target for the animated picture: GIF bytes from anywhere (resources,
// files, remote reads, the saved property) loaded as a designer's host loads
// them (frame 1 alone, mirrored and painted) and with every frame built at
// once, every frame painted at scale 1.0 and scaled, mirrored, and the frame
// on show encoded back into a GIF and loaded again. Bad bytes give fewer
// frames or none; nothing reads or writes outside a buffer. Pictures above a
// few megapixels skip the mirror and encode passes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "controls/anigif/gif_picture.h"

namespace {
constexpr int64_t kExtraPassPixels = int64_t{4} << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  qv::RgbSurface hdc;
  hdc.Create(97, 83);
  {
    // As a designer's host loads it: frame 1 alone, no composite, mirrored.
    qv::GifPicture d;
    if (qv::ScanGifBlocks(d, bytes) != 0 && qv::PrepareStrip(d, true)) {
      qv::BuildFrames(d, bytes, 1, 1);
      d.m_sngScaleX = d.m_sngScaleY = 1;
      qv::ApplyMirror(d, 3, true, false);
      qv::PaintCurrentFrame(d, 1, hdc);
    }
  }
  qv::GifPicture p;
  const int32_t n = qv::LoadGifPicture(p, bytes);
  if (n == 0) return 0;
  // Large pictures are painted a few frames deep: the paths are the same.
  const int32_t frames = int64_t{p.m_lWidth} * p.m_lHeight > (1 << 18) ? 2 : 40;
  for (float scale : {1.0f, 0.37f, 1.6f}) {
    p.m_sngScaleX = scale;
    p.m_sngScaleY = scale == 1.0f ? 1.0f : scale * 1.1f;
    for (int32_t i = 1; i <= n && i <= frames; ++i) qv::PaintCurrentFrame(p, i, hdc);
  }
  // Mirroring, encoding and loading again walk every pixel of the strip
  // once more without a new path: a picture above a few megapixels stops
  // here, so the time goes to the inputs that take new paths.
  if (static_cast<int64_t>(p.strip.px.size()) > kExtraPassPixels || int64_t{p.m_lWidth} * p.m_lHeight > kExtraPassPixels)
    return 0;
  for (int32_t style : {1, 2, 3, 0}) {
    qv::ApplyMirror(p, style, style == 2, true);
    qv::PaintCurrentFrame(p, 1, hdc);
  }
  for (int32_t i = 1; i <= n && i <= 3; ++i) {
    std::vector<uint8_t> gif = qv::EncodeFrameAsGif(p, i);
    qv::GifPicture again;
    if (!gif.empty() && qv::LoadGifPicture(again, gif) != 1) __builtin_trap();
  }
  return 0;
}
