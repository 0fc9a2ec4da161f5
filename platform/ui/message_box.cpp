#include "platform/ui/message_box.h"

#include <memory>

#include "platform/loop/event_loop.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_window.h"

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

std::vector<int> MessageBoxes::Buttons(int style) {
  switch (style & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
  }
}

namespace {

const char16_t* ButtonText(int answer) {
  switch (answer) {
    case vbCancel: return u"取消";
    case vbAbort: return u"中止";
    case vbRetry: return u"重试";
    case vbIgnore: return u"忽略";
    case vbYes: return u"是";
    case vbNo: return u"否";
    default: return u"确定";
  }
}

// The box on the screen, in pixels: a title strip, the text, a row of
// buttons; framed, since the display's windows have no frame of their own.
class MessageBoxWindow : public Window {
 public:
  static constexpr int kWidth = 360, kHeight = 150, kButtonW = 76, kButtonH = 26;

  MessageBoxWindow(Desktop& d, const MessageBoxRecord& box, int& answer)
      : Window(d, u"MsgBox"), answer_(answer), buttons_(MessageBoxes::Buttons(box.style)) {
    SetScaleMode(vbPixels);
    SetCaption(box.title);
    SetKeyPreview(true);
    SetBackColor(0x6F6F6F);  // the frame's colour, around the face
    float left = (d.ScreenWidthTwips() - kWidth * kTwipsPerPixel) / 2;
    float top = (d.ScreenHeightTwips() - kHeight * kTwipsPerPixel) / 2;
    Move(left, top, kWidth * kTwipsPerPixel, kHeight * kTwipsPerPixel);
    face_.Move(1, 1, kWidth - 2, kHeight - 2);
    face_.SetBackColor(0xF0F0F0);
    title_.Move(1, 1, kWidth - 2, 24);
    title_.SetBackColor(0xA65400);  // BGR: a dark blue strip
    title_.SetForeColor(0xFFFFFF);
    title_.SetCaption(u" " + box.title);
    text_.Move(16, 36, kWidth - 32, kHeight - 36 - kButtonH - 20);
    text_.SetBackStyle(vbTransparent);
    text_.SetWordWrap(true);
    text_.SetCaption(box.text);
    int n = static_cast<int>(buttons_.size());
    int gap = 12, rowLeft = (kWidth - n * kButtonW - (n - 1) * gap) / 2;
    for (int i = 0; i < n; ++i) {
      Label& b = i == 0 ? button_(0) : button_.Load(i);
      b.Move(static_cast<float>(rowLeft + i * (kButtonW + gap)), kHeight - kButtonH - 12, kButtonW, kButtonH);
      b.SetBackColor(0xD8D8D8);
      b.SetForeColor(0x000000);
      b.SetAlignment(vbCenter);
      b.SetCaption(ButtonText(buttons_[static_cast<size_t>(i)]));
      b.SetVisible(true);
    }
    button_.on.Click = [this](int16_t i) { Answer(buttons_[static_cast<size_t>(i)]); };
  }

  void Form_KeyDown(int16_t& keyCode, int16_t) override {
    if (keyCode == 13) {
      keyCode = 0;
      Answer(buttons_.front());
    } else if (keyCode == 27) {
      keyCode = 0;
      // Esc is the box's cancel; a box with OK only takes it as OK.
      for (int b : buttons_)
        if (b == vbCancel || buttons_.size() == 1) Answer(b);
    }
  }
  // Closed from outside: the cancelling button, or the first one.
  void Form_Unload(int16_t&) override {
    if (answer_ != 0) return;
    answer_ = buttons_.front();
    for (int b : buttons_)
      if (b == vbCancel) answer_ = b;
  }

 private:
  void Answer(int a) {
    if (answer_ != 0) return;
    answer_ = a;
    Unload();
  }

  int& answer_;
  std::vector<int> buttons_;
  Label face_{*this, u"face"};
  Label title_{*this, u"title"};
  Label text_{*this, u"text"};
  ControlArray<Label> button_{*this, u"button", {0}};
};

}  // namespace

int MessageBoxes::AskOnScreen(const MessageBoxRecord& box) {
  Desktop& d = *desktop_;
  auto answer = std::make_shared<int>(0);
  Window& w = d.Load(std::make_unique<MessageBoxWindow>(d, box, *answer));
  int32_t hWnd = w.hWnd();
  int32_t modalBefore = d.ModalWindow();
  d.SetModalWindow(hWnd);
  d.SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  // Runs nested until the box is answered or gone.
  d.loop().RunUntil([&] { return *answer != 0 || !d.Find(hWnd); });
  if (Window* still = d.Find(hWnd)) still->Unload();
  d.SetModalWindow(modalBefore);
  return *answer != 0 ? *answer : FirstButton(box.style);
}

int MessageBoxes::MsgBox(std::u16string text, int style, std::u16string title) {
  MessageBoxRecord box{std::move(text), style, std::move(title), FirstButton(style)};
  bool scripted = !answers_.empty();
  if (scripted) {
    box.answer = answers_.front();
    answers_.pop_front();
  }
  if (onShow) onShow(box);
  if (!scripted && desktop_) box.answer = AskOnScreen(box);
  shown_.push_back(std::move(box));
  return shown_.back().answer;
}

}  // namespace qv
