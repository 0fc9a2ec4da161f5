#include "platform/media/bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv {
namespace {

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A BMP file written by hand: `rows` top row first, `bits` 24 or 32, stored
// bottom-up or top-down.
std::vector<uint8_t> HandBmp(int32_t width, const std::vector<std::vector<Colour>>& rows, int bits, bool topDown) {
  const auto height = static_cast<int32_t>(rows.size());
  const size_t row = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  std::vector<uint8_t> b(54 + row * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, static_cast<uint32_t>(b.size()));
  PutU32(b, 10, 54);
  PutU32(b, 14, 40);
  PutU32(b, 18, static_cast<uint32_t>(width));
  PutU32(b, 22, static_cast<uint32_t>(topDown ? -height : height));
  PutU16(b, 26, 1);
  PutU16(b, 28, static_cast<uint16_t>(bits));
  for (int32_t y = 0; y < height; ++y) {
    const int32_t fileRow = topDown ? y : height - 1 - y;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = b.data() + 54 + row * fileRow + (bits / 8) * x;
      Colour c = rows[y][x];
      p[0] = static_cast<uint8_t>(c >> 16);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
      if (bits == 32) p[3] = 0xAA;  // the fourth byte is not a colour
    }
  }
  return b;
}

const std::vector<std::vector<Colour>> kPicture = {
    {0x0000FF, 0x00FF00, 0xFF0000},
    {0x123456, 0xABCDEF, 0x000000},
};

TEST(Bmp, TheEncoderWritesAWholeBottomUpFileThatDecodesBack) {
  std::vector<Colour> pixels;
  for (const auto& r : kPicture) pixels.insert(pixels.end(), r.begin(), r.end());
  std::vector<uint8_t> file = EncodeBmp24(3, 2, pixels);
  // Rows of 9 bytes padded to 12.
  ASSERT_EQ(file.size(), 54u + 2 * 12);
  // Headers up to the compression field, and the rows, as written by hand
  // (bottom-up, 24 bits); the image size and resolution fields are filled.
  const std::vector<uint8_t> hand = HandBmp(3, kPicture, 24, false);
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 34), std::vector<uint8_t>(hand.begin(), hand.begin() + 34));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()), std::vector<uint8_t>(hand.begin() + 54, hand.end()));
  EXPECT_EQ(file[34], 24) << "the image size";
  auto picture = DecodeBmp(file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 3);
  EXPECT_EQ(picture->height, 2);
  EXPECT_EQ(*picture->pixels, pixels);
}

TEST(Bmp, RowsLikeTheOneAboveAreWrittenAsEveryOtherRow) {
  // Runs of equal rows at the top, in the middle and at the bottom, between
  // rows that differ from their neighbours by one pixel at either end.
  const std::vector<Colour> a = {0x0000FF, 0x00FF00, 0xFF0000}, b = {0x0000FF, 0x00FF00, 0xFF0001},
                            c = {0x0000FE, 0x00FF00, 0xFF0000};
  const std::vector<std::vector<Colour>> rows = {a, a, a, b, c, c, a, b, b};
  std::vector<Colour> pixels;
  for (const auto& r : rows) pixels.insert(pixels.end(), r.begin(), r.end());
  const std::vector<uint8_t> file = EncodeBmp24(3, static_cast<int32_t>(rows.size()), pixels);
  const std::vector<uint8_t> hand = HandBmp(3, rows, 24, false);
  ASSERT_EQ(file.size(), hand.size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()), std::vector<uint8_t>(hand.begin() + 54, hand.end()));
  auto picture = DecodeBmp(file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(*picture->pixels, pixels);
}

TEST(Bmp, AFileWrittenIntoAUsedBufferIsTheFileWrittenAfresh) {
  // Rows padded (3 pixels, 9 bytes to 12), over buffers left by other files:
  // a larger one, a smaller one and one of the same size, all of bytes that
  // are no part of any file.
  std::vector<Colour> pixels;
  for (const auto& r : kPicture) pixels.insert(pixels.end(), r.begin(), r.end());
  const std::vector<uint8_t> fresh = EncodeBmp24(3, 2, pixels);
  for (size_t left : {size_t{500}, size_t{10}, fresh.size()}) {
    std::vector<uint8_t> out(left, 0xEE);
    EncodeBmp24Into(out, 3, 2, pixels);
    EXPECT_EQ(out, fresh) << "over a buffer of " << left << " bytes";
  }
  std::vector<uint8_t> out(100, 0xEE);
  EncodeBmp24Into(out, 3, 3, pixels);
  EXPECT_TRUE(out.empty()) << "too few pixels: no file";
}

TEST(Bmp, TheDecoderTakesOnlyWhatFitsAndRefusesTheRest) {
  auto good = HandBmp(3, kPicture, 24, false);
  auto truncated = good;
  truncated.pop_back();
  auto huge = HandBmp(3, kPicture, 24, false);
  PutU32(huge, 18, 1025);
  auto tall = HandBmp(3, kPicture, 24, false);
  PutU32(tall, 22, static_cast<uint32_t>(-1025));
  auto minHeight = HandBmp(3, kPicture, 24, false);
  PutU32(minHeight, 22, 0x80000000u);
  auto compressed = HandBmp(3, kPicture, 24, false);
  PutU32(compressed, 30, 1);
  auto paletted = HandBmp(3, kPicture, 24, false);
  PutU16(paletted, 28, 8);
  auto offsetPast = HandBmp(3, kPicture, 24, false);
  PutU32(offsetPast, 10, 0xFFFFFFF0u);
  auto offsetInHeader = HandBmp(3, kPicture, 24, false);
  PutU32(offsetInHeader, 10, 20);
  auto infoHuge = HandBmp(3, kPicture, 24, false);
  PutU32(infoHuge, 14, 0xFFFFFFFFu);
  auto zeroWidth = HandBmp(3, kPicture, 24, false);
  PutU32(zeroWidth, 18, 0);
  auto notBm = HandBmp(3, kPicture, 24, false);
  notBm[0] = 'X';

  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    bool decodes;
  } cases[] = {
      {"24 bits, bottom-up", good, true},
      {"24 bits, top-down", HandBmp(3, kPicture, 24, true), true},
      {"32 bits, bottom-up", HandBmp(3, kPicture, 32, false), true},
      {"32 bits, top-down", HandBmp(3, kPicture, 32, true), true},
      {"one byte short of the last row", truncated, false},
      {"only the headers", std::vector<uint8_t>(good.begin(), good.begin() + 54), false},
      {"empty", {}, false},
      {"wider than 1,024", huge, false},
      {"taller than 1,024 (top-down)", tall, false},
      {"the most negative height", minHeight, false},
      {"compressed", compressed, false},
      {"8 bits with a palette", paletted, false},
      {"pixels offset past the end", offsetPast, false},
      {"pixels offset inside the headers", offsetInHeader, false},
      {"an info header larger than the file", infoHuge, false},
      {"no columns", zeroWidth, false},
      {"not a BMP", notBm, false},
  };
  for (const Case& k : cases) {
    auto picture = DecodeBmp(k.bytes);
    ASSERT_EQ(picture.has_value(), k.decodes) << k.label;
    if (!picture) continue;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(picture->Pixel(x, y), kPicture[y][x]) << k.label << " " << x << "," << y;
  }
}

}  // namespace
}  // namespace qv
