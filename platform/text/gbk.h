// Text at the client's edges.
//
// Inside the client a text is a std::u16string with one element for one
// character (every character of code page 936 lies in the Basic Multilingual
// Plane), so lengths and cuts are plain size() and substr(). Bytes appear only
// at the edges: GBK (code page 936) on the wire and in the INI and history
// files, UTF-8 at the Linux edges (command line, terminal, file names).
#pragma once

#include <string>
#include <string_view>

namespace qv {

// GBK bytes to text, one character at a time:
// - a byte below 0x80 is the character of the same code;
// - a byte of 0x80 or more always starts a two-byte character with the byte
//   after it, whatever that byte is;
// - a pair that GBK has no character for is read as GB18030 (which maps the
//   user-defined areas to private-use characters); a pair that is still not
//   one character of the Basic Multilingual Plane becomes one U+FFFD;
// - a lead byte at the very end of the bytes becomes one U+FFFD.
std::u16string GbkToText(std::string_view bytes);

// Text to GBK bytes: a character below U+0080 is its own byte; any other is
// its GBK code (private-use characters get their user-defined-area code back);
// a character with no GBK code, a lone surrogate and a surrogate pair are
// written as one "?".
std::string TextToGbk(std::u16string_view text);

// The character's single-byte code in code page 936, or -1 when it has
// none: the characters below U+0080 are their own code, the euro sign is
// 0x80; every other character takes two bytes.
inline int SingleByteCode(char16_t ch) {
  if (ch < 0x80) return ch;
  if (ch == u'\u20AC') return 0x80;
  return -1;
}

// UTF-8 to text. A character outside the Basic Multilingual Plane becomes a
// surrogate pair (two elements), so file names survive the round trip; every
// byte that is not part of a well-formed sequence becomes one U+FFFD.
std::u16string Utf8ToText(std::string_view bytes);

// Text to UTF-8; a lone surrogate is written as U+FFFD.
std::string TextToUtf8(std::u16string_view text);

// Text for a line on a terminal: UTF-8 as TextToUtf8 gives it, with every
// control character written as an escape, so that a text from outside (a
// server's notice) never moves the cursor, changes colours or ends the line:
// the C0 controls and DEL as \x1B, the C1 controls (U+0080..U+009F, which
// some terminals obey as well) as \u009B, and the backslash itself as \\.
std::string TextToTerminal(std::u16string_view text);

}  // namespace qv
