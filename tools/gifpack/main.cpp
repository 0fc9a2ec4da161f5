// gifpack: draws the program's "GIF" resources from the picture manifest,
// writes each as gif/<id>.gif for people to view, packs them into one file
// and writes a C++ source that embeds the pack with .incbin and indexes it
// by id (the client's resource store points into it).
//
// Usage: gifpack MANIFEST UNIFONT_HEX OUT_DIR
// A faulty manifest fails the run with the file and line named.
#include <gif_lib.h>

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

// One GIF89a file: a global colour map of every colour of every frame, for
// an animation the NETSCAPE2.0 loop block and a graphic control block with
// the delay before each frame.
bool Encode(const ManifestEntry& e, const std::vector<Canvas>& frames, std::vector<uint8_t>& out,
            std::string& error) {
  std::map<Rgb, int> index;
  for (const Canvas& c : frames)
    for (Rgb p : c.pixels)
      if (!index.count(p)) index.emplace(p, 0);
  if (index.size() > 256) {
    error = "picture " + std::to_string(e.id) + " has more than 256 colours";
    return false;
  }
  int bits = 1;
  while ((1u << bits) < index.size()) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  int k = 0;
  for (auto& [rgb, i] : index) {
    i = k;
    map->Colors[k].Red = static_cast<GifByteType>(rgb >> 16);
    map->Colors[k].Green = static_cast<GifByteType>(rgb >> 8);
    map->Colors[k].Blue = static_cast<GifByteType>(rgb);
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
    if (e.frames > 1) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = DISPOSE_DO_NOT;
      gcb.UserInputFlag = false;
      gcb.DelayTime = e.delay;
      gcb.TransparentColor = NO_TRANSPARENT_COLOR;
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

int Run(const std::string& manifestPath, const std::string& fontPath, const std::filesystem::path& outDir) {
  std::vector<ManifestEntry> entries;
  std::string error;
  if (!ReadManifest(manifestPath, entries, error)) {
    std::fprintf(stderr, "gifpack: %s\n", error.c_str());
    return 1;
  }
  std::set<char32_t> wanted;
  for (char c = '0'; c <= '9'; ++c) wanted.insert(static_cast<char32_t>(c));
  for (const auto& e : entries)
    for (char32_t cp : Utf8ToUtf32(e.caption)) wanted.insert(cp);
  Font font;
  if (!font.Load(fontPath, std::vector<char32_t>(wanted.begin(), wanted.end()), error)) {
    std::fprintf(stderr, "gifpack: %s\n", error.c_str());
    return 1;
  }
  std::filesystem::create_directories(outDir / "gif");
  std::string pack;
  std::string index;
  std::map<int32_t, const ManifestEntry*> byId;
  for (const auto& e : entries) byId[e.id] = &e;
  for (const auto& [id, e] : byId) {
    std::vector<uint8_t> bytes;
    if (!Encode(*e, DrawPicture(*e, font), bytes, error)) {
      std::fprintf(stderr, "gifpack: %s:%d: %s\n", manifestPath.c_str(), e->line, error.c_str());
      return 1;
    }
    std::string file(bytes.begin(), bytes.end());
    if (!WriteFile(outDir / "gif" / (std::to_string(id) + ".gif"), file)) {
      std::fprintf(stderr, "gifpack: cannot write gif/%d.gif\n", id);
      return 1;
    }
    index += "    {" + std::to_string(id) + ", " + std::to_string(pack.size()) + ", " + std::to_string(file.size()) + "},\n";
    pack += file;
  }
  std::filesystem::path packPath = std::filesystem::absolute(outDir / "picture_pack.bin");
  if (!WriteFile(packPath, pack)) {
    std::fprintf(stderr, "gifpack: cannot write %s\n", packPath.c_str());
    return 1;
  }
  std::string source =
      "// Generated by tools/gifpack from the picture manifest: do not edit.\n"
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
      "constexpr Slot kSlots[] = {\n" + index + "};\n"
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
      "}  // namespace qv\n";
  if (!WriteFile(outDir / "picture_pack.cpp", source)) {
    std::fprintf(stderr, "gifpack: cannot write picture_pack.cpp\n");
    return 1;
  }
  std::printf("gifpack: %zu pictures, %zu bytes\n", byId.size(), pack.size());
  return 0;
}

}  // namespace
}  // namespace gifpack

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gifpack MANIFEST UNIFONT_HEX OUT_DIR\n");
    return 2;
  }
  return gifpack::Run(argv[1], argv[2], argv[3]);
}
