#include "platform/ui/ui_controls.h"

#include <algorithm>
#include <iterator>
#include <cmath>

#include "platform/loop/event_loop.h"
#include "platform/text/gbk.h"

namespace qv {

bool IsWindowedKind(ControlKind kind) {
  switch (kind) {
    case ControlKind::Image:
    case ControlKind::Label:
    case ControlKind::AnimatedPicture:
      return false;
    default:
      return true;
  }
}

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Image: return "Image";
    case ControlKind::Label: return "Label";
    case ControlKind::PictureBox: return "PictureBox";
    case ControlKind::ListBox: return "ListBox";
    case ControlKind::TextBox: return "TextBox";
    case ControlKind::WebBrowser: return "WebBrowser";
    case ControlKind::AnimatedPicture: return "AnimatedPicture";
    case ControlKind::VideoCapture: return "VideoCapture";
    case ControlKind::VideoDisplay: return "VideoDisplay";
    case ControlKind::VideoLink: return "VideoLink";
  }
  return "?";
}

std::string ArrayNameUtf8(const std::u16string& name) { return TextToUtf8(name); }

// --- Text measures ---

int32_t FontPx(const Font& f) {
  float px = f.size * 96.0f / 72.0f;
  if (!(px >= 9.0f)) return 9;  // NaN too
  return static_cast<int32_t>(std::lround(std::min(px, 200.0f)));
}

int32_t RowHeightPx(const Font& f) { return static_cast<int32_t>(std::lround(static_cast<float>(FontPx(f)) * 1.25f)); }

bool IsWideCharacter(char16_t ch) {
  return (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF) || (ch >= 0xAC00 && ch <= 0xD7A3) ||
         (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFF60) ||
         (ch >= 0xFFE0 && ch <= 0xFFE6);
}

int32_t TextColumns(std::u16string_view text) {
  int32_t n = 0;
  for (char16_t ch : text)
    if (ch != u'\r' && ch != u'\n') n += IsWideCharacter(ch) ? 2 : 1;
  return n;
}

float ColumnsWidthPx(const Font& f, std::u16string_view text) {
  return static_cast<float>(TextColumns(text)) * static_cast<float>(FontPx(f)) / 2.0f;
}

float TextBoxWidthPx(const Font& f, std::u16string_view text) {
  return std::ceil(ColumnsWidthPx(f, text)) + 2.0f * kTextBoxMarginXPx;
}

int32_t TextBoxLineHeightPx(const Font& f) { return RowHeightPx(f) + 2 * kTextBoxMarginYPx; }

// --- Control ---

Control::Control(ControlKind kind, Container& parent, std::u16string name, Geometry g)
    : kind_(kind),
      window_(parent.OwnerWindow()),
      container_(&parent),
      name_(std::move(name)),
      left_(g.left),
      top_(g.top),
      width_(g.width),
      height_(g.height) {
  container_->Children().Add(this);
  window_.controls_.push_back(this);
  NoteChange();
}

Control::~Control() {
  container_->Children().Remove(this);
  // Found from the end: controls go in the reverse order of their making.
  auto& all = window_.controls_;
  if (auto it = std::find(all.rbegin(), all.rend(), this); it != all.rend()) all.erase(std::next(it).base());
  if (window_.activeControl_ == this) window_.activeControl_ = nullptr;
}

std::u16string Control::DisplayName() const {
  if (index_ < 0) return name_;
  std::string digits = std::to_string(index_);
  return name_ + u"(" + std::u16string(digits.begin(), digits.end()) + u")";
}

void Control::Move(float left, float top, float width, float height) {
  NoteChange();
  left_ = left;
  top_ = top;
  SetWidth(width);
  SetHeight(height);
}

void Control::ZOrder(int16_t position) {
  NoteChange();
  if (position == 0)
    container_->Children().ToFront(this);
  else
    container_->Children().ToBack(this);
}

int Control::ZPosition() const { return container_->Children().Position(this); }

void Control::SetContainer(Container& container) {
  NoteChange();
  if (&container == container_) return;
  container_->Children().Remove(this);
  container_ = &container;
  container_->Children().Add(this);
}

void Control::SetFocus() { window_.desktop().SetFocus(*this); }

float Control::AbsLeftPx() const { return container_->InnerLeftPx() + left_ / container_->UnitsPerPixel(); }
float Control::AbsTopPx() const { return container_->InnerTopPx() + top_ / container_->UnitsPerPixel(); }

void Control::CopyFrom(const Control& o) {
  NoteChange();
  SetContainer(*o.container_);
  left_ = o.left_;
  top_ = o.top_;
  width_ = o.width_;
  height_ = o.height_;
  visible_ = o.visible_;
  enabled_ = o.enabled_;
  tag_ = o.tag_;
  toolTip_ = o.toolTip_;
  mousePointer_ = o.mousePointer_;
  mouseIcon_ = o.mouseIcon_;
}

// --- Image ---

void Image::FitToPicture() {
  if (stretch_ || picture_.IsNothing()) return;
  float units = container().UnitsPerPixel();
  Control::SetWidth(static_cast<float>(picture_.width) * units);
  Control::SetHeight(static_cast<float>(picture_.height) * units);
}

void Image::SetPicture(const Picture& p) {
  NoteChange();
  picture_ = p;
  FitToPicture();
}

void Image::SetStretch(bool v) {
  NoteChange();
  stretch_ = v;
  FitToPicture();
}

void Image::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  if (auto* o = dynamic_cast<const Image*>(&other)) {
    picture_ = o->picture_;
    stretch_ = o->stretch_;
    borderStyle_ = o->borderStyle_;
  }
}

// --- Label ---

void Label::SetCaption(std::u16string v) {
  caption_ = std::move(v);
  NoteChange();
  FitToCaption();
}

void Label::SetAutoSize(bool v) {
  autoSize_ = v;
  NoteChange();
  FitToCaption();
}

void Label::FitToCaption() {
  if (!autoSize_) return;
  float units = container().UnitsPerPixel();
  Control::SetWidth(std::ceil(ColumnsWidthPx(style.font, caption_)) * units);
  Control::SetHeight(static_cast<float>(RowHeightPx(style.font)) * units);
}

void Label::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  if (auto* o = dynamic_cast<const Label*>(&other)) {
    style = o->style;
    caption_ = o->caption_;
    alignment_ = o->alignment_;
    autoSize_ = o->autoSize_;
    backStyle_ = o->backStyle_;
    wordWrap_ = o->wordWrap_;
  }
}

// --- PictureBox ---

PictureBox::~PictureBox() { ReleaseChildren(); }

void PictureBox::FitToPicture() {
  if (!autoSize_ || picture_.IsNothing()) return;
  float units = container().UnitsPerPixel();
  Control::SetWidth(static_cast<float>(picture_.width) * units);
  Control::SetHeight(static_cast<float>(picture_.height) * units);
}

void PictureBox::SetPicture(const Picture& p) {
  NoteChange();
  picture_ = p;
  FitToPicture();
}

void PictureBox::SetAutoSize(bool v) {
  NoteChange();
  autoSize_ = v;
  FitToPicture();
}

bool PictureBox::Shown() const { return Visible() && container().Shown(); }
bool PictureBox::PassesInput() const { return Visible() && Enabled() && container().PassesInput(); }

void PictureBox::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  if (auto* o = dynamic_cast<const PictureBox*>(&other)) {
    style = o->style;
    picture_ = o->picture_;
    autoSize_ = o->autoSize_;
    scaleMode_ = o->scaleMode_;
    borderStyle_ = o->borderStyle_;
    autoRedraw_ = o->autoRedraw_;
  }
}

// --- ListBox ---

void ListBox::AddItem(std::u16string item, int index) {
  NoteChange();
  if (index < 0) {
    if (index != -1) Raise(kErrInvalidCall, "AddItem: bad index");
    items_.push_back(std::move(item));
    return;
  }
  if (index > static_cast<int>(items_.size())) Raise(kErrInvalidCall, "AddItem: bad index");
  items_.insert(items_.begin() + index, std::move(item));
  if (listIndex_ >= index) ++listIndex_;
}

void ListBox::RemoveItem(int index) {
  NoteChange();
  if (index < 0 || index >= static_cast<int>(items_.size())) Raise(kErrInvalidCall, "RemoveItem: bad index");
  items_.erase(items_.begin() + index);
  if (listIndex_ == index)
    listIndex_ = -1;
  else if (listIndex_ > index)
    --listIndex_;
  if (topIndex_ > 0 && topIndex_ >= static_cast<int>(items_.size())) topIndex_ = items_.empty() ? 0 : ListCount() - 1;
}

void ListBox::Clear() {
  NoteChange();
  items_.clear();
  listIndex_ = -1;
  topIndex_ = 0;
}

std::u16string ListBox::List(int index) const {
  if (index < -1) Raise(kErrInvalidPropertyValue, "List: bad index");
  if (index == -1) return Text();
  return index < static_cast<int>(items_.size()) ? items_[index] : std::u16string();
}

void ListBox::SetList(int index, std::u16string item) {
  NoteChange();
  if (index < 0) Raise(kErrInvalidPropertyValue, "List: bad index");
  if (index >= static_cast<int>(items_.size())) {
    items_.push_back(std::move(item));
    return;
  }
  items_[index] = std::move(item);
}

void ListBox::SetListIndex(int index) {
  NoteChange();
  if (index < -1 || index >= static_cast<int>(items_.size()))
    Raise(kErrInvalidPropertyValue, "ListIndex out of range");
  if (index == listIndex_) return;
  listIndex_ = static_cast<int16_t>(index);
  RaiseClick();
}

int16_t ListBox::TopIndex() const { return static_cast<int16_t>(std::min<int32_t>(topIndex_, LastTopIndex())); }

void ListBox::SetTopIndex(int index) {
  NoteChange();
  if (index < 0 || (index >= static_cast<int>(items_.size()) && !items_.empty()))
    Raise(kErrInvalidPropertyValue, "TopIndex out of range");
  topIndex_ = static_cast<int16_t>(std::min(index, LastTopIndex()));
}

int32_t ListBox::PageRows() const {
  float inside = HeightPx() - 2.0f;
  if (!(inside > 0)) return 1;
  return std::max<int32_t>(1, static_cast<int32_t>(inside) / std::max<int32_t>(1, RowHeight()));
}

int32_t ListBox::LastTopIndex() const { return std::max<int32_t>(0, ListCount() - PageRows()); }

bool ListBox::HasScrollBar() const { return ListCount() > PageRows() && WidthPx() >= 3.0f * kScrollBarPx; }

ListBox::BarPlace ListBox::ScrollBar() const {
  BarPlace b;
  if (!HasScrollBar()) return b;
  const int32_t w = static_cast<int32_t>(std::lround(WidthPx())), h = static_cast<int32_t>(std::lround(HeightPx()));
  b.track = {w - 1 - kScrollBarPx, 1, w - 1, std::max(2, h - 1)};
  const int32_t trackH = b.track.bottom - b.track.top;
  const int32_t count = std::max<int32_t>(1, ListCount());
  const int32_t thumbH = std::clamp<int32_t>(trackH * PageRows() / count, std::min(8, trackH), trackH);
  const int32_t last = LastTopIndex();
  const int32_t top = b.track.top + (last > 0 ? (trackH - thumbH) * TopIndex() / last : 0);
  b.thumb = {b.track.left, top, b.track.right, top + thumbH};
  return b;
}

int32_t ListBox::ItemAt(float yPx) const {
  if (yPx < 1.0f) return -1;
  int32_t row = static_cast<int32_t>((yPx - 1.0f) / static_cast<float>(std::max<int32_t>(1, RowHeight())));
  if (row >= PageRows() + 1) return -1;
  int32_t item = TopIndex() + row;
  return item < ListCount() ? item : -1;
}

void ListBox::ScrollInto(int index) {
  if (index < TopIndex()) topIndex_ = static_cast<int16_t>(std::max(index, 0));
  else if (index >= TopIndex() + PageRows()) topIndex_ = static_cast<int16_t>(std::min(index - PageRows() + 1, LastTopIndex()));
  else topIndex_ = TopIndex();
}

void ListBox::DragThumb(float yPx) {
  BarPlace b = ScrollBar();
  const float span = static_cast<float>((b.track.bottom - b.track.top) - (b.thumb.bottom - b.thumb.top));
  const int32_t last = LastTopIndex();
  if (span <= 0 || last <= 0) return;
  float at = (yPx - grabPx_ - static_cast<float>(b.track.top)) / span;
  topIndex_ = static_cast<int16_t>(std::clamp<int32_t>(static_cast<int32_t>(std::lround(at * static_cast<float>(last))), 0, last));
}

void ListBox::TakePointer(PointerAction action, int16_t button, int16_t, float x, float y, int32_t wheel) {
  NoteChange();  // a row chosen or the list scrolled
  const float px = x / kTwipsPerPixel, py = y / kTwipsPerPixel;
  switch (action) {
    case PointerAction::Down: {
      if (button != vbLeftButton) return;
      BarPlace b = ScrollBar();
      if (HasScrollBar() && px >= static_cast<float>(b.track.left)) {
        if (py < static_cast<float>(b.thumb.top)) {
          topIndex_ = static_cast<int16_t>(std::max(0, TopIndex() - PageRows()));
        } else if (py >= static_cast<float>(b.thumb.bottom)) {
          topIndex_ = static_cast<int16_t>(std::min(LastTopIndex(), TopIndex() + PageRows()));
        } else {
          dragging_ = true;
          grabPx_ = py - static_cast<float>(b.thumb.top);
        }
        return;
      }
      int32_t item = ItemAt(py);
      if (item >= 0) {
        listIndex_ = static_cast<int16_t>(item);
        ScrollInto(item);
      }
      return;
    }
    case PointerAction::Move:
      if (dragging_ && (button & vbLeftButton)) DragThumb(py);
      return;
    case PointerAction::Up:
      if (dragging_) DragThumb(py);
      dragging_ = false;
      return;
    case PointerAction::Wheel:
      topIndex_ = static_cast<int16_t>(std::clamp<int32_t>(TopIndex() - 3 * wheel, 0, LastTopIndex()));
      return;
  }
}

void ListBox::TakeKeyDown(int16_t keyCode, int16_t) {
  if (items_.empty()) return;
  NoteChange();
  const int32_t last = ListCount() - 1, from = listIndex_ < 0 ? TopIndex() : listIndex_;
  int32_t to = from;
  switch (keyCode) {
    case 38: to = listIndex_ < 0 ? from : from - 1; break;  // up
    case 40: to = listIndex_ < 0 ? from : from + 1; break;  // down
    case 33: to = from - (PageRows() - 1 > 0 ? PageRows() - 1 : 1); break;
    case 34: to = from + (PageRows() - 1 > 0 ? PageRows() - 1 : 1); break;
    case 36: to = 0; break;
    case 35: to = last; break;
    default: return;
  }
  to = std::clamp(to, 0, last);
  ScrollInto(to);
  SetListIndex(to);
}

void ListBox::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  if (auto* o = dynamic_cast<const ListBox*>(&other)) style = o->style;
}

// --- TextBox ---

void TextBox::SetText(std::u16string v) {
  NoteChange();
  if (maxLength_ > 0 && static_cast<int32_t>(v.size()) > maxLength_) v.resize(maxLength_);
  if (v == text_) return;
  text_ = std::move(v);
  selStart_ = std::min<int32_t>(selStart_, static_cast<int32_t>(text_.size()));
  selLength_ = 0;
  FollowCaret();
  RaiseChange();
}

void TextBox::SetSelStart(int32_t v) {
  NoteChange();
  if (v < 0) Raise(kErrInvalidPropertyValue, "SelStart below 0");
  selStart_ = std::min<int32_t>(v, static_cast<int32_t>(text_.size()));
  selLength_ = 0;
  FollowCaret();
}

void TextBox::SetSelLength(int32_t v) {
  NoteChange();
  if (v < 0) Raise(kErrInvalidPropertyValue, "SelLength below 0");
  selLength_ = std::min<int32_t>(v, static_cast<int32_t>(text_.size()) - selStart_);
  FollowCaret();
}

void TextBox::FollowCaret() {
  NoteChange();
  const auto size = static_cast<int32_t>(text_.size());
  if (multiLine_) {
    scrollStart_ = 0;
    return;
  }
  const int32_t caret = std::clamp(selStart_ + selLength_, 0, size);
  const float room = TextWidthPx();
  const std::u16string_view t(text_);
  auto width = [&](int32_t b, int32_t e) { return ColumnsWidthPx(style.font, t.substr(b, e - b)); };
  int32_t s = std::clamp(scrollStart_, 0, caret);
  while (s < caret && width(s, caret) > room) ++s;
  while (s > 0 && width(s - 1, size) <= room) --s;
  scrollStart_ = s;
}

void TextBox::SetSelText(std::u16string_view v) {
  NoteChange();
  std::u16string t = text_;
  t.replace(selStart_, selLength_, v);
  int32_t caret = selStart_ + static_cast<int32_t>(v.size());
  if (maxLength_ > 0 && static_cast<int32_t>(t.size()) > maxLength_) return;
  if (t != text_) {
    text_ = std::move(t);
    selStart_ = caret;
    selLength_ = 0;
    FollowCaret();
    RaiseChange();
  } else {
    selStart_ = caret;
    selLength_ = 0;
    FollowCaret();
  }
}

void TextBox::TakeCharacter(int16_t keyAscii) {
  NoteChange();
  if (locked_ || keyAscii == 0) return;
  if (keyAscii == 8) {  // backspace
    if (selLength_ == 0 && selStart_ > 0) {
      --selStart_;
      selLength_ = 1;
    }
    SetSelText(u"");
    return;
  }
  if (keyAscii == 13) {
    if (multiLine_) SetSelText(u"\r\n");
    return;
  }
  if (keyAscii > 0 && keyAscii < 32) return;
  std::u16string ch;
  if (keyAscii > 0 && keyAscii < 0x80) {
    ch.push_back(static_cast<char16_t>(keyAscii));
  } else {
    // A two-byte character arrives as its GBK code.
    auto code = static_cast<uint16_t>(keyAscii);
    std::string bytes{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    ch = GbkToText(bytes);
  }
  SetSelText(ch);
}

void TextBox::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  if (auto* o = dynamic_cast<const TextBox*>(&other)) {
    style = o->style;
    maxLength_ = o->maxLength_;
    multiLine_ = o->multiLine_;
    locked_ = o->locked_;
    alignment_ = o->alignment_;
  }
}

// --- TimerControl ---

TimerControl::TimerControl(Window& window, std::u16string name, int32_t intervalMs, bool enabled)
    : Timer(window.desktop().loop(), intervalMs, enabled), window_(window), name_(std::move(name)) {
  window_.timers_.push_back(this);
  Timer::onTimer = [this] {
    Desktop::EventScope scope(window_.desktop());
    if (auto h = onTimer) h();
  };
}

TimerControl::~TimerControl() {
  auto& all = window_.timers_;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

}  // namespace qv
