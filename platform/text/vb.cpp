#include "platform/text/vb.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

#include "platform/loop/errors.h"

namespace qv {

namespace {

[[noreturn]] void Overflow() { Raise(kErrOverflow, "Overflow"); }
[[noreturn]] void TypeMismatch() { Raise(kErrTypeMismatch, "Type mismatch"); }

// The text as ASCII bytes; any other character becomes a byte that no number
// can hold, so reading stops there.
std::string Ascii(std::u16string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char16_t c : text) s.push_back(c < 0x80 ? static_cast<char>(c) : '\x01');
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal digits to a double, independent of the process's locale.
double ToDouble(const std::string& number) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const double v = strtod_l(number.c_str(), nullptr, cLocale);
  if (std::isinf(v)) Overflow();
  return v;
}

// The number at the start of s; `end` tells how far it reaches (0: none).
double ReadNumber(const std::string& s, size_t& end) {
  size_t i = 0;
  end = 0;
  if (i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' || s[i + 1] == 'o')) {
    const int base = (s[i + 1] == 'H' || s[i + 1] == 'h') ? 16 : 8;
    i += 2;
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < s.size(); ++i) {
      const int d = HexDigit(s[i]);
      if (d < 0 || d >= base) break;
      value = value * base + static_cast<unsigned>(d);
      if (value > 0xFFFFFFFFu) Overflow();
      ++digits;
    }
    if (digits == 0) return 0;
    end = i;
    if (value <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(value));
    return static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number.push_back(s[i++]);
  size_t digits = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i, ++digits) number.push_back(s[i]);
  if (i < s.size() && s[i] == '.') {
    number.push_back(s[i++]);
    for (; i < s.size() && IsDigit(s[i]); ++i, ++digits) number.push_back(s[i]);
  }
  if (digits == 0) return 0;
  end = i;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
    size_t expDigits = 0;
    for (; j < s.size() && IsDigit(s[j]); ++j, ++expDigits) exponent.push_back(s[j]);
    if (expDigits > 0) {
      number += exponent;
      end = j;
    }
  }
  return ToDouble(number);
}

bool IsSpaceOrNewline(char c) { return c == ' ' || c == '\t' || c == '\n'; }

double RoundHalfEven(double v) {
  const double low = std::floor(v);
  const double diff = v - low;
  if (diff > 0.5) return low + 1;
  if (diff < 0.5) return low;
  return std::fmod(low, 2.0) == 0 ? low : low + 1;
}

}  // namespace

double Val(std::u16string_view text) {
  std::string s;
  for (char c : Ascii(text))
    if (!IsSpaceOrNewline(c)) s.push_back(c);
  size_t end = 0;
  return ReadNumber(s, end);
}

std::optional<double> TryVal(std::u16string_view text) {
  try {
    return Val(text);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

double CDbl(std::u16string_view text) {
  const std::string s = Ascii(text);
  size_t first = 0;
  size_t last = s.size();
  while (first < last && IsSpaceOrNewline(s[first])) ++first;
  while (last > first && IsSpaceOrNewline(s[last - 1])) --last;
  const std::string core = s.substr(first, last - first);
  size_t end = 0;
  const double v = ReadNumber(core, end);
  if (end == 0 || end != core.size()) TypeMismatch();
  return v;
}

int16_t CInt(double value) {
  if (std::isnan(value)) Overflow();
  const double r = RoundHalfEven(value);
  if (r < -32768.0 || r > 32767.0) Overflow();
  return static_cast<int16_t>(r);
}

int16_t CInt(std::u16string_view text) { return CInt(CDbl(text)); }

int32_t CLng(double value) {
  if (std::isnan(value)) Overflow();
  const double r = RoundHalfEven(value);
  if (r < -2147483648.0 || r > 2147483647.0) Overflow();
  return static_cast<int32_t>(r);
}

int32_t CLng(std::u16string_view text) { return CLng(CDbl(text)); }

int32_t IntDiv(int32_t a, int32_t b) {
  if (b == 0) Raise(kErrDivisionByZero, "Division by zero");
  if (a == std::numeric_limits<int32_t>::min() && b == -1) Overflow();
  return a / b;
}

int32_t Mod(int32_t a, int32_t b) {
  if (b == 0) Raise(kErrDivisionByZero, "Division by zero");
  if (b == -1) return 0;
  return a % b;
}

}  // namespace qv
