#include "platform/text/vb.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/loop/errors.h"
#include "support/print.h"

namespace qv {
namespace {

struct Case {
  const char* what;
  std::function<double()> run;
  double expected;  // when no error is expected
  int error = 0;    // the run-time error number expected, or 0
};

TEST(Conversions, FollowTheLanguageRules) {
  const std::vector<Case> cases = {
      // Val: the number at the start, 0 when none.
      {"Val plain", [] { return Val(u"42"); }, 42},
      {"Val leading blanks, tab and line feed", [] { return Val(u" \t\n 7"); }, 7},
      {"Val blanks inside the digits", [] { return Val(u"1 615 198th St"); }, 1615198},
      {"Val stops at the first non-digit", [] { return Val(u"12abc"); }, 12},
      {"Val no number", [] { return Val(u"abc"); }, 0},
      {"Val empty", [] { return Val(u""); }, 0},
      {"Val negative decimal", [] { return Val(u"-3.25x"); }, -3.25},
      {"Val sign and blanks", [] { return Val(u"- 3"); }, -3},
      {"Val leading point", [] { return Val(u".5"); }, 0.5},
      {"Val second point ends it", [] { return Val(u"1.2.3"); }, 1.2},
      {"Val lone sign", [] { return Val(u"-"); }, 0},
      {"Val exponent", [] { return Val(u"1.5e3"); }, 1500},
      {"Val D exponent, negative", [] { return Val(u"25D-1"); }, 2.5},
      {"Val exponent without digits is left out", [] { return Val(u"7e+"); }, 7},
      {"Val hex", [] { return Val(u"&HFF"); }, 255},
      {"Val hex of 16 bits is an Integer", [] { return Val(u"&HFFFF"); }, -1},
      {"Val hex of 32 bits is a Long", [] { return Val(u"&H10000"); }, 65536},
      {"Val hex all ones of 32 bits", [] { return Val(u"&hffffffff"); }, -1},
      {"Val octal", [] { return Val(u"&O17 "); }, 15},
      {"Val octal stops at 8", [] { return Val(u"&O178"); }, 15},
      {"Val & without digits", [] { return Val(u"&Hx"); }, 0},
      {"Val Chinese text after digits", [] { return Val(u"12分"); }, 12},
      {"Val full-width digits are no number", [] { return Val(u"１２"); }, 0},
      {"Val hex beyond 32 bits", [] { return Val(u"&H100000000"); }, 0, kErrOverflow},
      {"Val too large for a Double", [] { return Val(u"1e400"); }, 0, kErrOverflow},
      {"Val tiny goes to 0", [] { return Val(u"1e-400"); }, 0},
      // TryVal: Val's number, or nothing (-1 here) where Val fails.
      {"TryVal a number", [] { return TryVal(u"12abc").value_or(-1); }, 12},
      {"TryVal no number is 0", [] { return TryVal(u"abc").value_or(-1); }, 0},
      {"TryVal too large for a Double", [] { return TryVal(u"1e400").value_or(-1); }, -1},
      {"TryVal hex beyond 32 bits", [] { return TryVal(u"&H100000000").value_or(-1); }, -1},
      // CInt: halves to the even neighbour, 16-bit range.
      {"CInt 2.5", [] { return CInt(2.5); }, 2},
      {"CInt 3.5", [] { return CInt(3.5); }, 4},
      {"CInt -2.5", [] { return CInt(-2.5); }, -2},
      {"CInt -3.5", [] { return CInt(-3.5); }, -4},
      {"CInt 2.51", [] { return CInt(2.51); }, 3},
      {"CInt scaled coordinate 0.78125 * 100", [] { return CInt(0.78125 * 100); }, 78},
      {"CInt 32767.49", [] { return CInt(32767.49); }, 32767},
      {"CInt 32767.5 rounds out of range", [] { return CInt(32767.5); }, 0, kErrOverflow},
      {"CInt -32768.5 rounds to even, in range", [] { return CInt(-32768.5); }, -32768},
      {"CInt -32768.51", [] { return CInt(-32768.51); }, 0, kErrOverflow},
      {"CInt text", [] { return CInt(u" 12.5 "); }, 12},
      {"CInt hex text", [] { return CInt(u"&H7FFF"); }, 32767},
      {"CInt text not a number", [] { return CInt(u"12a"); }, 0, kErrTypeMismatch},
      {"CInt empty text", [] { return CInt(u""); }, 0, kErrTypeMismatch},
      {"CInt text out of range", [] { return CInt(u"40000"); }, 0, kErrOverflow},
      // CLng: 32-bit range.
      {"CLng 40000.5", [] { return CLng(40000.5); }, 40000},
      {"CLng largest", [] { return CLng(2147483647.4); }, 2147483647},
      {"CLng past the largest", [] { return CLng(2147483647.5); }, 0, kErrOverflow},
      {"CLng smallest", [] { return CLng(-2147483648.0); }, -2147483648.0},
      {"CLng text with exponent", [] { return CLng(u"1E5"); }, 100000},
      {"CLng text with blanks inside", [] { return CLng(u"1 2"); }, 0, kErrTypeMismatch},
      // CDbl: the whole text must be a number.
      {"CDbl decimal", [] { return CDbl(u"-0.125"); }, -0.125},
      {"CDbl blanks around", [] { return CDbl(u"\t3 "); }, 3},
      {"CDbl trailing letters", [] { return CDbl(u"3x"); }, 0, kErrTypeMismatch},
      {"CDbl only blanks", [] { return CDbl(u"  "); }, 0, kErrTypeMismatch},
      {"CDbl dangling exponent", [] { return CDbl(u"1e"); }, 0, kErrTypeMismatch},
      {"CDbl Chinese", [] { return CDbl(u"三"); }, 0, kErrTypeMismatch},
      // \ truncates toward zero; Mod keeps the sign of a.
      {"7 \\ 2", [] { return IntDiv(7, 2); }, 3},
      {"-7 \\ 2", [] { return IntDiv(-7, 2); }, -3},
      {"7 \\ -2", [] { return IntDiv(7, -2); }, -3},
      {"1 \\ 0", [] { return IntDiv(1, 0); }, 0, kErrDivisionByZero},
      {"smallest Long \\ -1", [] { return IntDiv(-2147483647 - 1, -1); }, 0, kErrOverflow},
      {"7 Mod 3", [] { return Mod(7, 3); }, 1},
      {"-7 Mod 3", [] { return Mod(-7, 3); }, -1},
      {"7 Mod -3", [] { return Mod(7, -3); }, 1},
      {"-6 Mod 3", [] { return Mod(-6, 3); }, 0},
      {"smallest Long Mod -1", [] { return Mod(-2147483647 - 1, -1); }, 0},
      {"5 Mod 0", [] { return Mod(5, 0); }, 0, kErrDivisionByZero},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.error != 0) {
      try {
        const double v = c.run();
        ADD_FAILURE() << "no error, got " << v;
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, c.error);
      }
    } else {
      EXPECT_EQ(c.run(), c.expected);
    }
  }
}

}  // namespace
}  // namespace qv
