#include "platform/text/gbk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/print.h"

namespace qv {
namespace {

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::u16string text;
};

TEST(GbkToText, ReadsEveryHighByteAsTheLeadOfAPair) {
  using namespace std::string_literals;
  const std::vector<DecodeCase> cases = {
      {"ascii", "Player 1", u"Player 1"},
      {"empty", "", u""},
      {"two characters", "\xD6\xD0\xCE\xC4", u"中文"},
      {"mixed", "a\xD6\xD0 b\xB9\xFA", u"a中 b国"},
      {"NUL stays a character", "a\0b"s, u"a\0b"s},
      {"ideographic space", "\xA1\xA1", u"\u3000"},
      {"0x80 takes the next byte along", "\x80\x41z", u"\uFFFDz"},
      {"user-defined area 1 (via GB18030)", "\xAA\xA1", u"\uE000"},
      {"user-defined area 3 (via GB18030)", "\xA1\x40", u"\uE4C6"},
      {"0xFF lead refused by both", "\xFF\xA1x", u"\uFFFDx"},
      {"a NUL trail byte is eaten by its lead", "\xD6\0z"s, u"\uFFFDz"},
      {"start of a four-byte code", "\x81\x30\x81\x30", u"\uFFFD\uFFFD"},
      {"pair outside the plane in GB18030", "\xFE\x51", u"\uFFFD"},
      {"lead byte at the end", "ab\xD6", u"ab\uFFFD"},
      {"lone 0x80 at the end", "\x80", u"\uFFFD"},
      {"ascii trail byte", "\x81\x40", u"丂"},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkToText(c.bytes), c.text) << c.what;
}

TEST(TextToGbk, WritesQuestionMarkForCharactersWithoutACode) {
  using namespace std::string_literals;
  const std::vector<DecodeCase> cases = {
      {"ascii with NUL", "a\0b"s, u"a\0b"s},
      {"chinese", "\xD6\xD0\xCE\xC4", u"中文"},
      {"latin with a GBK code", "\xA8\xA6", u"é"},
      {"euro sign is one byte", "\x80", u"€"},
      {"private use back to user-defined area", "\xAA\xA1\xA1\x40", u"\uE000\uE4C6"},
      {"thai has no code", "x?y", u"x\u0E01y"},
      {"hangul has no code", "?", u"한"},
      {"replacement character", "?", u"\uFFFD"},
      {"lone high surrogate", "?a", u"\xD800" u"a"},
      {"lone low surrogate", "?", u"\xDC00"},
      {"surrogate pair is one character", "?!", u"\U0001F600!"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToGbk(c.text), c.bytes) << c.what;
}

// Every two-byte code that reads as a character writes back as the same two
// bytes, so texts read from a file or frame survive being written again. The
// one exception is A2E3, which reads as the euro sign; that is written as its
// one-byte code 0x80.
TEST(Gbk, EveryDecodedPairEncodesBack) {
  int decoded = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string text = GbkToText(pair);
      ASSERT_EQ(text.size(), 1u);
      if (text[0] == u'\uFFFD') continue;
      ++decoded;
      if (text == u"€") {
        EXPECT_EQ(pair, "\xA2\xE3");
        continue;
      }
      EXPECT_EQ(TextToGbk(text), pair) << std::hex << lead << ' ' << trail;
    }
  }
  // The full GBK table plus the user-defined areas.
  EXPECT_GT(decoded, 23000);
}

struct Utf8Case {
  const char* what;
  std::string utf8;
  std::u16string text;
};

TEST(Utf8ToText, ReplacesEveryMalformedByte) {
  const std::vector<Utf8Case> cases = {
      {"ascii", "abc", u"abc"},
      {"two and three bytes", "\xC3\xA9\xE4\xB8\xAD", u"é中"},
      {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"stray continuation", "a\x80" "b", u"a\uFFFDb"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"truncated at the end", "\xE4\xB8", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"latin-1 byte", "caf\xE9", u"caf\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToText(c.utf8), c.text) << c.what;
}

TEST(TextToUtf8, RoundTripsAndReplacesLoneSurrogates) {
  const std::u16string name = u"录像/游戏 é \U0001F600.ini";
  EXPECT_EQ(Utf8ToText(TextToUtf8(name)), name);
  EXPECT_EQ(TextToUtf8(u"a\xD800" u"b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(TextToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
}

TEST(TextToTerminal, WritesEveryControlCharacterAsAnEscape) {
  const struct {
    const char* what;
    std::u16string text;
    std::string line;
  } cases[] = {
      {"plain text stays", u"牌桌已关闭 ok", "牌桌已关闭 ok"},
      {"a colour sequence", u"a\x1B[31mred", "a\\x1B[31mred"},
      {"line end, tab, bell, back space", u"1\n2\r3\t4\a5\b", "1\\x0A2\\x0D3\\x094\\x075\\x08"},
      {"NUL and DEL", std::u16string(u"x\0y\x7F", 4), "x\\x00y\\x7F"},
      {"a C1 control sequence introducer", u"\x9B" u"2J", "\\u009B2J"},
      {"a backslash, so an escape cannot be faked", u"\\x1B", "\\\\x1B"},
      {"a character beyond the plane and U+00A0", u"\U0001F600\u00A0", "\xF0\x9F\x98\x80\xC2\xA0"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToTerminal(c.text), c.line) << c.what;
}

TEST(TextPrinter, ShowsTextAsUtf8WithControlsEscaped) {
  EXPECT_EQ(testing::PrintToString(std::u16string(u"中文 \"a\"\n")), "u\"中文 \\\"a\\\"\\x0A\"");
  EXPECT_EQ(testing::PrintToString(std::u16string_view(u"x")), "u\"x\"");
}

}  // namespace
}  // namespace qv
