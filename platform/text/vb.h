// The conversions and integer operators of the design's language.
//
// - Val(text): the number written at the start of the text, 0 when there is
//   none. Blanks, tabs and line feeds are skipped wherever they stand (so
//   " 1 2" is 12); then an optional sign, digits with an optional decimal
//   point and an optional exponent (E or D); or &H / &O followed by hex or
//   octal digits, whose value is read as a 16-bit signed number when it fits
//   in 16 bits and as a 32-bit signed number when it fits in 32 (so "&HFFFF"
//   is -1). Reading stops at the first character that cannot continue the
//   number. A number too large for a Double, or a hex/octal one beyond 32
//   bits, is the overflow error.
// - CInt / CLng: round to the nearest whole number, halves to the even
//   neighbour; outside -32,768..32,767 (CInt) or the 32-bit range (CLng) is
//   the overflow error 6. From a text, the text goes through CDbl first.
// - CDbl(text): the text, less blanks at either end, must be one number in the
//   forms above (no blanks inside); anything else is the type-mismatch
//   error 13.
// - IntDiv(a, b) is a \ b, truncated toward zero; Mod(a, b) keeps the sign of
//   a. Both raise error 11 when b is 0; IntDiv raises 6 for the one quotient
//   outside the 32-bit range.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

double Val(std::u16string_view text);
// Val inside a trap: the number, or nothing where Val fails (a number too
// large for a Double, a hex or octal one beyond 32 bits). The range a
// caller accepts is its own.
std::optional<double> TryVal(std::u16string_view text);

double CDbl(std::u16string_view text);

int16_t CInt(double value);
int16_t CInt(std::u16string_view text);

int32_t CLng(double value);
int32_t CLng(std::u16string_view text);

int32_t IntDiv(int32_t a, int32_t b);
int32_t Mod(int32_t a, int32_t b);

}  // namespace qv
