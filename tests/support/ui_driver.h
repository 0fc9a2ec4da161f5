// Drives windows and controls as a person would: mouse and keyboard input goes
// through the event loop, as the display delivers it, so a run-time error in
// a handler takes the path it takes in the program. Input to a hidden or
// disabled window or control is dropped; each action says whether it was
// delivered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/loop/event_loop.h"
#include "platform/text/gbk.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_dump.h"
#include "platform/ui/ui_window.h"

namespace qv::test {

class UiDriver {
 public:
  explicit UiDriver(Desktop& desktop) : d_(desktop) {}

  Desktop& desktop() const { return d_; }

  // Press and release a button over the middle of a control; the left button
  // also clicks.
  bool Click(Control& c, int16_t button = vbLeftButton, int16_t shift = 0) {
    return ClickControlAt(c, c.WidthPx() * kTwipsPerPixel / 2, c.HeightPx() * kTwipsPerPixel / 2, button, shift);
  }
  // The same at (x, y), twips from the control's top left corner.
  bool ClickControlAt(Control& c, float x, float y, int16_t button = vbLeftButton, int16_t shift = 0) {
    return Deliver([&] {
      if (!d_.MouseDown(c, button, shift, x, y)) return false;
      d_.MouseUp(c, button, shift, x, y);
      if (button == vbLeftButton) d_.Click(c);
      return true;
    });
  }
  // A click at (x, y), twips from the window's top left corner, on whatever
  // is topmost there.
  bool ClickAt(Window& w, float x, float y, int16_t button = vbLeftButton, int16_t shift = 0) {
    if (Control* c = d_.HitTest(w, x, y))
      return ClickControlAt(*c, x - c->AbsLeftPx() * kTwipsPerPixel, y - c->AbsTopPx() * kTwipsPerPixel, button,
                            shift);
    return Deliver([&] {
      if (!d_.FormMouseDown(w, button, shift, x, y)) return false;
      d_.FormMouseUp(w, button, shift, x, y);
      if (button == vbLeftButton) d_.FormClick(w);
      return true;
    });
  }
  bool DblClick(Control& c) {
    float x = c.WidthPx() * kTwipsPerPixel / 2, y = c.HeightPx() * kTwipsPerPixel / 2;
    return Deliver([&] {
      if (!d_.MouseDown(c, vbLeftButton, 0, x, y)) return false;
      d_.MouseUp(c, vbLeftButton, 0, x, y);
      d_.Click(c);
      d_.DblClick(c);
      d_.MouseUp(c, vbLeftButton, 0, x, y);
      return true;
    });
  }
  bool MouseDown(Control& c, int16_t button, float x, float y, int16_t shift = 0) {
    return Deliver([&] { return d_.MouseDown(c, button, shift, x, y); });
  }
  bool MouseUp(Control& c, int16_t button, float x, float y, int16_t shift = 0) {
    return Deliver([&] { return d_.MouseUp(c, button, shift, x, y); });
  }
  // The pointer moves over a control, to (x, y) twips from its corner.
  bool MoveOver(Control& c, float x, float y, int16_t button = 0) {
    return Deliver([&] { return d_.MouseMove(c, button, 0, x, y); });
  }
  // The pointer moves to (x, y) twips in the window, over whatever is there.
  bool MoveAt(Window& w, float x, float y) {
    if (Control* c = d_.HitTest(w, x, y))
      return MoveOver(*c, x - c->AbsLeftPx() * kTwipsPerPixel, y - c->AbsTopPx() * kTwipsPerPixel);
    return Deliver([&] { return d_.FormMouseMove(w, 0, 0, x, y); });
  }

  // A click on item `index` of a list: it becomes the list's item (Click).
  // A click on the row of item `index` (scrolled into view first, as a
  // person would), as the display delivers it: the press selects the item,
  // the release clicks.
  bool ClickItem(ListBox& list, int index) {
    return Deliver([&] { return PressItem(list, index); });
  }
  bool DblClickItem(ListBox& list, int index) {
    return Deliver([&] {
      if (!PressItem(list, index)) return false;
      d_.DblClick(list);
      d_.MouseUp(list, vbLeftButton, 0, ItemX(list), ItemY(list, index));
      return true;
    });
  }
  // Twips from the list's corner to the middle of item `index`'s row.
  static float ItemX(const ListBox& list) { return (list.WidthPx() - kScrollBarPx) / 2 * kTwipsPerPixel; }
  static float ItemY(const ListBox& list, int index) {
    return (1.0f + static_cast<float>((index - list.TopIndex()) * list.RowHeight()) +
            static_cast<float>(list.RowHeight()) / 2) *
           kTwipsPerPixel;
  }

  // A key pressed in the window: KeyDown, then KeyPress when the key types a
  // character (letters, digits, space, Enter, Esc, Backspace).
  bool PressKey(Window& w, int16_t keyCode, int16_t shift = 0) {
    return Deliver([&] {
      if (!d_.KeyDown(w, keyCode, shift)) return false;
      int16_t ascii = AsciiOf(keyCode, shift);
      if (ascii != 0) d_.KeyPress(w, ascii);
      return true;
    });
  }
  // Gives the box the focus and types the text into it, one key a character
  // (a character outside ASCII arrives as its GBK code).
  bool Type(TextBox& box, std::u16string_view text) {
    return Deliver([&] {
      if (!d_.CanReceive(box)) return false;
      if (box.window().ActiveControl() != &box) d_.SetFocus(box);
      Window& w = box.window();
      for (char16_t ch : text) {
        int16_t code = KeyCodeOf(ch);
        if (code != 0 && !d_.KeyDown(w, code, 0)) return false;
        if (!d_.KeyPress(w, CharCode(ch))) return false;
      }
      return true;
    });
  }
  bool TypeLine(TextBox& box, std::u16string_view text) {
    return Type(box, text) && PressKey(box.window(), 13);
  }

  // Lets time pass on the loop's clock, running what falls due.
  void Advance(int64_t ms) { d_.loop().RunFor(ms); }

  std::string Dump(const Window& w) const { return DumpWindow(w); }

  static int16_t AsciiOf(int16_t keyCode, int16_t shift) {
    if (keyCode == 8 || keyCode == 13 || keyCode == 27 || keyCode == 32) return keyCode;
    if (keyCode >= '0' && keyCode <= '9') return keyCode;
    if (keyCode >= 'A' && keyCode <= 'Z') return (shift & vbShiftMask) ? keyCode : static_cast<int16_t>(keyCode + 32);
    return 0;
  }
  static int16_t KeyCodeOf(char16_t ch) {
    if (ch >= u'a' && ch <= u'z') return static_cast<int16_t>(ch - 32);
    if ((ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u' ') return static_cast<int16_t>(ch);
    return 0;
  }
  static int16_t CharCode(char16_t ch) {
    if (ch < 0x80) return static_cast<int16_t>(ch);
    std::string gbk = TextToGbk(std::u16string_view(&ch, 1));
    if (gbk.size() != 2) return static_cast<int16_t>('?');
    return static_cast<int16_t>((static_cast<uint8_t>(gbk[0]) << 8) | static_cast<uint8_t>(gbk[1]));
  }

 private:
  bool PressItem(ListBox& list, int index) {
    if (!d_.CanReceive(list)) return false;
    if (index >= 0 && index < list.ListCount() && (index < list.TopIndex() || index >= list.TopIndex() + list.PageRows()))
      list.SetTopIndex(index);
    if (!d_.MouseDown(list, vbLeftButton, 0, ItemX(list), ItemY(list, index))) return false;
    d_.MouseUp(list, vbLeftButton, 0, ItemX(list), ItemY(list, index));
    d_.Click(list);
    return true;
  }
  template <class F>
  bool Deliver(F f) {
    bool delivered = false;
    d_.loop().Post([&] { delivered = f(); });
    d_.loop().DoEvents();
    return delivered;
  }

  Desktop& d_;
};

}  // namespace qv::test
