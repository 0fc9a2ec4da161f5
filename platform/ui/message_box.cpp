#include "platform/ui/message_box.h"

namespace qv {

int MessageBoxes::FirstButton(int style) {
  switch (style & 7) {
    case vbAbortRetryIgnore: return vbAbort;
    case vbYesNoCancel:
    case vbYesNo: return vbYes;
    case vbRetryCancel: return vbRetry;
    default: return vbOK;
  }
}

int MessageBoxes::MsgBox(std::u16string text, int style, std::u16string title) {
  int answer = FirstButton(style);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  shown_.push_back(MessageBoxRecord{std::move(text), style, std::move(title), answer});
  if (onShow) onShow(shown_.back());
  return answer;
}

}  // namespace qv
