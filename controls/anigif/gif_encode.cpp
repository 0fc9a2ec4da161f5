// The GIF encoder: the frame on show as a one-frame GIF89a file, with a
// hashed LZW compressor (an open-addressing table of 5003 entries and a
// secondary probe) writing 9- to 12-bit codes in sub-blocks of 254 bytes.
#include <algorithm>
#include <array>

#include "controls/anigif/gif_picture.h"

namespace qv {

namespace {

constexpr int32_t kHashSize = 5003;

class CodeWriter {
 public:
  explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}
  int32_t codeWidth = 9;

  // EmitGifCode: a code, or -1 to flush.
  void Emit(int32_t code) {
    if (code >= 0) {
      acc_ |= static_cast<uint32_t>(code) << bits_;
      bits_ += codeWidth;
      while (bits_ >= 8) {
        block_[fill_] = static_cast<uint8_t>(acc_);
        acc_ >>= 8;
        bits_ -= 8;
        if (fill_ == 254) {
          block_[0] = 254;
          out_.insert(out_.end(), block_.begin(), block_.begin() + 255);
          fill_ = 0;
        }
        ++fill_;
      }
      return;
    }
    if (bits_ > 0) {
      block_[fill_++] = static_cast<uint8_t>(acc_);
      acc_ = 0;
      bits_ = 0;
    }
    if (fill_ > 1) {
      block_[0] = static_cast<uint8_t>(fill_ - 1);
      out_.insert(out_.end(), block_.begin(), block_.begin() + fill_);
      fill_ = 1;
    }
  }

 private:
  std::vector<uint8_t>& out_;
  std::array<uint8_t, 255> block_{};
  int32_t fill_ = 1;
  uint32_t acc_ = 0;
  int32_t bits_ = 0;
};

void Word(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

std::vector<uint8_t> EncodeFrameAsGif(const GifPicture& p, int32_t frameNo) {
  std::vector<uint8_t> out;
  if (frameNo < 1 || frameNo > p.FrameCount()) return out;
  const GifFrame& f = p.Frame(frameNo);
  // A frame without pixels, or one the strip does not hold, gives nothing.
  if (f.width <= 0 || f.height <= 0 || f.height > p.strip.height ||
      int64_t{f.xOffset} + f.width > p.strip.width)
    return out;
  out.reserve(static_cast<size_t>(f.width) * f.height + 800);
  for (char c : {'G', 'I', 'F', '8', '9', 'a'}) out.push_back(static_cast<uint8_t>(c));
  Word(out, f.width);
  Word(out, f.height);
  out.push_back(0x87);
  out.push_back(0);
  out.push_back(0);
  const std::vector<Rgb>* table = static_cast<size_t>(f.colorTable) < p.m_aColorTables.size()
                                      ? &p.m_aColorTables[static_cast<size_t>(f.colorTable)].entries
                                      : nullptr;
  for (int i = 0; i < 256; ++i) {
    Rgb c = table && static_cast<size_t>(i) < table->size() ? (*table)[static_cast<size_t>(i)] : 0;
    out.push_back(static_cast<uint8_t>(c >> 16));
    out.push_back(static_cast<uint8_t>(c >> 8));
    out.push_back(static_cast<uint8_t>(c));
  }
  if (f.transparent) {
    for (uint8_t b : {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00}) out.push_back(b);
    out.push_back(f.transIndex);
    out.push_back(0);
  }
  out.push_back(0x2C);
  Word(out, 0);
  Word(out, 0);
  Word(out, f.width);
  Word(out, f.height);
  out.push_back(0);
  out.push_back(8);

  std::vector<int32_t> hash(kHashSize, -1), code(kHashSize, 0);
  CodeWriter w(out);
  int32_t maxCode = 511, nextCode = 258;
  const int32_t clearCode = 256, endCode = 257;
  w.Emit(clearCode);
  int32_t prefix = p.strip.Row(0)[f.xOffset];
  for (int32_t y = 0; y < f.height; ++y) {
    const uint8_t* row = p.strip.Row(y) + f.xOffset;
    for (int32_t x = y == 0 ? 1 : 0; x < f.width; ++x) {
      const int32_t c = row[x];
      const int32_t key = c * 4096 + prefix;
      int32_t i = (c << 4) ^ prefix;
      if (i >= kHashSize) i = 0;
      if (hash[i] == key) {
        prefix = code[i];
        continue;
      }
      bool found = false;
      if (hash[i] >= 0) {
        const int32_t disp = i == 0 ? 1 : kHashSize - i;
        do {
          i -= disp;
          if (i < 0) i += kHashSize;
          if (hash[i] == key) {
            prefix = code[i];
            found = true;
            break;
          }
        } while (hash[i] > 0);
      }
      if (found) continue;
      w.Emit(prefix);
      prefix = c;
      code[i] = nextCode;
      hash[i] = key;
      if (nextCode > maxCode) {
        if (nextCode == 4096) {
          w.Emit(clearCode);
          std::fill(hash.begin(), hash.end(), -1);
          w.codeWidth = 9;
          nextCode = 257;
        } else {
          ++w.codeWidth;
        }
        maxCode = (1 << w.codeWidth) - 1;
      }
      ++nextCode;
    }
  }
  w.Emit(prefix);
  w.Emit(endCode);
  w.Emit(-1);
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

}  // namespace qv
