// The animated picture's measures, in one run: every frame of giflib-made
// inputs (225 x 225 x 20 frames, 512 x 512 noise and flat, 1024 x 768)
// decoded and composited by our code, and by giflib's DGifSlurp plus the
// reference compositor; giflib's time over ours is the figure (1.0 or more
// is the goal). Then the paint of one 225 x 225 frame with a mask and
// disposal 3, scaled to 176 x 176 (goal: under 0.5 ms).
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "controls/anigif/gif_picture.h"
#include "controls/anigif/gif_fixtures.h"  // tests/: the writer, giflib and the reference

namespace {

using qv::bench::CpuSeconds;

struct Out {
  std::vector<uint8_t> bytes;
};

int WriteMemory(GifFileType* gif, const GifByteType* buf, int n) {
  auto* out = static_cast<Out*>(gif->UserData);
  out->bytes.insert(out->bytes.end(), buf, buf + n);
  return n;
}

// A GIF written by giflib: `frames` frames of w x h from `pixel(frame, x, y)`.
template <class F>
std::vector<uint8_t> GiflibGif(int w, int h, int frames, int colours, F pixel) {
  Out out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, WriteMemory, &err);
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  std::mt19937 r(5);
  for (int i = 0; i < 256; ++i) map->Colors[i] = {static_cast<GifByteType>(r()), static_cast<GifByteType>(r()), static_cast<GifByteType>(r())};
  (void)colours;
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  for (int f = 0; f < frames; ++f) {
    GraphicsControlBlock gcb{f % 4 == 3 ? 3 : 1, false, 5, f % 2 ? 7 : NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) line[static_cast<size_t>(x)] = static_cast<GifPixelType>(pixel(f, x, y));
      EGifPutLine(gif, line.data(), w);
    }
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out.bytes;
}

double Ours(const std::vector<uint8_t>& bytes, int reps) {
  double t = CpuSeconds();
  for (int k = 0; k < reps; ++k) {
    qv::GifPicture p;
    int n = qv::LoadGifPicture(p, bytes);
    p.m_sngScaleX = p.m_sngScaleY = 1;
    qv::RgbSurface s;
    s.Create(p.m_lWidth, p.m_lHeight);
    for (int i = 1; i <= n; ++i) qv::PaintCurrentFrame(p, i, s);
  }
  return (CpuSeconds() - t) / reps;
}

// Decoding alone: our scan and strip against DGifSlurp.
double OurDecode(const std::vector<uint8_t>& bytes, int reps) {
  double t = CpuSeconds();
  for (int k = 0; k < reps; ++k) {
    qv::GifPicture p;
    qv::LoadGifPicture(p, bytes);
  }
  return (CpuSeconds() - t) / reps;
}

double GiflibDecode(const std::vector<uint8_t>& bytes, int reps) {
  double t = CpuSeconds();
  for (int k = 0; k < reps; ++k) qv::test::Slurp(bytes);
  return (CpuSeconds() - t) / reps;
}

double Giflib(const std::vector<uint8_t>& bytes, int reps) {
  double t = CpuSeconds();
  size_t sink = 0;
  for (int k = 0; k < reps; ++k) sink += qv::test::ReferenceFrames(qv::test::Slurp(bytes)).size();
  if (sink == 0) std::printf("giflib read nothing\n");
  return (CpuSeconds() - t) / reps;
}

}  // namespace

int main() {
  std::mt19937 r(1);
  struct Input {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> noise(512 * 512);
  for (auto& v : noise) v = static_cast<uint8_t>(r());
  std::vector<Input> inputs = {
      {"225 x 225 x 20 frames",
       GiflibGif(225, 225, 20, 64, [](int f, int x, int y) { return ((x + f * 3) / 9 * 7 + (y / 5) * 3 + f) % 64; })},
      {"512 x 512 noise", GiflibGif(512, 512, 1, 256, [&](int, int x, int y) { return noise[static_cast<size_t>(y * 512 + x)]; })},
      {"512 x 512 flat", GiflibGif(512, 512, 1, 256, [](int, int, int) { return 17; })},
      {"1024 x 768", GiflibGif(1024, 768, 1, 256, [](int, int x, int y) { return (x / 4 + y / 3) % 256; })},
  };
  double ourTotal = 0, theirTotal = 0;
  for (const auto& in : inputs) {
    const int reps = 5;
    double ours = Ours(in.bytes, reps), theirs = Giflib(in.bytes, reps);
    ourTotal += ours;
    theirTotal += theirs;
    std::printf("%-24s ours %8.3f ms  giflib %8.3f ms  giflib/ours %.2f\n", in.name.c_str(), ours * 1e3,
                theirs * 1e3, theirs / ours);
    double ourDecode = OurDecode(in.bytes, reps), theirDecode = GiflibDecode(in.bytes, reps);
    std::printf("%-24s decode alone: ours %8.3f ms  DGifSlurp %8.3f ms  giflib/ours %.2f\n", "", ourDecode * 1e3,
                theirDecode * 1e3, theirDecode / ourDecode);
  }
  std::printf("%-24s ours %8.3f ms  giflib %8.3f ms  giflib/ours %.2f\n", "all", ourTotal * 1e3, theirTotal * 1e3,
              theirTotal / ourTotal);

  // One paint: 225 x 225, a mask (transparent frame 1), disposal 3, 176 x 176.
  qv::test::WGif g;
  g.globalTable = qv::test::Ramp(64, 3);
  for (int i = 0; i < 2; ++i) {
    qv::test::WFrame f;
    f.width = f.height = 225;
    f.pixels = qv::test::Noise(225, 225, 64, static_cast<uint32_t>(i));
    f.gce = true;
    f.transparent = true;
    f.transIndex = 3;
    f.disposal = i == 1 ? 3 : 0;
    g.frames.push_back(f);
  }
  qv::GifPicture p;
  qv::LoadGifPicture(p, qv::test::WriteGif(g));
  p.m_sngScaleX = p.m_sngScaleY = 176.0f / 225.0f;
  qv::RgbSurface s;
  s.Create(176, 176);
  qv::PaintCurrentFrame(p, 1, s);
  const int paints = 400;
  double t = CpuSeconds();
  for (int k = 0; k < paints; ++k) qv::PaintCurrentFrame(p, 2, s);
  std::printf("paint 225 x 225 (mask, disposal 3) at 176 x 176: %.3f ms (goal under 0.5 ms)\n",
              (CpuSeconds() - t) / paints * 1e3);
  return 0;
}
