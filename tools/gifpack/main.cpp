// gifpack: draws the program's "GIF" resources from the picture manifest,
// writes each as gif/<id>.gif for people to view, packs them into one file
// and writes a C++ source that embeds the pack with .incbin and indexes it
// by id (the client's resource store points into it).
//
// Usage: gifpack MANIFEST FONT OUT_DIR [--design DESIGN_MANIFEST] [--deck SVG_DECK] [--ids]
// FONT is the display's TrueType font; the deck gives the card faces (else
// they are drawn from their captions); --ids writes each picture's id on it.
// The design pictures are written as design/<n>.gif (n their line) and
// packed under their names. A faulty manifest fails the run with the file
// and line named.
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/gifpack/draw.h"
#include "tools/gifpack/manifest.h"

namespace gifpack {
namespace {

int Write(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// Up to `limit` colours for the picture's colours (median cut, weighted by
// how often each occurs): each colour maps to the mean of its box.
std::map<Rgb, Rgb> Reduce(const std::map<Rgb, uint32_t>& counts, size_t limit) {
  using Box = std::vector<std::pair<Rgb, uint32_t>>;
  std::vector<Box> boxes(1, Box(counts.begin(), counts.end()));
  auto range = [](const Box& b, int& channel) {
    int best = -1;
    for (int s : {16, 8, 0}) {
      int lo = 255, hi = 0;
      for (auto& [c, n] : b) lo = std::min<int>(lo, (c >> s) & 0xFF), hi = std::max<int>(hi, (c >> s) & 0xFF);
      if (hi - lo > best) best = hi - lo, channel = s;
    }
    return best;
  };
  while (boxes.size() < limit) {
    int widest = -1, channel = 0, at = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
      int ch = 0;
      int r = boxes[i].size() > 1 ? range(boxes[i], ch) : -1;
      if (r > widest) widest = r, channel = ch, at = static_cast<int>(i);
    }
    if (at < 0 || widest <= 0) break;
    Box& b = boxes[static_cast<size_t>(at)];
    std::sort(b.begin(), b.end(), [&](auto& x, auto& y) { return ((x.first >> channel) & 0xFF) < ((y.first >> channel) & 0xFF); });
    uint64_t total = 0, half = 0;
    for (auto& p : b) total += p.second;
    size_t cut = 1;
    for (; cut < b.size() - 1; ++cut) {
      half += b[cut - 1].second;
      if (half * 2 >= total) break;
    }
    Box upper(b.begin() + static_cast<ptrdiff_t>(cut), b.end());
    b.resize(cut);
    boxes.push_back(std::move(upper));
  }
  std::map<Rgb, Rgb> out;
  for (const Box& b : boxes) {
    uint64_t n = 0, r = 0, g = 0, bl = 0;
    for (auto& [c, k] : b) n += k, r += ((c >> 16) & 0xFF) * k, g += ((c >> 8) & 0xFF) * k, bl += (c & 0xFF) * k;
    Rgb mean = static_cast<Rgb>(((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((bl + n / 2) / n));
    for (auto& [c, k] : b) out[c] = mean;
  }
  return out;
}

// One GIF89a file: a global colour map of every colour of every frame (a
// picture of more than 256 reduced to 256), the transparent index where the
// picture has see-through pixels, for an animation the NETSCAPE2.0 loop
// block, and a graphic control block with the delay before each frame.
bool Encode(const ManifestEntry& e, std::vector<Canvas> frames, std::vector<uint8_t>& out, std::string& error) {
  std::map<Rgb, uint32_t> counts;
  bool clear = false;
  for (const Canvas& c : frames)
    for (Rgb p : c.pixels) {
      if (p == kClear) clear = true;
      else ++counts[p];
    }
  const size_t room = clear ? 255 : 256;
  if (counts.size() > room) {
    std::map<Rgb, Rgb> to = Reduce(counts, room);
    for (Canvas& c : frames)
      for (Rgb& p : c.pixels)
        if (p != kClear) p = to.at(p);
  }
  std::map<Rgb, int> index;
  for (const Canvas& c : frames)
    for (Rgb p : c.pixels)
      if (!index.count(p)) index.emplace(p, 0);
  int bits = 1;
  while ((1u << bits) < index.size()) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  int k = 0, transparent = NO_TRANSPARENT_COLOR;
  for (auto& [rgb, i] : index) {
    i = k;
    if (rgb == kClear) transparent = k;
    map->Colors[k].Red = static_cast<GifByteType>(rgb == kClear ? 0 : rgb >> 16);
    map->Colors[k].Green = static_cast<GifByteType>(rgb == kClear ? 0 : rgb >> 8);
    map->Colors[k].Blue = static_cast<GifByteType>(rgb == kClear ? 0 : rgb);
    ++k;
  }
  int err = 0;
  GifFileType* gif = EGifOpen(&out, Write, &err);
  if (!gif) {
    GifFreeMapObject(map);
    error = "giflib: " + std::string(GifErrorString(err));
    return false;
  }
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, e.width, e.height, bits, 0, map) == GIF_OK;
  if (ok && e.frames > 1) {
    const GifByteType loop[3] = {1, static_cast<GifByteType>(e.loop & 0xFF), static_cast<GifByteType>(e.loop >> 8)};
    ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  std::vector<GifPixelType> row(static_cast<size_t>(e.width));
  for (const Canvas& c : frames) {
    if (!ok) break;
    if (e.frames > 1 || transparent != NO_TRANSPARENT_COLOR) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = e.frames > 1 && transparent != NO_TRANSPARENT_COLOR ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
      gcb.UserInputFlag = false;
      gcb.DelayTime = e.frames > 1 ? e.delay : 0;
      gcb.TransparentColor = transparent;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, e.width, e.height, false, nullptr) == GIF_OK;
    for (int32_t y = 0; ok && y < e.height; ++y) {
      for (int32_t x = 0; x < e.width; ++x)
        row[x] = static_cast<GifPixelType>(index.at(c.pixels[static_cast<size_t>(y) * e.width + x]));
      ok = EGifPutLine(gif, row.data(), e.width) == GIF_OK;
    }
  }
  if (!ok) error = "giflib: " + std::string(GifErrorString(gif->Error));
  if (EGifCloseFile(gif, &err) != GIF_OK && ok) {
    ok = false;
    error = "giflib: " + std::string(GifErrorString(err));
  }
  GifFreeMapObject(map);
  return ok;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

struct Options {
  std::string manifest, font, design, deck;
  std::filesystem::path out;
  bool ids = false;
};

// Draws and encodes one picture; false after a line on standard error.
bool Make(const ManifestEntry& e, const std::string& file, const Tools& tools, std::string& bytesOut) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!Encode(e, DrawPicture(e, tools), bytes, error)) {
    std::fprintf(stderr, "gifpack: %s:%d: %s\n", file.c_str(), e.line, error.c_str());
    return false;
  }
  bytesOut.assign(bytes.begin(), bytes.end());
  return true;
}

std::string Quoted(const std::string& s) {
  std::string out = "u\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

int Run(const Options& o) {
  std::vector<ManifestEntry> entries, designs;
  std::string error;
  if (!ReadManifest(o.manifest, entries, error) || (!o.design.empty() && !ReadDesignManifest(o.design, designs, error))) {
    std::fprintf(stderr, "gifpack: %s\n", error.c_str());
    return 1;
  }
  Font font;
  Deck deck;
  if (!font.Load(o.font, error) || (!o.deck.empty() && !deck.Load(o.deck, error))) {
    std::fprintf(stderr, "gifpack: %s\n", error.c_str());
    return 1;
  }
  const Tools tools{font, o.deck.empty() ? nullptr : &deck, o.ids};
  std::filesystem::create_directories(o.out / "gif");
  std::filesystem::create_directories(o.out / "design");
  std::string pack;
  std::string index, names;
  std::map<int32_t, const ManifestEntry*> byId;
  for (const auto& e : entries) byId[e.id] = &e;
  for (const auto& [id, e] : byId) {
    std::string file;
    if (!Make(*e, o.manifest, tools, file)) return 1;
    if (!WriteFile(o.out / "gif" / (std::to_string(id) + ".gif"), file)) {
      std::fprintf(stderr, "gifpack: cannot write gif/%d.gif\n", id);
      return 1;
    }
    index += "    {" + std::to_string(id) + ", " + std::to_string(pack.size()) + ", " + std::to_string(file.size()) + "},\n";
    pack += file;
  }
  // Design pictures by name, in the order of their UTF-16 names (the same
  // as the order of their UTF-8 bytes for the names a window gives).
  std::map<std::string, const ManifestEntry*> byName;
  for (const auto& e : designs) byName[e.name] = &e;
  for (const auto& [name, e] : byName) {
    std::string file;
    if (!Make(*e, o.design, tools, file)) return 1;
    if (!WriteFile(o.out / "design" / (std::to_string(e->line) + ".gif"), file)) {
      std::fprintf(stderr, "gifpack: cannot write design/%d.gif\n", e->line);
      return 1;
    }
    names += "    {" + Quoted(name) + ", " + std::to_string(pack.size()) + ", " + std::to_string(file.size()) + "},\n";
    pack += file;
  }
  std::filesystem::path packPath = std::filesystem::absolute(o.out / "picture_pack.bin");
  if (!WriteFile(packPath, pack)) {
    std::fprintf(stderr, "gifpack: cannot write %s\n", packPath.c_str());
    return 1;
  }
  std::string source =
      "// Generated by tools/gifpack from the picture manifests: do not edit.\n"
      "#include \"table/layout/picture_pack.h\"\n\n"
      "__asm__(\".section .rodata\\n\"\n"
      "        \".balign 16\\n\"\n"
      "        \".globl qv_picture_pack_bytes\\n\"\n"
      "        \".hidden qv_picture_pack_bytes\\n\"\n"
      "        \"qv_picture_pack_bytes:\\n\"\n"
      "        \".incbin \\\"" + packPath.string() + "\\\"\\n\"\n"
      "        \".byte 0\\n\"\n"
      "        \".previous\\n\");\n\n"
      "extern \"C\" const unsigned char qv_picture_pack_bytes[];\n\n"
      "namespace qv {\n\n"
      "namespace {\n"
      "struct Slot {\n  int32_t id;\n  uint32_t offset, size;\n};\n"
      "struct NamedSlot {\n  const char16_t* name;\n  uint32_t offset, size;\n};\n"
      "constexpr Slot kSlots[] = {\n" + index + "};\n"
      "constexpr NamedSlot kNamed[] = {\n" + names + "    {nullptr, 0, 0},\n};\n"
      "}  // namespace\n\n"
      "std::span<const EmbeddedResource> PicturePack() {\n"
      "  static const std::vector<EmbeddedResource> table = [] {\n"
      "    std::vector<EmbeddedResource> out;\n"
      "    out.reserve(std::size(kSlots));\n"
      "    for (const Slot& s : kSlots) out.push_back({s.id, qv_picture_pack_bytes + s.offset, s.size});\n"
      "    return out;\n"
      "  }();\n"
      "  return table;\n"
      "}\n\n"
      "std::span<const EmbeddedDesign> DesignPack() {\n"
      "  static const std::vector<EmbeddedDesign> table = [] {\n"
      "    std::vector<EmbeddedDesign> out;\n"
      "    for (const NamedSlot& s : kNamed)\n"
      "      if (s.name) out.push_back({s.name, qv_picture_pack_bytes + s.offset, s.size});\n"
      "    return out;\n"
      "  }();\n"
      "  return table;\n"
      "}\n\n"
      "}  // namespace qv\n";
  if (!WriteFile(o.out / "picture_pack.cpp", source)) {
    std::fprintf(stderr, "gifpack: cannot write picture_pack.cpp\n");
    return 1;
  }
  std::printf("gifpack: %zu pictures and %zu design pictures, %zu bytes\n", byId.size(), byName.size(), pack.size());
  return 0;
}

}  // namespace
}  // namespace gifpack

int main(int argc, char** argv) {
  gifpack::Options o;
  std::vector<std::string> plain;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--ids") o.ids = true;
    else if ((a == "--design" || a == "--deck") && i + 1 < argc) (a == "--design" ? o.design : o.deck) = argv[++i];
    else plain.push_back(a);
  }
  if (plain.size() != 3) {
    std::fprintf(stderr, "usage: gifpack MANIFEST FONT OUT_DIR [--design DESIGN_MANIFEST] [--deck SVG_DECK] [--ids]\n");
    return 2;
  }
  o.manifest = plain[0];
  o.font = plain[1];
  o.out = plain[2];
  return gifpack::Run(o);
}
