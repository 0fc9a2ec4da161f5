#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/errors.h"
#include "support/print.h"

namespace qv {
namespace {

using namespace std::string_literals;

// Stands in for the list box: keeps the lines in the order they were added.
struct FakeList {
  std::vector<std::u16string> items;
  void AddItem(std::u16string item) { items.push_back(std::move(item)); }
};

TEST(AddWrappedText, WrapsByDisplayColumns) {
  struct Case {
    const char* what;
    std::u16string text;
    int16_t width;
    std::vector<std::u16string> lines;
  };
  const std::vector<Case> cases = {
      {"ten letters", u"abcdefghij", 4, {u"abcde", u" fgh", u" ij"}},
      {"twenty letters: 5, 3, 4, 4, 4", u"abcdefghijklmnopqrst", 4,
       {u"abcde", u" fgh", u" ijkl", u" mnop", u" qrst"}},
      {"double-byte characters count two", u"中文字符a", 4, {u"中文字", u" 符a"}},
      {"mixed widths", u"a中b文c字d", 4, {u"a中b文", u" c字d"}},
      {"never reaches the width", u"ab", 44, {u"ab"}},
      {"reaches the width at the last character", u"abcde", 4, {u"abcde"}},
      {"one character", u"x", 4, {u"x"}},
      {"empty", u"", 4, {}},
      {"NUL after three letters", u"abc\0defghijkl"s, 4, {u"abc"}},
      {"NUL at the start", u"\0abc"s, 4, {}},
      {"the last line stops at the NUL too", u"abcdefghij\0xyz"s, 4, {u"abcde", u" fgh", u" ij"}},
      {"no GBK code: written as ?, one column", u"\u0E01\u0E01\u0E01\u0E01\u0E01\u0E01", 4,
       {u"\u0E01\u0E01\u0E01\u0E01\u0E01", u" \u0E01"}},
      // Widths the client never uses still give lines, not a crash: every
      // character closes a line, and the second line is empty but for its blank.
      {"width 0", u"abc", 0, {u"a", u" ", u" bc"}},
      {"negative width", u"ab", -1, {u"a", u" b"}},
  };
  for (const auto& c : cases) {
    FakeList list;
    AddWrappedText(list, c.text, c.width);
    EXPECT_EQ(list.items, c.lines) << c.what;
  }
}

TEST(AddWrappedText, AppendsToWhatTheListHolds) {
  FakeList list;
  list.AddItem(u"earlier");
  AddWrappedText(list, u"abcdefghij", 4);
  EXPECT_EQ(list.items, (std::vector<std::u16string>{u"earlier", u"abcde", u" fgh", u" ij"}));
}

TEST(IsSingleByteChar, TellsByTheCodeOfTheFirstCharacter) {
  struct Case {
    std::u16string text;
    bool expected;
  };
  const std::vector<Case> cases = {
      {u"a", true},        {u"7", true},         {u" ", true},       {u"\0"s, true},
      {u"a中", true},      {u"中", false},       {u"中a", false},    {u"Ａ", false},  // full-width
      {u"é", false},       {u"\uE000", false},   {u"€", true},       {u"\u0E01", true},  // "?"
      {u"\uFFFD", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSingleByteChar(c.text), c.expected) << testing::PrintToString(c.text);
}

TEST(IsSingleByteChar, EmptyTextIsAnInvalidCall) {
  try {
    IsSingleByteChar(u"");
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, kErrInvalidCall);
  }
}

TEST(PadLeft, RightAlignsInAField) {
  struct Case {
    std::u16string text;
    int16_t n;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {u"7", 3, u"  7"},   {u"12345", 3, u"12345"}, {u"abc", 3, u"abc"}, {u"", 2, u"  "},
      {u"中", 3, u"  中"}, {u"-12", 10, u"       -12"}, {u"x", 0, u"x"},  {u"x", -5, u"x"},
  };
  for (const auto& c : cases) EXPECT_EQ(PadLeft(c.text, c.n), c.expected) << testing::PrintToString(c.text) << ' ' << c.n;
}

}  // namespace
}  // namespace qv
