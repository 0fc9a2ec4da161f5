// Case tables for the decoders of received frames: each row names a field by
// its first and last byte, and the check marks exactly those two bytes, so a
// field read one byte short, one byte long or one byte off gives another
// value.
//
// A number field gets 1 in its first byte and 2 in its last (a single byte
// 0xA5); a text field gets a letter in every byte from its first to its last
// and a 'Z' just outside each end.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "core/frame.h"

namespace qv::test {

// A frame the client builds holds `want` (byte index to value) and 0 in
// every other byte.
inline void ExpectFrameBytes(const Frame& f, const std::map<int, uint8_t>& want, const char* label) {
  for (int i = 0; i < kFrameSize; ++i) {
    auto it = want.find(i);
    EXPECT_EQ(f[i], it == want.end() ? 0 : it->second) << label << " byte " << i;
  }
}

enum class Order { kLittle, kBig };

template <class M>
struct NumberField {
  const char* field;
  int first, last;
  Order order;
  double (*read)(const M&);
};

template <class M>
struct TextField {
  const char* field;
  int first, last;
  std::u16string (*read)(const M&);
};

// The value a number field reads when its first byte is 1 and its last 2.
inline double MarkedValue(int first, int last, Order order) {
  if (first == last) return 0xA5;
  const double high = std::pow(256.0, last - first);
  return order == Order::kLittle ? 1 + 2 * high : high + 2;
}

inline void MarkNumber(Frame& f, int first, int last) {
  if (first == last) {
    f[first] = 0xA5;
    return;
  }
  f[first] = 1;
  f[last] = 2;
}

// Letters 'a' to 'z' over and over from the first byte to the last.
inline std::u16string Letters(int count) {
  std::u16string s;
  for (int i = 0; i < count; ++i) s += static_cast<char16_t>(u'a' + i % 26);
  return s;
}

inline void MarkText(Frame& f, int first, int last) {
  const std::u16string letters = Letters(last - first + 1);
  for (int i = first; i <= last; ++i) f[i] = static_cast<uint8_t>(letters[i - first]);
  if (first > 0) f[first - 1] = 'Z';
  if (last + 1 < kFrameSize) f[last + 1] = 'Z';
}

template <class M, class Decode, size_t N>
void CheckNumberFields(uint8_t msgNo, Decode decode, const NumberField<M> (&rows)[N]) {
  for (const NumberField<M>& row : rows) {
    SCOPED_TRACE(row.field);
    Frame f = NewFrame(msgNo);
    MarkNumber(f, row.first, row.last);
    EXPECT_EQ(row.read(decode(f)), MarkedValue(row.first, row.last, row.order))
        << "bytes " << row.first << "-" << row.last;
  }
}

template <class M, class Decode, size_t N>
void CheckTextFields(uint8_t msgNo, Decode decode, const TextField<M> (&rows)[N]) {
  for (const TextField<M>& row : rows) {
    SCOPED_TRACE(row.field);
    Frame f = NewFrame(msgNo);
    MarkText(f, row.first, row.last);
    EXPECT_EQ(row.read(decode(f)), Letters(row.last - row.first + 1)) << "bytes " << row.first << "-" << row.last;
  }
}

}  // namespace qv::test
