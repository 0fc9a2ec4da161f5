// Message boxes: the only modal waits of the client.
//
// Every box is recorded. A test's queued answer answers it at once. With a
// screen (ShowOn), the box is a modal window of the desktop (its title, the
// text, its buttons; Enter takes the first button, Esc the cancelling one),
// and the call runs the event loop nested until a button is pressed. With
// neither, the first button of the box (OK, Yes, Abort or Retry) answers.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class Desktop;

// Buttons and icons of a box.
enum MsgBoxStyle : int {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
};

// Answers.
enum MsgBoxResult : int {
  vbOK = 1,
  vbCancel = 2,
  vbAbort = 3,
  vbRetry = 4,
  vbIgnore = 5,
  vbYes = 6,
  vbNo = 7,
};

struct MessageBoxRecord {
  std::u16string text;
  int style = 0;
  std::u16string title;
  int answer = 0;
};

class MessageBoxes {
 public:
  int MsgBox(std::u16string text, int style = vbOKOnly, std::u16string title = {});

  // Every box shown, in order.
  const std::vector<MessageBoxRecord>& Shown() const { return shown_; }
  void ClearShown() { shown_.clear(); }

  // Answers for the next boxes, in order.
  void QueueAnswer(int answer) { answers_.push_back(answer); }

  // Called with each box as it is shown (the program prints it).
  std::function<void(const MessageBoxRecord&)> onShow;

  static int FirstButton(int style);
  // The answers of a box's buttons, left to right.
  static std::vector<int> Buttons(int style);

  // Boxes go on `desktop` as windows from now on; nullptr: answered at once.
  void ShowOn(Desktop* desktop) { desktop_ = desktop; }

 private:
  int AskOnScreen(const MessageBoxRecord& box);

  Desktop* desktop_ = nullptr;
  std::vector<MessageBoxRecord> shown_;
  std::deque<int> answers_;
};

}  // namespace qv
