#include "platform/text/gbk.h"

#include <iconv.h>

#include <cstdint>
#include <cstdio>

namespace qv {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// One iconv descriptor, used for one character at a time.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of `in`; returns the number of bytes written to `out`, or -1
  // when the converter refuses the input or leaves part of it unconverted.
  int Convert(const char* in, size_t inLen, char* out, size_t outCap) {
    if (!Ok()) return -1;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // fresh state after an earlier refusal
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inLen;
    char* outPtr = out;
    size_t outLeft = outCap;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return -1;
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return -1;
    return static_cast<int>(outCap - outLeft);
  }

 private:
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

// The converters of one thread, opened on its first non-ASCII character.
struct Converters {
  Converter gbkIn{"UTF-16LE", "GBK"};
  Converter gb18030In{"UTF-16LE", "GB18030"};
  Converter gbkOut{"GBK", "UTF-16LE"};
  Converter gb18030Out{"GB18030", "UTF-16LE"};
};

Converters& ThreadConverters() {
  thread_local Converters converters;
  return converters;
}

// One character of the Basic Multilingual Plane from a two-byte code, or
// U+FFFD.
char16_t DecodePair(Converters& cv, const char pair[2]) {
  char out[8];
  for (Converter* c : {&cv.gbkIn, &cv.gb18030In}) {
    if (c->Convert(pair, 2, out, sizeof out) != 2) continue;  // refused, or not one BMP character
    const uint32_t ch = static_cast<uint8_t>(out[0]) | (static_cast<uint8_t>(out[1]) << 8);
    if (!IsSurrogate(ch)) return static_cast<char16_t>(ch);
  }
  return kReplacement;
}

// Appends the GBK code of one non-ASCII, non-surrogate character, or "?".
void EncodeChar(Converters& cv, char16_t ch, std::string& out) {
  const char in[2] = {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
  char code[8];
  const int n = cv.gbkOut.Convert(in, 2, code, sizeof code);
  if (n == 1 || n == 2) {
    out.append(code, static_cast<size_t>(n));
    return;
  }
  // The user-defined areas: GB18030 gives their two-byte codes back.
  if (cv.gb18030Out.Convert(in, 2, code, sizeof code) == 2 && static_cast<uint8_t>(code[0]) >= 0x81) {
    out.append(code, 2);
    return;
  }
  out.push_back('?');
}

void AppendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::u16string GbkToText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) {
      text.push_back(static_cast<char16_t>(b));
      ++i;
    } else if (i + 1 == bytes.size()) {
      text.push_back(kReplacement);
      ++i;
    } else {
      text.push_back(DecodePair(ThreadConverters(), bytes.data() + i));
      i += 2;
    }
  }
  return text;
}

std::string TextToGbk(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (ch < 0x80) {
      bytes.push_back(static_cast<char>(ch));
    } else if (IsSurrogate(ch)) {
      // A pair is one character outside the plane: one "?" for both halves.
      if (ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      bytes.push_back('?');
    } else {
      EncodeChar(ThreadConverters(), ch, bytes);
    }
  }
  return bytes;
}

std::u16string Utf8ToText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    size_t len = 0;
    uint32_t c = 0;
    uint32_t min = 0;
    if (b < 0x80) {
      len = 1, c = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = 2, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, c = b & 0x07, min = 0x10000;
    }
    bool ok = len != 0 && i + len <= bytes.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto cont = static_cast<uint8_t>(bytes[i + k]);
      ok = (cont & 0xC0) == 0x80;
      c = (c << 6) | (cont & 0x3F);
    }
    ok = ok && c >= min && c <= 0x10FFFF && !IsSurrogate(c);
    if (!ok) {
      text.push_back(kReplacement);
      ++i;
      continue;
    }
    if (c < 0x10000) {
      text.push_back(static_cast<char16_t>(c));
    } else {
      c -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
    i += len;
  }
  return text;
}

std::string TextToUtf8(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsSurrogate(c)) {
      c = kReplacement;
    }
    AppendUtf8(c, bytes);
  }
  return bytes;
}

std::string TextToTerminal(std::u16string_view text) {
  std::u16string kept;
  std::string out;
  auto flush = [&] {
    out += TextToUtf8(kept);
    kept.clear();
  };
  for (char16_t ch : text) {
    char esc[8];
    if (ch < 0x20 || ch == 0x7F) {
      std::snprintf(esc, sizeof esc, "\\x%02X", static_cast<unsigned>(ch));
    } else if (ch >= 0x80 && ch <= 0x9F) {
      std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(ch));
    } else if (ch == u'\\') {
      std::snprintf(esc, sizeof esc, "\\\\");
    } else {
      kept += ch;
      continue;
    }
    flush();
    out += esc;
  }
  flush();
  return out;
}

}  // namespace qv
