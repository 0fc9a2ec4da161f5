// Readable test output for the client's texts.
//
// GoogleTest prints a std::u16string as escaped code units, which says little
// about a Chinese text. These printers show texts as UTF-8 in quotes, with
// control characters escaped, so a failing comparison reads as the text does.
//
// GoogleTest already declares a non-template PrintTo for std::u16string, so an
// overload found by argument-dependent lookup would be ambiguous; the printer
// class is specialised instead, which every GoogleTest and GoogleMock message
// (containers and matchers included) goes through.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/text/gbk.h"

namespace qv::test {

inline void PrintTo(std::u16string_view text, std::ostream* os) {
  *os << "u\"";
  for (char c : qv::TextToUtf8(text)) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *os << '\\' << c;
    } else if (b < 0x20 || b == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", b);
      *os << esc;
    } else {
      *os << c;
    }
  }
  *os << '"';
}

}  // namespace qv::test

namespace testing::internal {

template <>
class UniversalPrinter<std::u16string> {
 public:
  static void Print(const std::u16string& text, std::ostream* os) { qv::test::PrintTo(text, os); }
};

template <>
class UniversalPrinter<std::u16string_view> {
 public:
  static void Print(const std::u16string_view& text, std::ostream* os) { qv::test::PrintTo(text, os); }
};

}  // namespace testing::internal
