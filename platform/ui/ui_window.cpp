#include "platform/ui/ui_window.h"

#include <algorithm>
#include <iterator>

#include "platform/loop/errors.h"
#include "platform/loop/event_loop.h"
#include "platform/ui/ui_controls.h"

namespace qv {

bool Region::Contains(int32_t x, int32_t y) const {
  for (const auto& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// --- ChildStack ---

std::vector<Control*>& ChildStack::LayerOf(const Control* c) { return c->Windowed() ? windowed_ : light_; }

void ChildStack::Add(Control* c) { LayerOf(c).push_back(c); }

void ChildStack::Remove(const Control* c) {
  // A control is in its layer once. The search runs from the top: a window
  // going away destroys its controls in the reverse order of their making,
  // so each is found at once and nothing after it moves (a scan of the whole
  // layer for every control made the unload of the table window quadratic).
  auto& layer = LayerOf(c);
  auto it = std::find(layer.rbegin(), layer.rend(), c);
  if (it != layer.rend()) layer.erase(std::next(it).base());
}

void ChildStack::ToFront(Control* c) {
  Remove(c);
  LayerOf(c).push_back(c);
}

void ChildStack::ToBack(Control* c) {
  Remove(c);
  auto& layer = LayerOf(c);
  layer.insert(layer.begin(), c);
}

int ChildStack::Position(const Control* c) const {
  auto order = FrontToBack();
  auto it = std::find(order.begin(), order.end(), c);
  return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

std::vector<Control*> ChildStack::FrontToBack() const {
  std::vector<Control*> out(windowed_.rbegin(), windowed_.rend());
  out.insert(out.end(), light_.rbegin(), light_.rend());
  return out;
}

std::vector<Control*> ChildStack::BackToFront() const {
  std::vector<Control*> out(light_.begin(), light_.end());
  out.insert(out.end(), windowed_.begin(), windowed_.end());
  return out;
}

// --- Container ---

Container::~Container() = default;

void Container::ReleaseChildren() {
  for (Control* c : children_.BackToFront()) c->SetContainer(c->window());
}

// --- Window ---

Window::Window(Desktop& desktop, std::u16string name)
    : desktop_(desktop), name_(std::move(name)), hWnd_(desktop.NewHandle()), wndProc_(desktop.DefaultWndProc()) {}

Window::~Window() {
  // Controls are members of the window class and are gone by now.
  ReleaseChildren();
}

void Window::SetWidth(float v) {
  desktop_.Changed();
  if (v == width_) return;
  width_ = v;
  RaiseResize();
}

void Window::SetHeight(float v) {
  desktop_.Changed();
  if (v == height_) return;
  height_ = v;
  RaiseResize();
}

void Window::Move(float left, float top, float width, float height) {
  desktop_.Changed();
  left_ = left;
  top_ = top;
  bool sized = width != width_ || height != height_;
  width_ = width;
  height_ = height;
  if (sized) RaiseResize();
}

void Window::RaiseResize() {
  if (!loaded_) return;
  Desktop::EventScope scope(desktop_);
  Form_Resize();
}

void Window::SetVisible(bool v) {
  desktop_.Changed();
  if (!loaded_) return;
  if (v == visible_) {
    if (v) desktop_.BringToFront(*this);
    return;
  }
  visible_ = v;
  if (!v) {
    if (desktop_.activeWindow_ == hWnd_) desktop_.activeWindow_ = 0;
    return;
  }
  desktop_.BringToFront(*this);
  desktop_.activeWindow_ = hWnd_;
  ++desktop_.activations_;
  if (!everShown_) {
    everShown_ = true;
    RaiseResize();
  }
}

bool Window::Unload() { return desktop_.Unload(*this); }

void Window::SetFocus() {
  desktop_.Changed();
  if (!loaded_ || !visible_ || !enabled_) Raise(kErrInvalidCall, "window cannot take the focus");
  desktop_.BringToFront(*this);
  desktop_.activeWindow_ = hWnd_;
  ++desktop_.activations_;
}

void Window::Form_SystemCommand(int32_t command) { desktop_.SendMessageA(hWnd_, WM_SYSCOMMAND, command, 0); }

bool Desktop::SystemCommand(Window& w, int32_t command) {
  if (!w.loaded_) return false;
  EventScope scope(*this);
  w.Form_SystemCommand(command);
  return true;
}

bool Desktop::SystemMove(Window& w, float left, float top) {
  Changed();
  if (!w.loaded_) return false;
  w.left_ = left;
  w.top_ = top;
  return true;
}

void Window::SetWindowState(int16_t state) {
  desktop_.Changed();
  if (state != vbMinimized && state != vbMaximized) state = vbNormal;
  if (state == windowState_) return;
  windowState_ = state;
  RaiseResize();
}

bool Window::Layered() const { return (exStyle_ & WS_EX_LAYERED) != 0; }

void Window::PaintPicture(const Picture& picture, float x, float y, float width, float height, float srcX,
                          float srcY, float srcWidth, float srcHeight) {
  desktop_.Changed();
  paintCalls_.push_back({picture, x, y, width, height, srcX, srcY, srcWidth, srcHeight});
}

Control* Window::FindControl(std::u16string_view name, int index) const {
  for (Control* c : controls_)
    if (c->Name() == name && c->Index() == index) return c;
  return nullptr;
}

void Window::StopTimers() {
  for (TimerControl* t : timers_) t->SetEnabled(false);
}

// --- Desktop ---

Desktop::Desktop(EventLoop& loop, ScreenInfo s) : screen(s), loop_(loop) {
  defaultProc_ = AddWndProc(
      [this](int32_t hWnd, uint32_t msg, int32_t w, int32_t l) { return RunDefault(hWnd, msg, w, l); });
}

Desktop::~Desktop() {
  deadControls_.clear();
  deadWindows_.clear();
  while (!loaded_.empty()) loaded_.pop_back();
}

Desktop::EventScope::~EventScope() {
  if (--d_.eventDepth_ == 0) d_.Sweep();
}

void Desktop::Sweep() {
  // Freeing may run destructors that open scopes of their own.
  ++eventDepth_;
  while (!deadControls_.empty() || !deadWindows_.empty()) {
    auto controls = std::move(deadControls_);
    controls.clear();
    auto windows = std::move(deadWindows_);
    windows.clear();
  }
  --eventDepth_;
}

void Desktop::Retire(std::unique_ptr<Control> control) {
  Changed();
  if (!control) return;
  control->SetVisible(false);
  Window& w = control->window();
  if (w.activeControl_ == control.get()) w.activeControl_ = nullptr;
  deadControls_.push_back(std::move(control));
  if (eventDepth_ == 0) Sweep();
}

int32_t Desktop::GetDeviceCaps(int32_t index) const {
  switch (index) {
    case BITSPIXEL: return screen.bitsPerPixel;
    case HORZRES: return screen.widthPx;
    case VERTRES: return screen.heightPx;
    default: return 0;
  }
}

OsVersionInfo Desktop::GetVersionExA() const {
  return {screen.platformId, screen.majorVersion, screen.minorVersion};
}

Window& Desktop::Load(std::unique_ptr<Window> window) {
  Changed();
  Window& w = *window;
  if (w.loaded_) return w;
  w.loaded_ = true;
  loaded_.push_back(std::move(window));
  EventScope scope(*this);
  w.Form_Load();
  return w;
}

bool Desktop::Unload(Window& w) {
  Changed();
  if (!w.loaded_) return true;
  EventScope scope(*this);
  int16_t cancel = 0;
  w.Form_Unload(cancel);
  if (cancel != 0 || !w.loaded_) return cancel == 0;
  w.StopTimers();
  w.visible_ = false;
  w.loaded_ = false;
  w.activeControl_ = nullptr;
  if (activeWindow_ == w.hWnd_) activeWindow_ = 0;
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), w.hWnd_), stacking_.end());
  auto it = std::find_if(loaded_.begin(), loaded_.end(), [&](const auto& p) { return p.get() == &w; });
  if (it != loaded_.end()) {
    deadWindows_.push_back(std::move(*it));
    loaded_.erase(it);
  }
  return true;
}

std::vector<Window*> Desktop::Windows() const {
  std::vector<Window*> out;
  for (const auto& w : loaded_) out.push_back(w.get());
  return out;
}

Window* Desktop::FindByName(std::u16string_view name) const {
  for (const auto& w : loaded_)
    if (w->Name() == name) return w.get();
  return nullptr;
}

Window* Desktop::Find(int32_t hWnd) const {
  if (hWnd == 0) return nullptr;
  for (const auto& w : loaded_)
    if (w->hWnd_ == hWnd) return w.get();
  return nullptr;
}

std::vector<Window*> Desktop::FindByCaption(std::u16string_view caption) const {
  std::vector<Window*> out;
  for (const auto& w : loaded_)
    if (w->caption_ == caption) out.push_back(w.get());
  return out;
}

Window* Desktop::FindByTag(std::u16string_view tag) const {
  for (const auto& w : loaded_)
    if (w->tag_ == tag) return w.get();
  return nullptr;
}

std::vector<int32_t> Desktop::StackingOrder() const {
  std::vector<int32_t> out;
  for (bool topmost : {true, false})
    for (int32_t h : stacking_)
      if (Window* w = Find(h); w && w->topmost_ == topmost) out.push_back(h);
  return out;
}

void Desktop::BringToFront(Window& w) {
  Changed();
  stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), w.hWnd_), stacking_.end());
  stacking_.insert(stacking_.begin(), w.hWnd_);
}

int32_t Desktop::AddWndProc(WndProc proc) {
  int32_t address = nextProc_;
  nextProc_ += 0x10;
  procs_[address] = std::move(proc);
  return address;
}

int32_t Desktop::GetWindowLongA(int32_t hWnd, int32_t index) const {
  if (Window* w = Find(hWnd)) {
    if (index == GWL_WNDPROC) return w->wndProc_;
    if (index == GWL_EXSTYLE) return w->exStyle_ | (w->topmost_ ? WS_EX_TOPMOST : 0);
  }
  return 0;
}

int32_t Desktop::SetWindowLongA(int32_t hWnd, int32_t index, int32_t value) {
  Changed();
  Window* w = Find(hWnd);
  if (!w) return 0;
  int32_t previous = GetWindowLongA(hWnd, index);
  if (index == GWL_WNDPROC) {
    w->wndProc_ = value;
  } else if (index == GWL_EXSTYLE) {
    w->exStyle_ = value & ~WS_EX_TOPMOST;
    if (!w->Layered()) w->alpha_ = 255;
  }
  return previous;
}

int32_t Desktop::CallWindowProcA(int32_t proc, int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
  auto it = procs_.find(proc);
  if (it == procs_.end()) return 0;
  WndProc fn = it->second;
  return fn(hWnd, msg, wParam, lParam);
}

int32_t Desktop::SendMessageA(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
  Window* w = Find(hWnd);
  if (!w) return 0;
  EventScope scope(*this);
  return CallWindowProcA(w->wndProc_, hWnd, msg, wParam, lParam);
}

bool Desktop::PostMessageA(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
  if (!Find(hWnd)) return false;
  loop_.Post([this, hWnd, msg, wParam, lParam] { SendMessageA(hWnd, msg, wParam, lParam); });
  return true;
}

int32_t Desktop::FindWindowA(std::u16string_view title) const {
  for (const auto& w : loaded_)
    if (w->caption_ == title) return w->hWnd_;
  return 0;
}

int32_t Desktop::RunDefault(int32_t hWnd, uint32_t msg, int32_t wParam, int32_t lParam) {
  (void)lParam;
  Window* w = Find(hWnd);
  if (!w) return 0;
  if (msg == WM_SYSCOMMAND) {
    switch (wParam & 0xFFF0) {
      case SC_RESTORE:
        if (!w->visible_) w->SetVisible(true);
        w->SetWindowState(vbNormal);
        break;
      case SC_MINIMIZE: w->SetWindowState(vbMinimized); break;
      case SC_MAXIMIZE: w->SetWindowState(vbMaximized); break;
      case SC_MOVE: ++w->movesStarted_; break;  // 0xF012: the move by the title bar
      case SC_CLOSE: w->Unload(); break;
      default: break;
    }
  } else if (msg == WM_NCLBUTTONDOWN && wParam == HTCAPTION) {
    ++w->movesStarted_;
  } else if (msg == WM_CLOSE) {
    w->Unload();
  }
  return 0;
}

bool Desktop::SetWindowPos(int32_t hWnd, int32_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                           int32_t flags) {
  Changed();
  Window* w = Find(hWnd);
  if (!w) return false;
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST) {
      w->topmost_ = true;
      BringToFront(*w);
    } else if (insertAfter == HWND_NOTOPMOST) {
      w->topmost_ = false;
      BringToFront(*w);
    } else if (insertAfter == HWND_TOP) {
      BringToFront(*w);
    } else if (insertAfter == HWND_BOTTOM) {
      w->topmost_ = false;
      stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), hWnd), stacking_.end());
      stacking_.push_back(hWnd);
    }
  }
  if (!(flags & SWP_NOMOVE)) {
    w->left_ = static_cast<float>(x) * kTwipsPerPixel;
    w->top_ = static_cast<float>(y) * kTwipsPerPixel;
  }
  if (!(flags & SWP_NOSIZE))
    w->Move(w->left_, w->top_, static_cast<float>(cx) * kTwipsPerPixel, static_cast<float>(cy) * kTwipsPerPixel);
  if (flags & SWP_SHOWWINDOW) w->SetVisible(true);
  if (flags & SWP_HIDEWINDOW) w->SetVisible(false);
  return true;
}

bool Desktop::SetLayeredWindowAttributes(int32_t hWnd, Colour key, int32_t alpha, int32_t flags) {
  Changed();
  Window* w = Find(hWnd);
  if (!w || !w->Layered()) return false;
  w->layeredKey_ = key;
  w->layeredFlags_ = flags;
  if (flags & LWA_ALPHA) w->alpha_ = std::clamp(alpha, 0, 255);
  return true;
}

bool Desktop::SetWindowRgn(int32_t hWnd, const Region* region, bool redraw) {
  Changed();
  (void)redraw;
  Window* w = Find(hWnd);
  if (!w) return false;
  w->hasRegion_ = region != nullptr;
  w->region_ = region ? *region : Region{};
  return true;
}

// --- Input ---

bool Desktop::CanReceive(const Control& c) const {
  return c.Visible() && c.Enabled() && c.container().PassesInput() && c.window().PassesInput();
}

bool Desktop::MouseDown(Control& c, int16_t button, int16_t shift, float x, float y) {
  Changed();
  if (!CanReceive(c)) return false;
  EventScope scope(*this);
  activeWindow_ = c.window().hWnd_;
  if (c.CanFocus()) SetFocus(c);
  if (CanReceive(c)) c.RaiseMouseDown(button, shift, x, y);
  if (CanReceive(c)) c.TakePointer(Control::PointerAction::Down, button, shift, x, y, 0);
  return true;
}

bool Desktop::MouseMove(Control& c, int16_t button, int16_t shift, float x, float y) {
  if (!CanReceive(c)) return false;
  EventScope scope(*this);
  c.RaiseMouseMove(button, shift, x, y);
  if (CanReceive(c)) c.TakePointer(Control::PointerAction::Move, button, shift, x, y, 0);
  return true;
}

bool Desktop::MouseUp(Control& c, int16_t button, int16_t shift, float x, float y) {
  if (!CanReceive(c)) return false;
  EventScope scope(*this);
  c.RaiseMouseUp(button, shift, x, y);
  if (CanReceive(c)) c.TakePointer(Control::PointerAction::Up, button, shift, x, y, 0);
  return true;
}

bool Desktop::MouseWheel(Control& c, int32_t steps, int16_t shift, float x, float y) {
  if (!CanReceive(c)) return false;
  EventScope scope(*this);
  c.TakePointer(Control::PointerAction::Wheel, 0, shift, x, y, steps);
  return true;
}

bool Desktop::Click(Control& c) {
  if (!CanReceive(c)) return false;
  EventScope scope(*this);
  c.RaiseClick();
  return true;
}

bool Desktop::DblClick(Control& c) {
  if (!CanReceive(c)) return false;
  EventScope scope(*this);
  c.RaiseDblClick();
  return true;
}

namespace {
float ToScale(const Window& w, float twips) { return twips / kTwipsPerPixel * w.UnitsPerPixel(); }
}  // namespace

bool Desktop::FormMouseDown(Window& w, int16_t button, int16_t shift, float x, float y) {
  Changed();
  if (!CanReceive(w)) return false;
  EventScope scope(*this);
  activeWindow_ = w.hWnd_;
  w.Form_MouseDown(button, shift, ToScale(w, x), ToScale(w, y));
  return true;
}

bool Desktop::FormMouseMove(Window& w, int16_t button, int16_t shift, float x, float y) {
  if (!CanReceive(w)) return false;
  EventScope scope(*this);
  w.Form_MouseMove(button, shift, ToScale(w, x), ToScale(w, y));
  return true;
}

bool Desktop::FormMouseUp(Window& w, int16_t button, int16_t shift, float x, float y) {
  if (!CanReceive(w)) return false;
  EventScope scope(*this);
  w.Form_MouseUp(button, shift, ToScale(w, x), ToScale(w, y));
  return true;
}

bool Desktop::FormClick(Window& w) {
  if (!CanReceive(w)) return false;
  EventScope scope(*this);
  w.Form_Click();
  return true;
}

bool Desktop::FormDblClick(Window& w) {
  if (!CanReceive(w)) return false;
  EventScope scope(*this);
  w.Form_DblClick();
  return true;
}

bool Desktop::KeyDown(Window& w, int16_t keyCode, int16_t shift) {
  if (!CanReceive(w)) return false;
  EventScope scope(*this);
  Control* focus = w.activeControl_ && CanReceive(*w.activeControl_) ? w.activeControl_ : nullptr;
  if (w.keyPreview_ || !focus) {
    w.Form_KeyDown(keyCode, shift);
    if (keyCode == 0 || !focus) return true;
  }
  // The key belongs to the focused control already: it gets it while it
  // keeps the focus, even when the window's handler hid or minimised the
  // window meanwhile.
  if (focus == w.activeControl_ && w.IsLoaded()) focus->RaiseKeyDown(keyCode, shift);
  if (keyCode != 0 && focus == w.activeControl_ && CanReceive(*focus)) focus->TakeKeyDown(keyCode, shift);
  return true;
}

bool Desktop::KeyPress(Window& w, int16_t keyAscii) {
  if (!CanReceive(w)) return false;
  EventScope scope(*this);
  Control* focus = w.activeControl_ && CanReceive(*w.activeControl_) ? w.activeControl_ : nullptr;
  if (w.keyPreview_ || !focus) {
    w.Form_KeyPress(keyAscii);
    if (keyAscii == 0 || !focus) return true;
  }
  if (focus != w.activeControl_ || !CanReceive(*focus)) return true;
  focus->RaiseKeyPress(keyAscii);
  if (keyAscii != 0 && focus == w.activeControl_) focus->TakeCharacter(keyAscii);
  return true;
}

void Desktop::SetFocus(Control& c) {
  Changed();
  if (!c.CanFocus() || !CanReceive(c)) Raise(kErrInvalidCall, "control cannot take the focus");
  Window& w = c.window();
  Control* previous = w.activeControl_;
  if (previous == &c) return;
  EventScope scope(*this);
  w.activeControl_ = &c;
  if (previous) previous->RaiseLostFocus();
  if (w.activeControl_ == &c) c.RaiseGotFocus();
}

namespace {
Control* HitIn(const Container& box, float xPx, float yPx) {
  for (Control* c : box.Children().FrontToBack()) {
    if (!c->Visible() || !c->Enabled()) continue;
    float l = c->AbsLeftPx(), t = c->AbsTopPx();
    if (xPx < l || yPx < t || xPx >= l + c->WidthPx() || yPx >= t + c->HeightPx()) continue;
    if (auto* inner = dynamic_cast<const PictureBox*>(c)) {
      if (Control* hit = HitIn(*inner, xPx, yPx)) return hit;
    }
    return c;
  }
  return nullptr;
}
}  // namespace

Control* Desktop::HitTest(const Window& w, float x, float y) const {
  return HitIn(w, x / kTwipsPerPixel, y / kTwipsPerPixel);
}

}  // namespace qv
