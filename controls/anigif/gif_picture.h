// The animated picture's data and drawing: GIF block scanning, the LZW
// decoder, the frame strip, the renderer and the GIF encoder.
//
// A load walks the GIF blocks (`ScanGifBlocks`), reading the bytes only
// through four checked readers, and keeps a record per frame, the colour
// tables and where each frame's image block lies. The frame builder then
// decodes every frame's LZW data straight into one 8-bit strip that holds
// all frames side by side as their own colour indices, de-interlaced; no
// frame is decoded twice. Drawing applies the colour table, transparency,
// disposal (through a 32-bit composite and a 1-bit mask when the frames
// build on each other), mirroring and scaling at paint time. The encoder
// writes the frame on show back out as a one-frame GIF.
//
// Nothing here knows the window model or the event loop: the control
// (uc_ani_gif.h) drives it, and the fuzz target and the measures use it alone.
// Bad bytes give fewer frames or none, never a read or write outside a
// buffer; sizes that would need a surface above 64 MiB load nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/media/gdi_surface.h"

namespace qv {

struct GifFrame {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t delay = 0;       // milliseconds
  int32_t colorTable = 0;  // 0 the global table, k the k-th local table
  int32_t blockPos = 0;    // 1-based: the frame's graphic control extension, else its image descriptor
  uint8_t transIndex = 0;
  uint8_t transparent = 0;
  uint8_t disposal = 0;
  // Set by the frame builder: the frame's first column in the strip, whether
  // its pixels are in the strip, and the mirror style they carry.
  int32_t xOffset = 0;
  bool built = false;
  int32_t mirror = 0;
};

struct GifBlock {
  int32_t length = 0;  // image descriptor to the image data's terminating zero block
  int32_t start = 0;   // 1-based position of the descriptor's 0x2C
};

// Entries red × 65536 + green × 256 + blue; 2 to 256 of them.
struct GifColorTable {
  std::vector<Rgb> entries;
};

// Error 53 of the four readers: the read ran past the end of the bytes.
struct GifEndOfFile {};

// The four ways into the GIF bytes; positions are 1-based.
class GifReader {
 public:
  explicit GifReader(std::span<const uint8_t> bytes) : b_(bytes) {}
  int64_t pos = 1;
  // Throw GifEndOfFile past the end.
  uint8_t ReadGifByte();
  uint16_t ReadGifWord();
  // n bytes into `buf`; fewer left: `buf` n zeros and the position stays.
  void ReadGifBytes(int64_t n, std::vector<uint8_t>& buf);
  // Past data sub-blocks and their terminating zero; never throws.
  void SkipSubBlocks();
  int64_t Size() const { return static_cast<int64_t>(b_.size()); }

 private:
  std::span<const uint8_t> b_;
};

// The picture of one load. Field names follow the control's design.
struct GifPicture {
  std::vector<GifFrame> m_aFrames;  // m_aFrames[0] is frame 1
  std::vector<GifBlock> m_aBlocks;
  std::vector<GifColorTable> m_aColorTables;
  int32_t m_lWidth = 0;
  int32_t m_lHeight = 0;
  int32_t m_lLoops = 0;
  float m_sngScaleX = 0;
  float m_sngScaleY = 0;

  // Frame i's pixels sit in columns xOffset..xOffset + width - 1 of the top
  // `height` rows, written when the frame is built; the strip is not cleared
  // first, and the rows below a frame in its columns are never read.
  IndexSurface strip;
  UnclearedRgbSurface comp;  // the composite, when the frames build on each other
  MaskSurface mask;
  bool hasComp = false;
  bool hasMask = false;
  int32_t compMirror = 0;  // mirror style the composite carries
  // Per row of the mask, where its white pixels (what is behind the control
  // shows) and its black ones (the composite shows) lie: every white pixel
  // of the row within [clearFrom, clearTo), every black one within
  // [shownFrom, shownTo) (empty spans when there are none). Kept for the
  // rows each step touches, so that showing the composite copies the parts
  // of a row that are black throughout, skips those that are white
  // throughout, and looks at the mask only between.
  struct MaskRow {
    int32_t clearFrom = 0, clearTo = 0;
    int32_t shownFrom = 0, shownTo = 0;
  };
  std::vector<MaskRow> maskRows;
  // The composite's area (and the mask's) under a frame of disposal 3, saved
  // before the frame is drawn and put back after it is shown; kept from one
  // paint to the next so that its room is made once, not at every paint.
  BlitRect savedRect;
  std::vector<Rgb> savedComp;
  std::vector<uint8_t> savedMask;

  int32_t FrameCount() const { return static_cast<int32_t>(m_aFrames.size()); }
  const GifFrame& Frame(int32_t frameNo) const { return m_aFrames[frameNo - 1]; }
  void Clear();
};

// Walks the blocks of `bytes` into `p` (frames, blocks, colour tables,
// logical size, loop count). Returns the number of frames (0: not usable).
int32_t ScanGifBlocks(GifPicture& p, std::span<const uint8_t> bytes);

// Decodes one image block (from its 0x2C) into `dst`, a width × height area
// whose rows are `stride` apart; every pixel of the area is written. A
// minimum code size outside 2..8 leaves the area 0; a broken code stream
// ends the frame with what was decoded, the rest 0. Returns the number of
// pixels decoded.
int64_t DecodeGifImage(std::span<const uint8_t> block, uint8_t* dst, int64_t stride, int32_t width, int32_t height);
// The decoder's buffers, kept from one frame to the next of a build.
struct GifScratch {
  std::vector<uint8_t> data;    // the image data's sub-blocks, joined
  std::vector<uint8_t> pixels;  // the frame in file order, with room to spare
};
int64_t DecodeGifImage(std::span<const uint8_t> block, uint8_t* dst, int64_t stride, int32_t width, int32_t height,
                       GifScratch& scratch);

// The first pass of the frame builder: the strip (frames side by side, or
// frame 1 alone for a single frame or with `firstOnly`, as a designer's
// host shows it), the composite and the mask when the frames need them
// (never with `firstOnly`). False, with nothing allocated, when a size is 0
// or a surface would be too large.
bool PrepareStrip(GifPicture& p, bool firstOnly = false);
// Decodes frames first..last (1-based) into the strip.
void BuildFrames(GifPicture& p, std::span<const uint8_t> bytes, int32_t first, int32_t last);
// Scan, strip and every frame at once; the frame count, 0 on failure (then
// `p` is empty).
int32_t LoadGifPicture(GifPicture& p, std::span<const uint8_t> bytes);

// --- Renderer ---
// Paints frame `frameNo` (1-based; 0 paints nothing) onto `hdc` at the
// picture's scale; through the composite when there is one. True when it
// painted.
bool PaintCurrentFrame(GifPicture& p, int32_t frameNo, RgbSurface& hdc);
// Mirrors the built frames (frame 1 only with `firstOnly`), and the composite
// with its mask when `withComposite`, to `newStyle` (bit 0 horizontal, bit 1
// vertical).
void ApplyMirror(GifPicture& p, int32_t newStyle, bool firstOnly, bool withComposite);
// The control size (cx, cy in: its inner size in pixels) and scale factors
// for stretch mode `stretch` 0..4; nothing for a picture without size.
void ComputeStretch(const GifPicture& p, int32_t stretch, int32_t& cx, int32_t& cy, float& scaleX, float& scaleY);
// v rounded to the nearest integer, halves to even.
int32_t RoundHalfEven(double v);

// --- Encoder ---
// Frame `frameNo` as it sits in the strip, as a one-frame GIF89a file with
// its own colour table and transparency; empty for a frame without pixels.
std::vector<uint8_t> EncodeFrameAsGif(const GifPicture& p, int32_t frameNo);

}  // namespace qv
