// Small text helpers shared by the chat history, the plug-in's messages and
// the score panels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// True when the first character of the text has a one-byte code in the
// client's code page (936): ASCII, and also every character without a code,
// which is written as "?". An empty text has no first character: it raises
// the invalid-call error 5, as asking for the code of an empty text always
// did.
bool IsSingleByteChar(std::u16string_view text);

// Blanks in front of the text until it is n characters long; a text of n
// characters or more comes back unchanged.
std::u16string PadLeft(std::u16string_view text, int16_t n);

// Blanks after the text until it is n characters long; a text of n
// characters or more comes back unchanged.
std::u16string PadRight(std::u16string_view text, int16_t n);

// Adds the text to the list (anything with AddItem(std::u16string)) in lines
// of about `width` display columns, a double-byte character counting two and
// a single-byte one one:
// - the first line runs up to and including the character at which the
//   count reached the width;
// - every later line starts with one blank; since the character that closed
//   the first line is counted again for the second, the second line holds one
//   character less than the lines after it;
// - a text that never reaches the width is one line without a blank.
// Only the characters before a NUL character count, the last line included;
// an empty text (or one that starts with NUL) adds nothing.
template <class List>
void AddWrappedText(List& list, std::u16string_view text, int16_t width) {
  text = text.substr(0, text.find(u'\0'));
  const size_t n = text.size();
  if (n == 0) return;
  int w = 0;     // columns counted since the last line was emitted
  size_t c = 1;  // 1-based start of the current line; 1 until a line is out
  for (size_t i = 1; i <= n; ++i) {
    if (i == n || w >= width) {
      if (c == 1) {
        list.AddItem(std::u16string(text.substr(0, i)));
        c = i + 1;
      } else if (i < n) {
        list.AddItem(u" " + std::u16string(text.substr(c - 1, i - c)));
        c = i;
      } else {
        list.AddItem(u" " + std::u16string(text.substr(c - 1)));
      }
      w = 0;
    }
    w += IsSingleByteChar(text.substr(i - 1)) ? 1 : 2;
  }
}

}  // namespace qv
