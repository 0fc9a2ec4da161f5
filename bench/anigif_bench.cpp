// The animated picture's measures. Every file of a set that covers what GIFs
// are (the table's own animations, large single frames, hundreds of
// sub-rectangle frames with every disposal, a 320-frame screen recording of
// the card table that ImageMagick writes at build time, and GIFs of Debian
// packages) is decoded and every frame composited and shown, by our code and
// by giflib's DGifSlurp with a plain row-pointer compositor that does the
// same work (the same disposal, transparency and mask rules, the background
// filled once per frame on both sides, both built with the same flags). The two run
// in turn, fifteen rounds each; giflib's time over ours in each round, and
// the median of those, is the figure per file (goal: 2.0 or more on every
// file), the medians of the times overall. Both sides' pictures are compared frame by frame, so the giflib
// side cannot do less work than ours. Then the paint of one 225 x 225 frame
// with a mask and disposal 3, stretched to 176 x 176 (goal: under 0.5 ms).
// Exits 1 only far beyond a goal (a ratio under 0.2, a paint over 5 ms) or
// when the two sides disagree.
#include <gif_lib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "controls/anigif/gif_fixtures.h"  // tests/: the writer and giflib's memory reader
#include "controls/anigif/gif_picture.h"

namespace {

using qv::Rgb;

// CPU time of this thread: a shared machine's other work is not counted.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// --- The file set ---

struct Out {
  std::vector<uint8_t> bytes;
};

int WriteMemory(GifFileType* gif, const GifByteType* buf, int n) {
  auto* out = static_cast<Out*>(gif->UserData);
  out->bytes.insert(out->bytes.end(), buf, buf + n);
  return n;
}

struct GFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int disposal = 0;
  int transparent = NO_TRANSPARENT_COLOR;
  bool interlace = false;
  bool localTable = false;
  std::vector<uint8_t> pixels;  // row by row, top to bottom
};

ColorMapObject* RandomMap(uint32_t seed) {
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  std::mt19937 r(seed);
  for (int i = 0; i < 256; ++i)
    map->Colors[i] = {static_cast<GifByteType>(r()), static_cast<GifByteType>(r()), static_cast<GifByteType>(r())};
  return map;
}

// A GIF written by giflib's encoder.
std::vector<uint8_t> GiflibGif(int w, int h, const std::vector<GFrame>& frames) {
  Out out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, WriteMemory, &err);
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = RandomMap(5);
  EGifPutScreenDesc(gif, w, h, 8, 0, global);
  for (size_t k = 0; k < frames.size(); ++k) {
    const GFrame& f = frames[k];
    GraphicsControlBlock gcb{f.disposal, false, 5, f.transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    ColorMapObject* local = f.localTable ? RandomMap(static_cast<uint32_t>(100 + k)) : nullptr;
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local);
    auto row = [&](int y) {
      EGifPutLine(gif, const_cast<GifPixelType*>(f.pixels.data() + static_cast<size_t>(y) * f.width), f.width);
    };
    if (f.interlace) {
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < f.height; y += step) row(y);
    } else {
      for (int y = 0; y < f.height; ++y) row(y);
    }
    if (local) GifFreeMapObject(local);
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(global);
  return out.bytes;
}

template <class F>
GFrame Frame(int left, int top, int w, int h, F pixel) {
  GFrame f;
  f.left = left, f.top = top, f.width = w, f.height = h;
  f.pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(pixel(x, y));
  return f;
}

struct Input {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<Input> FileSet() {
  std::vector<Input> set;
  std::mt19937 r(1);
  auto noise = [&](int colours) { return [&r, colours](int, int) { return static_cast<int>(r() % colours); }; };

  // The table's own animations, drawn at build time by tools/gifpack.
  for (auto [id, name] : {std::pair{196, "table: marker"}, {198, "table: clock"}, {852, "table: lamp"},
                          {896, "table: bomb"}}) {
    auto path = std::filesystem::path(QV_PICTURES_DIR) / "gif" / (std::to_string(id) + ".gif");
    if (std::filesystem::exists(path)) set.push_back({name, qv::test::ReadFile(path)});
  }

  // Full frames building on each other, disposals 1 and 3, every other one
  // transparent.
  {
    std::vector<GFrame> frames;
    for (int f = 0; f < 20; ++f) {
      frames.push_back(Frame(0, 0, 225, 225, [f](int x, int y) { return ((x + f * 3) / 9 * 7 + (y / 5) * 3 + f) % 64; }));
      frames.back().disposal = f % 4 == 3 ? 3 : 1;
      frames.back().transparent = f % 2 ? 7 : NO_TRANSPARENT_COLOR;
    }
    set.push_back({"225x225 x20 full frames", GiflibGif(225, 225, frames)});
  }

  // Large single frames.
  set.push_back({"1024x768 noise", GiflibGif(1024, 768, {Frame(0, 0, 1024, 768, noise(256))})});
  set.push_back({"1024x768 flat", GiflibGif(1024, 768, {Frame(0, 0, 1024, 768, [](int, int) { return 17; })})});
  set.push_back({"1024x768 gradient",
                 GiflibGif(1024, 768, {Frame(0, 0, 1024, 768, [](int x, int y) { return (x / 4 + y / 3) % 256; })})});

  // Many frames of small sub-rectangles with every disposal, some
  // transparent: the usual web animation.
  auto smallRects = [&](int w, int h, int count, bool onlyDisposal2) {
    std::vector<GFrame> frames;
    frames.push_back(Frame(0, 0, w, h, [](int x, int y) { return (x / 16 + y / 16) % 8; }));
    std::mt19937 q(9);
    for (int f = 1; f < count; ++f) {
      const int fw = 8 + static_cast<int>(q() % 40), fh = 8 + static_cast<int>(q() % 40);
      const int left = static_cast<int>(q() % static_cast<uint32_t>(w - fw)), top = static_cast<int>(q() % static_cast<uint32_t>(h - fh));
      const int colour = static_cast<int>(q() % 32);
      frames.push_back(Frame(left, top, fw, fh, [&](int x, int y) { return (x * y + colour) % 5 == 0 ? 3 : colour + (x / 4) % 4; }));
      frames.back().disposal = onlyDisposal2 ? 2 : f % 4;
      frames.back().transparent = f % 3 ? 3 : NO_TRANSPARENT_COLOR;
    }
    if (onlyDisposal2) frames.front().disposal = 2;
    return GiflibGif(w, h, frames);
  };
  set.push_back({"200x150 x50 small rects", smallRects(200, 150, 50, false)});
  set.push_back({"100x100 x50 small rects", smallRects(100, 100, 50, false)});
  set.push_back({"200x150 x50 rects disp 2", smallRects(200, 150, 50, true)});

  // Hundreds of sub-rectangles over a large picture, every disposal in turn,
  // two of three transparent; once over an opaque first frame, once over a
  // transparent one (some pixels stay uncovered: the mask).
  auto manyRects = [&](int w, int h, int count, bool transparentFirst) {
    std::vector<GFrame> frames;
    frames.push_back(Frame(0, 0, w, h, [](int x, int y) { return (x / 16 + y / 16) % 8 + 40; }));
    if (transparentFirst) frames.back().transparent = 41;
    std::mt19937 q(17);
    for (int f = 1; f < count; ++f) {
      const int fw = 16 + static_cast<int>(q() % 120), fh = 12 + static_cast<int>(q() % 90);
      const int left = static_cast<int>(q() % static_cast<uint32_t>(w - fw)), top = static_cast<int>(q() % static_cast<uint32_t>(h - fh));
      const int colour = static_cast<int>(q() % 200);
      frames.push_back(Frame(left, top, fw, fh, [&](int x, int y) { return (x + y) % 7 == 0 ? 5 : colour + (x / 6 + y / 5) % 8; }));
      frames.back().disposal = f % 4;
      frames.back().transparent = f % 3 ? 5 : NO_TRANSPARENT_COLOR;
    }
    return GiflibGif(w, h, frames);
  };
  set.push_back({"480x360 x400 rects, every disposal", manyRects(480, 360, 400, false)});
  set.push_back({"480x360 x400 rects, clear first", manyRects(480, 360, 400, true)});

  // A long real animation: a screen recording of the card table made by
  // ImageMagick at build time.
  if (std::filesystem::exists(QV_RECORDING_GIF)) set.push_back({"table recording (ImageMagick)", qv::test::ReadFile(QV_RECORDING_GIF)});

  // Interlaced frames, each with a local colour table, transparent.
  {
    std::vector<GFrame> frames;
    for (int f = 0; f < 10; ++f) {
      frames.push_back(Frame(0, 0, 320, 240, [f](int x, int y) { return ((x + f * 7) / 5 + (y / 7) * 11) % 200; }));
      frames.back().interlace = true;
      frames.back().localTable = true;
      frames.back().disposal = 1;
      frames.back().transparent = f ? 9 : NO_TRANSPARENT_COLOR;
    }
    set.push_back({"320x240 x10 interlaced local", GiflibGif(320, 240, frames)});
  }

  // GIFs other Debian packages bring, when they are installed.
  for (const char* path : {"/usr/share/tcltk/tk8.6/images/logoLarge.gif", "/usr/share/tcltk/tk8.6/images/tai-ku.gif",
                           "/usr/share/doc/libxslt1-dev/html/processing.gif",
                           "/usr/share/doc/libxslt1-dev/html/templates.gif", "/usr/share/doc/cmake-data/CMakeLogo.gif",
                           "/usr/share/doc/cscope/contrib/webcscope/icons/bomb.gif"}) {
    if (std::filesystem::exists(path)) set.push_back({std::filesystem::path(path).filename().string(), qv::test::ReadFile(path)});
  }
  return set;
}

// --- The two sides ---

constexpr Rgb kBackground = 0x3060A0;

uint64_t Hash(uint64_t h, const std::vector<Rgb>& px) {
  for (Rgb v : px) h = (h ^ v) * 1099511628211ull;
  return h;
}

// Ours: load (scan and decode every frame), then every frame painted at 1.0
// over the background.
uint64_t Ours(const std::vector<uint8_t>& bytes, bool hash) {
  qv::GifPicture p;
  const int n = qv::LoadGifPicture(p, bytes);
  p.m_sngScaleX = p.m_sngScaleY = 1;
  qv::RgbSurface s;
  s.Create(p.m_lWidth, p.m_lHeight);
  uint64_t h = 1469598103934665603ull;
  for (int i = 1; i <= n; ++i) {
    std::fill(s.px.begin(), s.px.end(), kBackground);
    qv::PaintCurrentFrame(p, i, s);
    if (hash) h = Hash(h, s.px);
  }
  return h + s.px.size();
}

// giflib: DGifSlurp, then a plain compositor with row pointers and the same
// rules: a picture the size the frames reach; one frame alone, or frames
// that all clear their area, drawn straight over the background; otherwise
// a canvas (and a mask when some pixel may stay uncovered) the frames build
// on, shown over the background after each frame.
uint64_t Giflib(const std::vector<uint8_t>& bytes, bool hash) {
  qv::test::GifMemory mem{&bytes};
  int err = 0;
  GifFileType* gif = DGifOpen(&mem, qv::test::ReadGifMemory, &err);
  if (!gif) return 0;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &err);
    return 0;
  }
  struct F {
    int left, top, width, height, disposal = 0, transparent = -1;
    const ColorMapObject* map;
    const uint8_t* px;
  };
  std::vector<F> fr;
  int W = 0, H = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& im = gif->SavedImages[i];
    F f{im.ImageDesc.Left, im.ImageDesc.Top, im.ImageDesc.Width, im.ImageDesc.Height, 0, -1,
        im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap, im.RasterBits};
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      f.disposal = gcb.DisposalMode & 3;
      f.transparent = gcb.TransparentColor;
    }
    W = std::max(W, f.left + f.width);
    H = std::max(H, f.top + f.height);
    fr.push_back(f);
  }
  const int n = static_cast<int>(fr.size());
  if (n > 0 && fr[0].disposal == 3) fr[0].disposal = 0;
  bool allTwo = true, anyTransparent = false, needMask = false;
  for (const F& f : fr) {
    allTwo &= f.disposal == 2;
    anyTransparent |= f.transparent >= 0;
    needMask |= f.disposal == 2 || f.disposal == 3;
  }
  const bool comp = n > 1 && !allTwo;
  if (comp) needMask |= fr[0].transparent >= 0 || (anyTransparent && (fr[0].width != W || fr[0].height != H));
  const size_t size = static_cast<size_t>(W) * H;
  std::vector<Rgb> out(size), canvas(comp ? size : 0), saved;
  std::vector<uint8_t> mask(comp && needMask ? size : 0), savedMask;
  auto at = [W](auto& v, int x, int y) { return v.data() + static_cast<size_t>(y) * W + x; };
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < n; ++i) {
    const F& f = fr[static_cast<size_t>(i)];
    Rgb pal[256] = {};
    for (int k = 0; f.map && k < f.map->ColorCount && k < 256; ++k)
      pal[k] = static_cast<Rgb>(f.map->Colors[k].Red) << 16 | f.map->Colors[k].Green << 8 | f.map->Colors[k].Blue;
    const int t = f.transparent;
    std::fill(out.begin(), out.end(), kBackground);
    if (!comp) {
      for (int y = 0; y < f.height; ++y) {
        const uint8_t* s = f.px + static_cast<size_t>(y) * f.width;
        Rgb* o = at(out, f.left, f.top + y);
        for (int x = 0; x < f.width; ++x)
          if (s[x] != t) o[x] = pal[s[x]];
      }
    } else {
      if (i == 0) {
        std::fill(canvas.begin(), canvas.end(), 0u);
        std::fill(mask.begin(), mask.end(), uint8_t{1});
      }
      if (f.disposal == 3) {
        saved.clear();
        savedMask.clear();
        for (int y = f.top; y < f.top + f.height; ++y) {
          saved.insert(saved.end(), at(canvas, f.left, y), at(canvas, f.left + f.width, y));
          if (needMask) savedMask.insert(savedMask.end(), at(mask, f.left, y), at(mask, f.left + f.width, y));
        }
      }
      for (int y = 0; y < f.height; ++y) {
        const uint8_t* s = f.px + static_cast<size_t>(y) * f.width;
        Rgb* c = at(canvas, f.left, f.top + y);
        uint8_t* m = needMask ? at(mask, f.left, f.top + y) : nullptr;
        for (int x = 0; x < f.width; ++x)
          if (s[x] != t) {
            c[x] = pal[s[x]];
            if (m) m[x] = 0;
          }
      }
      if (needMask) {
        for (int y = 0; y < H; ++y) {
          const Rgb* c = at(canvas, 0, y);
          const uint8_t* m = at(mask, 0, y);
          Rgb* o = at(out, 0, y);
          for (int x = 0; x < W; ++x)
            if (!m[x]) o[x] = c[x];
        }
      } else {
        std::copy(canvas.begin(), canvas.end(), out.begin());
      }
      for (int y = 0; y < f.height; ++y) {
        Rgb* c = at(canvas, f.left, f.top + y);
        uint8_t* m = needMask ? at(mask, f.left, f.top + y) : nullptr;
        if (f.disposal == 2) {
          std::fill_n(c, f.width, 0u);
          if (m) std::fill_n(m, f.width, uint8_t{1});
        } else if (f.disposal == 3) {
          std::copy_n(saved.data() + static_cast<size_t>(y) * f.width, f.width, c);
          if (m) std::copy_n(savedMask.data() + static_cast<size_t>(y) * f.width, f.width, m);
        }
      }
    }
    if (hash) h = Hash(h, out);
  }
  DGifCloseFile(gif, &err);
  return h + out.size();
}

template <class Side>
double Time(Side side, const std::vector<uint8_t>& bytes, int reps) {
  const double t = ThreadSeconds();
  uint64_t sink = 0;
  for (int k = 0; k < reps; ++k) sink += side(bytes, false);
  if (sink == 0) std::printf("nothing read\n");
  return (ThreadSeconds() - t) / reps;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// An optional argument measures only the files whose name contains it (and
// leaves out the paint), e.g. `bench_anigif recording` under a profiler.
int main(int argc, char** argv) {
  std::vector<Input> set = FileSet();
  const std::string only = argc > 1 ? argv[1] : "";
  if (!only.empty()) std::erase_if(set, [&](const Input& in) { return in.name.find(only) == std::string::npos; });
  bool agree = true;
  double ourTotal = 0, theirTotal = 0, worst = 1e9;
  std::string worstName;
  std::printf("%-36s %10s %10s %8s\n", "file", "ours ms", "giflib ms", "ratio");
  for (const Input& in : set) {
    if (Ours(in.bytes, true) != Giflib(in.bytes, true)) {
      std::printf("%-36s THE PICTURES DIFFER\n", in.name.c_str());
      agree = false;
      continue;
    }
    // About 10 ms a side and round, fifteen rounds, the two sides in turn
    // (each first in every other round). A round's two times are taken
    // moments apart, under the same conditions of a shared machine, whose
    // speed drifts by a third from one second to the next: the file's ratio
    // is the median of the rounds' ratios, the times the medians of each side.
    const double once = std::max(Time(Giflib, in.bytes, 1), 1e-6);
    const int reps = std::clamp(static_cast<int>(0.01 / once), 1, 1000);
    std::vector<double> ours, theirs, ratios;
    for (int round = 0; round < 15; ++round) {
      double o, t;
      if (round % 2) {
        o = Time(Ours, in.bytes, reps);
        t = Time(Giflib, in.bytes, reps);
      } else {
        t = Time(Giflib, in.bytes, reps);
        o = Time(Ours, in.bytes, reps);
      }
      ours.push_back(o);
      theirs.push_back(t);
      ratios.push_back(t / o);
    }
    const double o = Median(ours), t = Median(theirs), ratio = Median(ratios);
    ourTotal += o;
    theirTotal += t;
    if (ratio < worst) worst = ratio, worstName = in.name;
    std::printf("%-36s %10.4f %10.4f %8.2f\n", in.name.c_str(), o * 1e3, t * 1e3, ratio);
  }
  std::printf("%-36s %10.4f %10.4f %8.2f\n", "all", ourTotal * 1e3, theirTotal * 1e3, theirTotal / ourTotal);
  std::printf("worst file: %s, giflib/ours %.2f (goal 2.0 or more on every file)\n", worstName.c_str(), worst);
  if (!only.empty()) return agree && !set.empty() ? 0 : 1;

  // One paint: 225 x 225, a mask (transparent frames), disposal 3, 176 x 176.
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
  std::vector<double> paints;
  for (int round = 0; round < 5; ++round) {
    const int count = 200;
    const double t = ThreadSeconds();
    for (int k = 0; k < count; ++k) qv::PaintCurrentFrame(p, 2, s);
    paints.push_back((ThreadSeconds() - t) / count);
  }
  const double paint = Median(paints);
  std::printf("paint 225x225 (mask, disposal 3) stretched to 176x176: %.3f ms (goal under 0.5 ms)\n", paint * 1e3);

  const bool withinGoal = worst >= 2.0 && paint < 0.5e-3;
  std::printf("%s\n", withinGoal ? "within the goals" : "over a goal: a loaded machine, or a fault");
  const bool ok = agree && !set.empty() && worst >= 0.2 && paint < 5e-3;
  if (!ok) std::printf("FAR BEYOND A GOAL (a ratio under 0.2, a paint over 5 ms), or the two sides disagree\n");
  return ok ? 0 : 1;
}
