// Controls of the client's windows, headless.
//
// Image, Label, PictureBox (also a container), ListBox, TextBox, the timer,
// and host places for the outside controls (web browser, animated picture;
// the video controls are in platform/media/video_component.h). Each keeps the
// properties the client reads and writes and raises the events it handles.
// Geometry is in the container's scale units (see platform/ui/ui_window.h),
// single precision, kept unrounded.
//
// Event handlers: a single control raises its events through `on`; a member
// of a control array raises them through the array's `on`, with its index
// first, unless the member has a handler of its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/loop/errors.h"
#include "platform/loop/timer.h"
#include "platform/ui/ui_picture.h"
#include "platform/ui/ui_window.h"

namespace qv {

enum ControlErrNo : int {
  kErrInvalidPropertyValue = 380,
  kErrObjectAlreadyLoaded = 360,
  kErrCannotUnloadDesignControl = 362,
};

enum class ControlKind {
  Image,
  Label,
  PictureBox,
  ListBox,
  TextBox,
  WebBrowser,
  AnimatedPicture,
  VideoCapture,
  VideoDisplay,
  VideoLink,
};

// Windowed controls stand above the lightweight ones of their container.
bool IsWindowedKind(ControlKind kind);
const char* KindName(ControlKind kind);

enum AlignmentValue : int16_t { vbLeftJustify = 0, vbRightJustify = 1, vbCenter = 2 };
enum BackStyleValue : int16_t { vbTransparent = 0, vbOpaque = 1 };
enum MousePointerValue : int16_t {
  vbDefault = 0,
  vbArrow = 1,
  vbSizeAll = 15,
  vbCustom = 99,
};

template <class... I>
struct EventHandlers {
  std::function<void(I...)> Click, DblClick, GotFocus, LostFocus, Change;
  // button, shift, X, Y (twips from the control's top left corner)
  std::function<void(I..., int16_t, int16_t, float, float)> MouseDown, MouseMove, MouseUp;
  // key code (by reference: 0 swallows the key), shift
  std::function<void(I..., int16_t&, int16_t)> KeyDown;
  // key code of the character (by reference: 0 swallows it)
  std::function<void(I..., int16_t&)> KeyPress;
};
using ControlEvents = EventHandlers<>;
using ArrayEvents = EventHandlers<int16_t>;

// Design-time geometry.
struct Geometry {
  float left = 0, top = 0, width = 0, height = 0;
};

class ArrayBase {
 public:
  explicit ArrayBase(std::u16string name) : name_(std::move(name)) {}
  virtual ~ArrayBase() = default;
  const std::u16string& Name() const { return name_; }
  ArrayEvents on;

 private:
  std::u16string name_;
};

class Control {
 public:
  Control(ControlKind kind, Container& parent, std::u16string name, Geometry g);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  bool Windowed() const { return IsWindowedKind(kind_); }
  Window& window() const { return window_; }
  Container& container() const { return *container_; }
  const std::u16string& Name() const { return name_; }
  int16_t Index() const { return index_; }  // -1 outside a control array
  ArrayBase* Array() const { return array_; }
  std::u16string DisplayName() const;       // "AnNiu(3)"

  float Left() const { return left_; }
  float Top() const { return top_; }
  float Width() const { return width_; }
  float Height() const { return height_; }
  void SetLeft(float v) { left_ = v, NoteChange(); }
  void SetTop(float v) { top_ = v, NoteChange(); }
  virtual void SetWidth(float v) { width_ = v, NoteChange(); }
  virtual void SetHeight(float v) { height_ = v, NoteChange(); }
  void Move(float left, float top) { left_ = left, top_ = top, NoteChange(); }
  void Move(float left, float top, float width, float height);

  bool Visible() const { return visible_; }
  // Controls with Show and Hide events of their own take them here.
  virtual void SetVisible(bool v) { visible_ = v, NoteChange(); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  const std::u16string& Tag() const { return tag_; }
  void SetTag(std::u16string v) { tag_ = std::move(v); }
  const std::u16string& ToolTipText() const { return toolTip_; }
  void SetToolTipText(std::u16string v) { toolTip_ = std::move(v); }
  int16_t MousePointer() const { return mousePointer_; }
  void SetMousePointer(int16_t v) { mousePointer_ = v; }
  const Picture& MouseIcon() const { return mouseIcon_; }
  void SetMouseIcon(const Picture& p) { mouseIcon_ = p; }

  // 0 brings the control to the front of its layer, 1 sends it to the back.
  void ZOrder(int16_t position = 0);
  // Position among its container's children, 0 = frontmost.
  int ZPosition() const;
  void SetContainer(Container& container);

  // Whether the control can take the keyboard focus.
  virtual bool CanFocus() const { return false; }
  void SetFocus();

  // The control's rectangle in window pixels.
  float AbsLeftPx() const;
  float AbsTopPx() const;
  float WidthPx() const { return width_ / container_->UnitsPerPixel(); }
  float HeightPx() const { return height_ / container_->UnitsPerPixel(); }

  ControlEvents on;

  // Raise an event (the desktop checks visibility before it delivers input).
  void RaiseClick() { Fire(&ControlEvents::Click, &ArrayEvents::Click); }
  void RaiseDblClick() { Fire(&ControlEvents::DblClick, &ArrayEvents::DblClick); }
  void RaiseGotFocus() { Fire(&ControlEvents::GotFocus, &ArrayEvents::GotFocus); }
  void RaiseLostFocus() { Fire(&ControlEvents::LostFocus, &ArrayEvents::LostFocus); }
  void RaiseChange() { Fire(&ControlEvents::Change, &ArrayEvents::Change); }
  void RaiseMouseDown(int16_t b, int16_t s, float x, float y) {
    Fire(&ControlEvents::MouseDown, &ArrayEvents::MouseDown, b, s, x, y);
  }
  void RaiseMouseMove(int16_t b, int16_t s, float x, float y) {
    Fire(&ControlEvents::MouseMove, &ArrayEvents::MouseMove, b, s, x, y);
  }
  void RaiseMouseUp(int16_t b, int16_t s, float x, float y) {
    Fire(&ControlEvents::MouseUp, &ArrayEvents::MouseUp, b, s, x, y);
  }
  void RaiseKeyDown(int16_t& keyCode, int16_t shift) {
    Fire(&ControlEvents::KeyDown, &ArrayEvents::KeyDown, keyCode, shift);
  }
  void RaiseKeyPress(int16_t& keyAscii) { Fire(&ControlEvents::KeyPress, &ArrayEvents::KeyPress, keyAscii); }

  // A character typed into the control after its KeyPress handlers let it
  // through (text boxes insert it).
  virtual void TakeCharacter(int16_t /*keyAscii*/) {}
  // The mouse and the keys as they reach a control that hands them on to
  // something outside the model (a web page), after the control's own
  // events; x and y in twips from the control's top left corner, `wheel` in
  // steps (positive away from the user).
  enum class PointerAction : uint8_t { Down, Move, Up, Wheel };
  virtual void TakePointer(PointerAction /*action*/, int16_t /*button*/, int16_t /*shift*/, float /*x*/,
                           float /*y*/, int32_t /*wheel*/) {}
  virtual void TakeKeyDown(int16_t /*keyCode*/, int16_t /*shift*/) {}

  // Properties a run-time member of a control array takes from member 0.
  virtual void CopyFrom(const Control& other);

  // Set by ControlArray.
  void JoinArray(ArrayBase* array, int16_t index) { array_ = array, index_ = index; }

 protected:
  // Tells the desktop that something a display shows changed.
  void NoteChange() const { window_.desktop().Changed(); }

 private:
  friend class Container;
  template <class Own, class Arr, class... A>
  void Fire(Own ControlEvents::*own, Arr ArrayEvents::*arr, A&&... a) {
    if (auto h = on.*own) {
      h(std::forward<A>(a)...);
    } else if (array_) {
      if (auto ha = array_->on.*arr) ha(index_, std::forward<A>(a)...);
    }
  }

  ControlKind kind_;
  Window& window_;
  Container* container_;
  std::u16string name_;
  int16_t index_ = -1;
  ArrayBase* array_ = nullptr;
  float left_, top_, width_, height_;
  bool visible_ = true;
  bool enabled_ = true;
  std::u16string tag_;
  std::u16string toolTip_;
  int16_t mousePointer_ = vbDefault;
  Picture mouseIcon_;
};

// Text as the model measures it and the display draws it. A font's size in
// points becomes pixels at 96 dots per inch (never below 9); a list's row is
// a quarter higher than the font. Lists, text boxes and auto-sized labels
// lay their text out in columns: a CJK character takes two, any other
// character one, and a column is half the font's pixel size.
int32_t FontPx(const Font& f);
int32_t RowHeightPx(const Font& f);
int32_t TextColumns(std::u16string_view text);
float ColumnsWidthPx(const Font& f, std::u16string_view text);
bool IsWideCharacter(char16_t ch);
// A text box draws its text inside its one-pixel frame, 2 pixels in from
// the sides and 1 from the top and bottom: a one-line box that shows `text`
// whole is this wide and high.
constexpr int32_t kTextBoxMarginXPx = 2, kTextBoxMarginYPx = 1;
float TextBoxWidthPx(const Font& f, std::u16string_view text);
int32_t TextBoxLineHeightPx(const Font& f);

// Text properties shared by labels, list and text boxes and picture boxes.
struct TextStyle {
  Font font;
  Colour foreColor = 0x80000012;  // the system's button text colour
  Colour backColor = 0x8000000F;  // the system's button face colour
};

class Image : public Control, public PictureTarget {
 public:
  Image(Container& parent, std::u16string name, Geometry g = {})
      : Control(ControlKind::Image, parent, std::move(name), g) {}
  const Picture& GetPicture() const { return picture_; }
  // Without stretch the image takes the size of each picture put into it.
  void SetPicture(const Picture& p) override;
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int16_t v) { borderStyle_ = v, NoteChange(); }
  void CopyFrom(const Control& other) override;

 private:
  void FitToPicture();
  Picture picture_;
  bool stretch_ = false;
  int16_t borderStyle_ = 0;
};

class Label : public Control {
 public:
  Label(Container& parent, std::u16string name, Geometry g = {})
      : Control(ControlKind::Label, parent, std::move(name), g) {}
  const std::u16string& Caption() const { return caption_; }
  // An auto-sized label takes the size of its caption.
  void SetCaption(std::u16string v);
  TextStyle style;
  const Font& GetFont() const { return style.font; }
  Colour ForeColor() const { return style.foreColor; }
  void SetForeColor(Colour c) { style.foreColor = c, NoteChange(); }
  Colour BackColor() const { return style.backColor; }
  void SetBackColor(Colour c) { style.backColor = c, NoteChange(); }
  int16_t Alignment() const { return alignment_; }
  void SetAlignment(int16_t v) { alignment_ = v, NoteChange(); }
  // With AutoSize the label is as wide as its caption in columns and one
  // row high, at the font it has when the caption or AutoSize is set.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  int16_t BackStyle() const { return backStyle_; }
  void SetBackStyle(int16_t v) { backStyle_ = v, NoteChange(); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { wordWrap_ = v, NoteChange(); }
  void CopyFrom(const Control& other) override;

 private:
  void FitToCaption();
  std::u16string caption_;
  int16_t alignment_ = vbLeftJustify;
  bool autoSize_ = false;
  int16_t backStyle_ = vbOpaque;
  bool wordWrap_ = false;
};

class PictureBox : public Control, public Container, public PictureTarget {
 public:
  PictureBox(Container& parent, std::u16string name, Geometry g = {})
      : Control(ControlKind::PictureBox, parent, std::move(name), g) {}
  ~PictureBox() override;
  const Picture& GetPicture() const { return picture_; }
  // With AutoSize the box takes the size of each picture put into it.
  void SetPicture(const Picture& p) override;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  int16_t ScaleMode() const { return scaleMode_; }
  void SetScaleMode(int16_t mode) { scaleMode_ = mode == vbPixels ? vbPixels : vbTwips, NoteChange(); }
  float ScaleWidth() const { return WidthPx() * UnitsPerPixel(); }
  float ScaleHeight() const { return HeightPx() * UnitsPerPixel(); }
  int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int16_t v) { borderStyle_ = v, NoteChange(); }
  bool AutoRedraw() const { return autoRedraw_; }
  void SetAutoRedraw(bool v) { autoRedraw_ = v, NoteChange(); }
  TextStyle style;
  void Cls() {}
  bool CanFocus() const override { return true; }
  void CopyFrom(const Control& other) override;

  // Container.
  Window& OwnerWindow() override { return window(); }
  float UnitsPerPixel() const override { return scaleMode_ == vbPixels ? 1.0f : kTwipsPerPixel; }
  float InnerLeftPx() const override { return AbsLeftPx(); }
  float InnerTopPx() const override { return AbsTopPx(); }
  bool Shown() const override;
  bool PassesInput() const override;

 private:
  void FitToPicture();
  Picture picture_;
  bool autoSize_ = false;
  int16_t scaleMode_ = vbTwips;
  int16_t borderStyle_ = 1;
  bool autoRedraw_ = false;
};

class ListBox : public Control {
 public:
  ListBox(Container& parent, std::u16string name, Geometry g = {})
      : Control(ControlKind::ListBox, parent, std::move(name), g) {}
  TextStyle style;
  const Font& GetFont() const { return style.font; }
  Colour ForeColor() const { return style.foreColor; }
  void SetForeColor(Colour c) { style.foreColor = c, NoteChange(); }

  // Adds at the end, or before `index` (0 .. ListCount; otherwise error 5).
  void AddItem(std::u16string item, int index = -1);
  void RemoveItem(int index);
  void Clear();
  int16_t ListCount() const { return static_cast<int16_t>(items_.size()); }
  // The item at `index`; an empty text past the end.
  std::u16string List(int index) const;
  void SetList(int index, std::u16string item);
  const std::vector<std::u16string>& Items() const { return items_; }
  // -1 for none; setting a different item raises Click.
  int16_t ListIndex() const { return listIndex_; }
  void SetListIndex(int index);
  // The first row shown. It never goes past the last full page: set to
  // the last item, the list shows its last page with that item at the
  // bottom; a list made higher shows more of the rows above.
  int16_t TopIndex() const;
  void SetTopIndex(int index);
  std::u16string Text() const { return listIndex_ < 0 ? std::u16string() : items_[listIndex_]; }
  bool CanFocus() const override { return true; }
  void CopyFrom(const Control& other) override;

  // Rows, pages and the scroll bar, in pixels from the list's top left
  // corner. The rows lie inside a one-pixel frame; the bar stands at the
  // right edge while the items are more than a page.
  int32_t RowHeight() const { return RowHeightPx(style.font); }
  int32_t PageRows() const;  // full rows in the box, at least 1
  int32_t LastTopIndex() const;
  bool HasScrollBar() const;
  struct BarPlace {
    RectPx track, thumb;
  };
  BarPlace ScrollBar() const;
  // The item of the row at `yPx`, -1 below the last item or on the frame.
  int32_t ItemAt(float yPx) const;

  // A press on a row selects its item (without Click: the click that ends
  // it raises that); a press on the bar pages or takes the thumb, which
  // follows the pointer until the release; the wheel scrolls three rows.
  void TakePointer(PointerAction action, int16_t button, int16_t shift, float x, float y, int32_t wheel) override;
  // The arrows, PgUp, PgDn, Home and End move the selection (raising Click)
  // and scroll it into view.
  void TakeKeyDown(int16_t keyCode, int16_t shift) override;

 private:
  void ScrollInto(int index);
  void DragThumb(float yPx);
  std::vector<std::u16string> items_;
  int16_t listIndex_ = -1;
  int16_t topIndex_ = 0;
  bool dragging_ = false;
  float grabPx_ = 0;  // where the thumb was taken, from its top
};

// The scroll bar's width in pixels.
constexpr int32_t kScrollBarPx = 12;

class TextBox : public Control {
 public:
  TextBox(Container& parent, std::u16string name, Geometry g = {})
      : Control(ControlKind::TextBox, parent, std::move(name), g) {}
  TextStyle style;
  const Font& GetFont() const { return style.font; }
  Colour ForeColor() const { return style.foreColor; }
  void SetForeColor(Colour c) { style.foreColor = c, NoteChange(); }

  const std::u16string& Text() const { return text_; }
  // Raises Change when the text differs.
  void SetText(std::u16string v);
  int32_t SelStart() const { return selStart_; }
  void SetSelStart(int32_t v);
  int32_t SelLength() const { return selLength_; }
  void SetSelLength(int32_t v);
  std::u16string SelText() const { return text_.substr(selStart_, selLength_); }
  // Replaces the selection; the caret ends after the new text.
  void SetSelText(std::u16string_view v);
  int32_t MaxLength() const { return maxLength_; }
  void SetMaxLength(int32_t v) { maxLength_ = v < 0 ? 0 : v; }
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool v) {
    multiLine_ = v;
    FollowCaret();
    NoteChange();
  }
  void SetWidth(float v) override {
    Control::SetWidth(v);
    FollowCaret();
  }
  bool Locked() const { return locked_; }
  void SetLocked(bool v) { locked_ = v, NoteChange(); }
  int16_t Alignment() const { return alignment_; }
  void SetAlignment(int16_t v) { alignment_ = v, NoteChange(); }
  bool CanFocus() const override { return true; }
  void TakeCharacter(int16_t keyAscii) override;
  void CopyFrom(const Control& other) override;
  // A one-line box scrolls its text so that the caret stays inside it:
  // the first character shown. Typing past the width scrolls on; as the
  // text gets shorter its end comes back to the box's right edge.
  int32_t ScrollStart() const { return scrollStart_; }
  // The width the text has inside the box's margins, in pixels.
  float TextWidthPx() const { return std::max(0.0f, WidthPx() - 5.0f); }

 private:
  void FollowCaret();
  std::u16string text_;
  int32_t scrollStart_ = 0;
  int32_t selStart_ = 0;
  int32_t selLength_ = 0;
  int32_t maxLength_ = 0;  // 0: no limit
  bool multiLine_ = false;
  bool locked_ = false;
  int16_t alignment_ = vbLeftJustify;
};

// The place of an outside control in its container: placement, visibility
// and z-order. The outside controls themselves come with their subsystems.
class HostControl : public Control {
 public:
  HostControl(ControlKind kind, Container& parent, std::u16string name, Geometry g = {})
      : Control(kind, parent, std::move(name), g) {}
};

template <ControlKind K>
class HostOf : public HostControl {
 public:
  HostOf(Container& parent, std::u16string name, Geometry g = {})
      : HostControl(K, parent, std::move(name), g) {}
};
// A window's timer: the loop's timer, stopped when its window unloads. Its
// Timer event runs as an event of the window.
class TimerControl : private Timer {
 public:
  TimerControl(Window& window, std::u16string name, int32_t intervalMs = 0, bool enabled = true);
  ~TimerControl();
  using Timer::Enabled;
  using Timer::InHandler;
  using Timer::Interval;
  using Timer::SetEnabled;
  using Timer::SetInterval;
  const std::u16string& Name() const { return name_; }
  // The Timer event.
  std::function<void()> onTimer;

 private:
  Window& window_;
  std::u16string name_;
};

// A control array: members by index, those of the design and those loaded at
// run time. A run-time member is a copy of member 0 as it stands at that
// moment (picture, size, position, stretch, pointer, font, container, ...),
// starts hidden and stands in front of its layer. An index that does not
// exist is the run-time error 340.
template <class T>
class ControlArray : public ArrayBase {
 public:
  // The design members `indexes`, all with the same design geometry; each
  // member's own design properties are set after construction.
  ControlArray(Container& parent, std::u16string name, std::initializer_list<int16_t> indexes = {0},
               Geometry g = {})
      : ArrayBase(std::move(name)), window_(parent.OwnerWindow()) {
    for (int16_t i : indexes) {
      auto m = std::make_unique<T>(parent, Name(), g);
      m->JoinArray(this, i);
      members_[i] = std::move(m);
      design_.insert(i);
    }
  }
  ~ControlArray() override {
    // Later members first: they were created after the earlier ones.
    while (!members_.empty()) members_.erase(std::prev(members_.end()));
  }

  T& operator()(int index) const { return *Member(index); }
  bool Exists(int index) const { return members_.count(static_cast<int16_t>(index)) != 0 && InRange(index); }
  int16_t Count() const { return static_cast<int16_t>(members_.size()); }
  int16_t LBound() const { return members_.empty() ? 0 : members_.begin()->first; }
  int16_t UBound() const { return members_.empty() ? -1 : std::prev(members_.end())->first; }
  std::vector<int16_t> Indexes() const {
    std::vector<int16_t> out;
    for (const auto& [i, m] : members_) out.push_back(i);
    return out;
  }

  // Loads member `index` as a copy of member 0 (the lowest member when there
  // is no 0). Error 360 when it is already loaded.
  T& Load(int index) {
    if (!InRange(index)) Raise(kErrNoControlArrayElement, Utf8Name() + ": index out of range");
    auto i = static_cast<int16_t>(index);
    if (members_.count(i)) Raise(kErrObjectAlreadyLoaded, Utf8Name() + ": member already loaded");
    if (members_.empty()) Raise(kErrNoControlArrayElement, Utf8Name() + ": no member to copy");
    const T& source = members_.count(0) ? *members_.at(0) : *members_.begin()->second;
    auto m = std::make_unique<T>(source.container(), Name(), Geometry{});
    m->CopyFrom(source);
    m->SetVisible(false);
    m->JoinArray(this, i);
    T& ref = *m;
    members_[i] = std::move(m);
    return ref;
  }

  // Unloads a member loaded at run time; design members stay (error 362).
  void Unload(int index) {
    Member(index);  // error 340 when there is no such member
    auto i = static_cast<int16_t>(index);
    if (design_.count(i)) Raise(kErrCannotUnloadDesignControl, Utf8Name() + ": design member");
    std::unique_ptr<T> owned = std::move(members_[i]);
    members_.erase(i);
    window_.desktop().Retire(std::move(owned));
  }

 private:
  static bool InRange(int index) { return index >= 0 && index <= 32767; }
  std::string Utf8Name() const;
  T* Member(int index) const {
    auto it = InRange(index) ? members_.find(static_cast<int16_t>(index)) : members_.end();
    if (it == members_.end())
      Raise(kErrNoControlArrayElement, Utf8Name() + "(" + std::to_string(index) + ") does not exist");
    return it->second.get();
  }

  Window& window_;
  std::map<int16_t, std::unique_ptr<T>> members_;
  std::set<int16_t> design_;
};

std::string ArrayNameUtf8(const std::u16string& name);

template <class T>
std::string ControlArray<T>::Utf8Name() const {
  return ArrayNameUtf8(Name());
}

}  // namespace qv
