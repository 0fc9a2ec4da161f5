#include "core/text_utils.h"

#include "platform/loop/errors.h"
#include "platform/text/gbk.h"

namespace qv {

bool IsSingleByteChar(std::u16string_view text) {
  if (text.empty()) Raise(kErrInvalidCall, "Invalid procedure call or argument");
  return TextToGbk(text.substr(0, 1)).size() == 1;
}

std::u16string PadRight(std::u16string_view text, int16_t n) {
  std::u16string out(text);
  if (out.size() < static_cast<size_t>(n > 0 ? n : 0)) out.append(n - out.size(), u' ');
  return out;
}

std::u16string PadLeft(std::u16string_view text, int16_t n) {
  const size_t want = n > 0 ? static_cast<size_t>(n) : 0;
  if (text.size() >= want) return std::u16string(text);
  return std::u16string(want - text.size(), u' ') + std::u16string(text);
}

}  // namespace qv
