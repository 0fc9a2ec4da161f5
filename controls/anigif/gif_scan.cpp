// GIF block scanner: frame records, colour tables and image blocks.
#include <algorithm>
#include <cctype>
#include <string>

#include "controls/anigif/gif_picture.h"

namespace qv {

uint8_t GifReader::ReadGifByte() {
  if (pos < 1 || pos > Size()) throw GifEndOfFile{};
  return b_[static_cast<size_t>(pos++ - 1)];
}

uint16_t GifReader::ReadGifWord() {
  if (pos < 1 || pos + 1 > Size()) throw GifEndOfFile{};
  uint16_t v = static_cast<uint16_t>(b_[static_cast<size_t>(pos - 1)] | b_[static_cast<size_t>(pos)] << 8);
  pos += 2;
  return v;
}

void GifReader::ReadGifBytes(int64_t n, std::vector<uint8_t>& buf) {
  buf.assign(static_cast<size_t>(std::max<int64_t>(n, 0)), 0);
  if (n <= 0 || pos < 1 || Size() - (pos - 1) < n) return;
  std::copy_n(b_.begin() + (pos - 1), n, buf.begin());
  pos += n;
}

void GifReader::SkipSubBlocks() {
  while (pos >= 1 && pos <= Size() && b_[static_cast<size_t>(pos - 1)] != 0)
    pos += 1 + b_[static_cast<size_t>(pos - 1)];
  ++pos;
  if (pos > Size() + 1) pos = Size() + 1;
}

void GifPicture::Clear() { *this = GifPicture{}; }

namespace {

void ReadColorTable(GifReader& r, std::vector<GifColorTable>& tables, size_t k, int bits) {
  const int64_t n = int64_t{1} << bits;
  if (r.Size() - (r.pos - 1) < n * 3) throw GifEndOfFile{};
  if (tables.size() <= k) tables.resize(k + 1);
  auto& e = tables[k].entries;
  e.resize(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    uint32_t red = r.ReadGifByte(), green = r.ReadGifByte(), blue = r.ReadGifByte();
    e[static_cast<size_t>(i)] = red << 16 | green << 8 | blue;
  }
}

bool SignatureIsGif(const std::vector<uint8_t>& six) {
  std::string s;
  for (uint8_t c : six) s.push_back(static_cast<char>(std::tolower(c)));
  return s == "gif89a" || s == "gif87a";
}

}  // namespace

int32_t ScanGifBlocks(GifPicture& p, std::span<const uint8_t> bytes) {
  p.m_aFrames.clear();
  p.m_aBlocks.clear();
  p.m_aColorTables.assign(1, {});
  p.m_lWidth = p.m_lHeight = 0;
  if (static_cast<int64_t>(bytes.size()) > kMaxSurfaceBytes) return 0;
  GifReader r(bytes);
  std::vector<uint8_t> buf;
  r.ReadGifBytes(6, buf);
  if (!SignatureIsGif(buf)) return 0;
  bool hasGlobal = false;
  int32_t localTables = 0;
  GifFrame cur;
  try {
    r.pos = 11;
    uint8_t packed = r.ReadGifByte();
    r.pos = 14;
    if (packed & 0x80) {
      ReadColorTable(r, p.m_aColorTables, 0, (packed & 7) + 1);
      hasGlobal = true;
    }
    for (;;) {
      uint8_t b = r.ReadGifByte();
      if (b == 0x00) continue;
      if (b == 0x21) {
        uint8_t label = r.ReadGifByte();
        if (label == 0xFF) {
          uint8_t n = r.ReadGifByte();
          r.ReadGifBytes(n, buf);
          std::string id;
          for (uint8_t c : buf) id.push_back(static_cast<char>(std::toupper(c)));
          if (id == "NETSCAPE2.0") {
            if (r.ReadGifByte() == 3) {
              r.pos += 1;
              p.m_lLoops = r.ReadGifWord();
            } else {
              r.pos -= 1;
            }
          }
          r.SkipSubBlocks();
        } else if (label == 0xF9) {
          cur = GifFrame{};
          cur.blockPos = static_cast<int32_t>(r.pos - 2);
          r.ReadGifByte();
          uint8_t gp = r.ReadGifByte();
          cur.disposal = (gp >> 2) & 3;
          if (cur.disposal == 3 && p.m_aFrames.empty()) cur.disposal = 0;
          cur.delay = r.ReadGifWord() * 10;
          cur.transparent = gp & 1;
          if (cur.transparent) cur.transIndex = r.ReadGifByte();
          r.pos = cur.blockPos + 7;
          r.SkipSubBlocks();
        } else {
          r.SkipSubBlocks();
        }
      } else if (b == 0x2C) {
        GifBlock block;
        block.start = static_cast<int32_t>(r.pos - 1);
        if (cur.blockPos == 0) cur.blockPos = block.start;
        cur.left = r.ReadGifWord();
        cur.top = r.ReadGifWord();
        cur.width = r.ReadGifWord();
        cur.height = r.ReadGifWord();
        uint8_t ip = r.ReadGifByte();
        if (ip & 0x80) {
          ReadColorTable(r, p.m_aColorTables, static_cast<size_t>(localTables) + 1, (ip & 7) + 1);
          cur.colorTable = ++localTables;
        } else if (!hasGlobal) {
          p.m_aFrames.clear();
          p.m_aBlocks.clear();
          return 0;
        }
        r.ReadGifByte();  // LZW minimum code size: the decoder reads it from the block
        r.SkipSubBlocks();
        block.length = static_cast<int32_t>(std::min<int64_t>(r.pos, r.Size() + 1) - block.start);
        if (block.length > 2) {
          if (p.m_aFrames.size() >= 32767) break;  // the frame count is 16-bit
          p.m_aFrames.push_back(cur);
          p.m_aBlocks.push_back(block);
          p.m_lWidth = std::max(p.m_lWidth, cur.left + cur.width);
          p.m_lHeight = std::max(p.m_lHeight, cur.top + cur.height);
        }
        cur = GifFrame{};
      } else {
        break;
      }
    }
  } catch (const GifEndOfFile&) {
  }
  return static_cast<int32_t>(p.m_aFrames.size());
}

}  // namespace qv
