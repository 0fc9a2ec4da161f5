#include "core/frame.h"

#include <gtest/gtest.h>

#include "platform/loop/errors.h"
#include "support/print.h"

namespace qv {
namespace {

TEST(FrameTest, NumbersByWidthSignAndOrder) {
  Frame f{};
  f[8] = 0x80;
  f[9] = 0x01;
  f[10] = 0xFF;
  f[11] = 0xFE;
  EXPECT_EQ(FrameU16BE(f, 8), 0x8001);
  EXPECT_EQ(FrameI16BE(f, 8), -32767);  // a high first byte is a sign, not an overflow
  EXPECT_EQ(FrameU32BE(f, 8), 0x8001FFFEu);
  EXPECT_EQ(FrameI32LE(f, 8), static_cast<int32_t>(0xFEFF0180u));
  // A game serial of 511 travels as FF 01 00 00.
  FramePutU32LE(f, kFrameGameSerial, 511);
  EXPECT_EQ(f[268], 0xFF);
  EXPECT_EQ(f[269], 0x01);
  EXPECT_EQ(FrameU32LE(f, kFrameGameSerial), 511u);
  // A 64-bit amount: byte i counts 256^i, all eight bytes unsigned.
  Frame a{};
  a[100] = 0x10;
  a[101] = 0x27;
  a[107] = 0x01;
  EXPECT_DOUBLE_EQ(FrameAmount64LE(a, 100), 10000.0 + 72057594037927936.0);
  EXPECT_THROW(FrameU32BE(f, 270), RuntimeError);
  EXPECT_THROW(FrameU16BE(f, -1), RuntimeError);
}

TEST(FrameTest, TextFieldsFollowTheLeadByteRule) {
  struct Case {
    std::string bytes;  // from byte 16
    int last;           // the field's last byte
    std::u16string text;
  } cases[] = {
      {std::string("abc\0def", 7), 215, u"abc"},
      {"a\xD6\xD0z", 215, u"a中z"},
      {"ab\xD6\xD0", 18, u"ab中"},  // the pair's second byte lies beyond the field
      {"abc", 17, u"ab"},
      {"", 215, u""},
  };
  for (const auto& k : cases) {
    Frame f{};
    for (size_t i = 0; i < k.bytes.size(); ++i) f[16 + i] = static_cast<uint8_t>(k.bytes[i]);
    EXPECT_EQ(FrameText(f, 16, k.last), k.text);
  }
  Frame end{};
  end[271] = 0xD6;  // a lead byte in the frame's last byte
  EXPECT_EQ(FrameText(end, 271, 271), u"\uFFFD");
}

TEST(FrameTest, SingleBytesAreCheckedAndNamesKeepEveryByte) {
  Frame f{};
  f[271] = 7;
  EXPECT_EQ(FrameU8(f, 271), 7);
  EXPECT_THROW(FrameU8(f, 272), RuntimeError);
  EXPECT_THROW(FrameU8(f, -1), RuntimeError);
  EXPECT_THROW(FrameSingleByteText(f, 260, 272), RuntimeError);

  struct Case {
    const char* label;
    std::string bytes;  // from byte 16
    int last;
    std::u16string name;
  } cases[] = {
      {"a zero byte ends it", std::string("bob\0x", 5), 31, u"bob"},
      {"the field's end ends it", "abcdefghijklmnopq", 31, u"abcdefghijklmnop"},
      {"a high byte is one character", "a\xD6\xD0", 31, u"a\u00D6\u00D0"},
      {"0x80 is the euro sign", "\x80", 31, u"\u20AC"},
      {"empty", "", 31, u""},
  };
  for (const auto& k : cases) {
    Frame n{};
    for (size_t i = 0; i < k.bytes.size(); ++i) n[16 + i] = static_cast<uint8_t>(k.bytes[i]);
    EXPECT_EQ(FrameSingleByteText(n, 16, k.last), k.name) << k.label;
  }
  // Names that differ only in a high byte stay different.
  Frame a{}, b{};
  a[16] = b[16] = 'x';
  a[17] = 0x81;
  b[17] = 0x82;
  EXPECT_NE(FrameSingleByteText(a, 16, 31), FrameSingleByteText(b, 16, 31));
}

}  // namespace
}  // namespace qv
