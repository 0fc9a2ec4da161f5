// GIF fixtures for the animated picture's tests: a byte-level GIF writer,
// ImageMagick-made files, giflib as the oracle, and a reference compositor
// written from the drawing rules (each frame alone over the background, or
// through a composite with or without a mask), fed by giflib.
#pragma once

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/anigif/gif_picture.h"
#include "tests/support/temp_dir.h"

namespace qv::test {

// --- The writer ---

struct WFrame {
  int left = 0, top = 0, width = 1, height = 1;
  std::vector<uint8_t> pixels;  // width × height indices, row by row (top to bottom)
  std::vector<Rgb> localTable;  // empty: no local table (size: a power of two)
  bool interlace = false;
  bool gce = false;
  int disposal = 0;  // 0..7, written as is
  int delay = 0;     // hundredths of a second
  bool transparent = false;
  uint8_t transIndex = 0;
  int minCodeSize = 8;
  bool deferredClear = false;  // a full table keeps going at 12 bits
  std::vector<uint8_t> rawData;  // when set: these LZW data bytes instead of encoding
};

struct WGif {
  std::string signature = "GIF89a";
  int width = 0, height = 0;  // the header's logical screen
  std::vector<Rgb> globalTable;  // empty: none
  int loops = -1;                // >= 0: a NETSCAPE2.0 extension
  bool comment = false;          // comment and plain text extensions between frames
  std::vector<WFrame> frames;
};

inline void Put16(std::vector<uint8_t>& o, int v) {
  o.push_back(static_cast<uint8_t>(v & 0xFF));
  o.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

inline int TableBits(size_t n) {
  int bits = 1;
  while ((size_t{1} << bits) < n) ++bits;
  return bits;
}

inline void PutTable(std::vector<uint8_t>& o, const std::vector<Rgb>& t) {
  size_t n = size_t{1} << TableBits(t.size());
  for (size_t i = 0; i < n; ++i) {
    Rgb c = i < t.size() ? t[i] : 0;
    o.push_back(static_cast<uint8_t>(c >> 16));
    o.push_back(static_cast<uint8_t>(c >> 8));
    o.push_back(static_cast<uint8_t>(c));
  }
}

// A plain LZW encoder (a map of strings), clear code first.
inline std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& px, int minSize, bool deferredClear) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  const int clear = 1 << minSize, end = clear + 1;
  int width = minSize + 1, next = clear + 2;
  std::map<std::pair<int, int>, int> dict;
  auto emit = [&](int code) {
    acc |= static_cast<uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  auto data = [&](int code) {
    emit(code);
    if (next >= (1 << width) && width < 12) ++width;
  };
  emit(clear);
  if (px.empty()) {
    emit(end);
    if (bits) out.push_back(static_cast<uint8_t>(acc));
    return out;
  }
  int prefix = px[0];
  for (size_t i = 1; i < px.size(); ++i) {
    int c = px[i];
    auto it = dict.find({prefix, c});
    if (it != dict.end()) {
      prefix = it->second;
      continue;
    }
    data(prefix);
    if (next < 4096) dict[{prefix, c}] = next++;
    if (next == 4096 && !deferredClear) {
      emit(clear);
      dict.clear();
      width = minSize + 1;
      next = clear + 2;
    }
    prefix = c;
  }
  data(prefix);
  emit(end);
  if (bits) out.push_back(static_cast<uint8_t>(acc));
  return out;
}

inline void PutSubBlocks(std::vector<uint8_t>& o, const std::vector<uint8_t>& data) {
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t n = std::min<size_t>(255, data.size() - at);
    o.push_back(static_cast<uint8_t>(n));
    o.insert(o.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
             data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  o.push_back(0);
}

inline std::vector<uint8_t> WriteGif(const WGif& g) {
  std::vector<uint8_t> o(g.signature.begin(), g.signature.end());
  Put16(o, g.width);
  Put16(o, g.height);
  o.push_back(static_cast<uint8_t>(g.globalTable.empty() ? 0 : 0x80 | 0x70 | (TableBits(g.globalTable.size()) - 1)));
  o.push_back(0);
  o.push_back(0);
  if (!g.globalTable.empty()) PutTable(o, g.globalTable);
  if (g.loops >= 0) {
    for (int b : {0x21, 0xFF, 11}) o.push_back(static_cast<uint8_t>(b));
    for (char c : std::string("NETSCAPE2.0")) o.push_back(static_cast<uint8_t>(c));
    o.push_back(3);
    o.push_back(1);
    Put16(o, g.loops);
    o.push_back(0);
  }
  for (const WFrame& f : g.frames) {
    if (g.comment) {
      for (int b : {0x21, 0xFE, 3, int{'a'}, int{'b'}, int{'c'}, 0}) o.push_back(static_cast<uint8_t>(b));
      for (int b : {0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0, 2, int{'h'}, int{'i'}, 0}) o.push_back(static_cast<uint8_t>(b));
      o.push_back(0);  // a stray zero between blocks
    }
    if (f.gce) {
      for (int b : {0x21, 0xF9, 4}) o.push_back(static_cast<uint8_t>(b));
      o.push_back(static_cast<uint8_t>((f.disposal & 7) << 2 | (f.transparent ? 1 : 0)));
      Put16(o, f.delay);
      o.push_back(f.transIndex);
      o.push_back(0);
    }
    o.push_back(0x2C);
    Put16(o, f.left);
    Put16(o, f.top);
    Put16(o, f.width);
    Put16(o, f.height);
    o.push_back(static_cast<uint8_t>((f.localTable.empty() ? 0 : 0x80 | (TableBits(f.localTable.size()) - 1)) |
                                     (f.interlace ? 0x40 : 0)));
    if (!f.localTable.empty()) PutTable(o, f.localTable);
    o.push_back(static_cast<uint8_t>(f.minCodeSize));
    std::vector<uint8_t> px = f.pixels;
    if (f.interlace) {
      px.clear();
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < f.height; y += step)
          px.insert(px.end(), f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
    }
    PutSubBlocks(o, f.rawData.empty() ? LzwEncode(px, f.minCodeSize, f.deferredClear) : f.rawData);
  }
  o.push_back(0x3B);
  return o;
}

inline std::vector<Rgb> Ramp(int n, uint32_t seed = 1) {
  std::vector<Rgb> t;
  std::mt19937 r(seed);
  for (int i = 0; i < n; ++i) t.push_back(r() & 0xFFFFFF);
  return t;
}

inline std::vector<uint8_t> Noise(int w, int h, int colours, uint32_t seed) {
  std::mt19937 r(seed);
  std::vector<uint8_t> px(static_cast<size_t>(w * h));
  for (auto& p : px) p = static_cast<uint8_t>(r() % colours);
  return px;
}

// --- Files and ImageMagick ---

// The test program's folder for the files it writes, removed whole when the
// program ends.
inline std::filesystem::path FilesFolder() {
  static const TempDir folder;
  return folder.path();
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Runs ImageMagick with `args` writing `name` in the temp folder; the bytes.
inline std::vector<uint8_t> Magick(const std::string& args, const std::string& name) {
  auto out = FilesFolder() / name;
  std::string cmd = "convert-im6.q16 " + args + " '" + out.string() + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return ReadFile(out);
}

// --- giflib ---

struct Slurped {
  struct Frame {
    int left, top, width, height;
    bool interlace;
    std::vector<Rgb> table;
    std::vector<uint8_t> raster;
    int disposal = 0, delay = 0, transparent = -1;
  };
  int width = 0, height = 0;
  std::vector<Frame> frames;
  bool ok = false;
};

struct GifMemory {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

inline int ReadGifMemory(GifFileType* gif, GifByteType* buf, int n) {
  auto* m = static_cast<GifMemory*>(gif->UserData);
  size_t k = std::min<size_t>(static_cast<size_t>(n), m->bytes->size() - m->at);
  std::copy_n(m->bytes->begin() + static_cast<std::ptrdiff_t>(m->at), k, buf);
  m->at += k;
  return static_cast<int>(k);
}

inline std::vector<Rgb> MapOf(const ColorMapObject* m) {
  std::vector<Rgb> t;
  if (!m) return t;
  for (int i = 0; i < m->ColorCount; ++i)
    t.push_back(static_cast<Rgb>(m->Colors[i].Red) << 16 | m->Colors[i].Green << 8 | m->Colors[i].Blue);
  return t;
}

inline Slurped Slurp(const std::vector<uint8_t>& bytes) {
  Slurped s;
  GifMemory mem{&bytes};
  int err = 0;
  GifFileType* gif = DGifOpen(&mem, ReadGifMemory, &err);
  if (!gif) return s;
  if (DGifSlurp(gif) == GIF_OK) {
    s.ok = true;
    s.width = gif->SWidth;
    s.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& im = gif->SavedImages[i];
      Slurped::Frame f{im.ImageDesc.Left, im.ImageDesc.Top, im.ImageDesc.Width, im.ImageDesc.Height,
                       im.ImageDesc.Interlace, MapOf(im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap),
                       std::vector<uint8_t>(im.RasterBits, im.RasterBits + im.ImageDesc.Width * im.ImageDesc.Height)};
      GraphicsControlBlock gcb;
      if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
        f.disposal = gcb.DisposalMode & 3;
        f.delay = gcb.DelayTime * 10;
        f.transparent = gcb.TransparentColor;
      }
      s.frames.push_back(std::move(f));
    }
  }
  DGifCloseFile(gif, &err);
  return s;
}

// --- The reference compositor ---

inline Rgb Checker(int x, int y) { return ((x / 3 + y / 3) & 1) ? 0x3060A0u : 0xC0C040u; }

// The pictures the control shows for every frame at scale 1.0 over the
// checker background, from giflib's frames and the drawing rules.
inline std::vector<std::vector<Rgb>> ReferenceFrames(const Slurped& s) {
  const int n = static_cast<int>(s.frames.size());
  int W = 0, H = 0;
  for (const auto& f : s.frames) W = std::max(W, f.left + f.width), H = std::max(H, f.top + f.height);
  std::vector<Slurped::Frame> fr = s.frames;
  if (n > 0 && fr[0].disposal == 3) fr[0].disposal = 0;
  bool allTwo = true, anyTransparent = false, mask = false;
  for (const auto& f : fr) {
    allTwo &= f.disposal == 2;
    anyTransparent |= f.transparent >= 0;
    mask |= f.disposal == 2 || f.disposal == 3;
  }
  const bool comp = n > 1 && !allTwo;
  if (comp) mask |= fr[0].transparent >= 0 || (anyTransparent && (fr[0].width != W || fr[0].height != H));
  auto colour = [](const Slurped::Frame& f, int idx) {
    return static_cast<size_t>(idx) < f.table.size() ? f.table[static_cast<size_t>(idx)] : 0u;
  };
  std::vector<Rgb> c(static_cast<size_t>(W * H), 0);
  std::vector<uint8_t> m(static_cast<size_t>(W * H), 1);
  std::vector<std::vector<Rgb>> shown;
  for (int i = 0; i < n; ++i) {
    const auto& f = fr[static_cast<size_t>(i)];
    std::vector<Rgb> pic(static_cast<size_t>(W * H));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) pic[static_cast<size_t>(y * W + x)] = Checker(x, y);
    auto inFrame = [&](int x, int y, int& idx) {
      if (x < f.left || y < f.top || x >= f.left + f.width || y >= f.top + f.height) return false;
      idx = f.raster[static_cast<size_t>((y - f.top) * f.width + (x - f.left))];
      return true;
    };
    if (!comp) {
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          int idx;
          if (inFrame(x, y, idx) && idx != f.transparent) pic[static_cast<size_t>(y * W + x)] = colour(f, idx);
        }
      shown.push_back(pic);
      continue;
    }
    if (i == 0) {
      std::fill(c.begin(), c.end(), 0u);
      std::fill(m.begin(), m.end(), uint8_t{1});
    }
    auto savedC = c;
    auto savedM = m;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        int idx;
        if (inFrame(x, y, idx) && idx != f.transparent) {
          c[static_cast<size_t>(y * W + x)] = colour(f, idx);
          m[static_cast<size_t>(y * W + x)] = 0;
        }
      }
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        size_t k = static_cast<size_t>(y * W + x);
        pic[k] = mask ? (m[k] ? pic[k] : c[k]) : c[k];
      }
    shown.push_back(pic);
    for (int y = f.top; y < f.top + f.height; ++y)
      for (int x = f.left; x < f.left + f.width; ++x) {
        size_t k = static_cast<size_t>(y * W + x);
        if (f.disposal == 2) c[k] = 0, m[k] = 1;
        if (f.disposal == 3) c[k] = savedC[k], m[k] = savedM[k];
      }
  }
  return shown;
}

// Our pictures for the same: every frame painted in order at 1.0 over the
// checker.
inline std::vector<std::vector<Rgb>> OurFrames(const std::vector<uint8_t>& bytes) {
  GifPicture p;
  std::vector<std::vector<Rgb>> shown;
  if (LoadGifPicture(p, bytes) == 0) return shown;
  p.m_sngScaleX = p.m_sngScaleY = 1;
  RgbSurface s;
  s.Create(p.m_lWidth, p.m_lHeight);
  for (int i = 1; i <= p.FrameCount(); ++i) {
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) s.Row(y)[x] = Checker(x, y);
    PaintCurrentFrame(p, i, s);
    shown.push_back(s.px);
  }
  return shown;
}

}  // namespace qv::test
