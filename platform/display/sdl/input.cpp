// The display's input: the screen's events reach the model as the mouse,
// keys and window manager would move the design's windows and controls.
#include <SDL2/SDL.h>

#include "platform/display/sdl/sdl_display.h"
#include "platform/text/gbk.h"

namespace qv::sdl_display {
namespace {

int16_t VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<int16_t>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<int16_t>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<int16_t>(112 + (k - SDLK_F1));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<int16_t>(97 + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_KP_0: return 96;
    default: return 0;
  }
}

int16_t ShiftState(Uint16 mod) {
  int16_t s = 0;
  if (mod & KMOD_SHIFT) s |= vbShiftMask;
  if (mod & KMOD_CTRL) s |= vbCtrlMask;
  if (mod & KMOD_ALT) s |= vbAltMask;
  return s;
}

int16_t ButtonOf(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return vbLeftButton;
    case SDL_BUTTON_RIGHT: return vbRightButton;
    case SDL_BUTTON_MIDDLE: return vbMiddleButton;
    default: return 0;
  }
}

int16_t ButtonsOf(Uint32 state) {
  int16_t b = 0;
  if (state & SDL_BUTTON_LMASK) b |= vbLeftButton;
  if (state & SDL_BUTTON_RMASK) b |= vbRightButton;
  if (state & SDL_BUTTON_MMASK) b |= vbMiddleButton;
  return b;
}

}  // namespace

int SdlDisplay::PumpInput() {
  if (xBroken_) Lost("the screen went away");
  if (!desktop_ || lost_) return 0;
  int n = 0;
  SDL_Event e;
  // Events that arrive while these run (a nested pump) are taken there.
  while (!lost_ && desktop_ && SDL_PollEvent(&e)) {
    ++n;
    Dispatch(e);
  }
  // What the handlers asked of the screen goes out at the next pass.
  if (n > 0) talked_ = true;
  return n;
}

void SdlDisplay::Dispatch(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: OnButton(e.button, true); break;
    case SDL_MOUSEBUTTONUP: OnButton(e.button, false); break;
    case SDL_MOUSEMOTION: OnMotion(e.motion); break;
    case SDL_MOUSEWHEEL: OnWheel(e.wheel); break;
    case SDL_KEYDOWN: OnKey(e.key); break;
    case SDL_TEXTINPUT: OnText(e.text); break;
    case SDL_WINDOWEVENT: OnWindowEvent(e.window); break;
    default:
      break;
  }
}

// What the window manager did to a window reaches the model as the window's
// own buttons and title bar would do it; what the display itself asked for
// (its own minimise, restore and moves) comes back and changes nothing.
void SdlDisplay::OnWindowEvent(const SDL_WindowEvent& e) {
  int32_t hWnd = 0;
  RealWindow* rw = nullptr;
  for (auto& [h, r] : windows_)
    if (r.win && SDL_GetWindowID(r.win) == e.windowID) hWnd = h, rw = &r;
  Window* w = rw ? desktop_->Find(hWnd) : nullptr;
  if (!rw || !w) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      rw->drawn = false;
      stale_ = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (rw->minimised) break;
      rw->minimised = true;
      if (w->WindowState() != vbMinimized) desktop_->SystemCommand(*w, static_cast<int32_t>(SC_MINIMIZE));
      break;
    case SDL_WINDOWEVENT_RESTORED:
      rw->drawn = false;
      stale_ = true;
      if (!rw->minimised) break;
      rw->minimised = false;
      if (w->WindowState() == vbMinimized) desktop_->SystemCommand(*w, static_cast<int32_t>(SC_RESTORE));
      break;
    case SDL_WINDOWEVENT_CLOSE:
      desktop_->SystemCommand(*w, SC_CLOSE);
      break;
    case SDL_WINDOWEVENT_MOVED: {
      auto asked = std::find(rw->asked.begin(), rw->asked.end(), std::make_pair(e.data1, e.data2));
      if (asked != rw->asked.end()) {
        rw->asked.erase(rw->asked.begin(), asked + 1);
        break;
      }
      if (rw->minimised || (e.data1 == rw->bounds.left && e.data2 == rw->bounds.top)) break;
      int dx = e.data1 - rw->bounds.left, dy = e.data2 - rw->bounds.top;
      rw->bounds = {e.data1, e.data2, rw->bounds.right + dx, rw->bounds.bottom + dy};
      desktop_->SystemMove(*w, static_cast<float>(e.data1) * kTwipsPerPixel, static_cast<float>(e.data2) * kTwipsPerPixel);
      break;
    }
    default:
      break;
  }
}

bool SdlDisplay::StillThere(Window& w, Control* c) const {
  if (!w.IsLoaded()) return false;
  if (!c) return true;
  const auto& all = w.Controls();
  return std::find(all.begin(), all.end(), c) != all.end();
}

void SdlDisplay::OnButton(const SDL_MouseButtonEvent& e, bool down) {
  Window* w = WindowOfId(e.windowID);
  int16_t button = ButtonOf(e.button);
  if (!w || button == 0) return;
  // While a message box is open the mouse works in it alone.
  if (int32_t modal = desktop_->ModalWindow(); modal && w->hWnd() != modal) return;
  int16_t shift = ShiftState(static_cast<Uint16>(SDL_GetModState()));
  float x = static_cast<float>(e.x), y = static_cast<float>(e.y);
  if (down) {
    if (drag_.active) return;
    // A window manager raises the window it is clicked in: the next pass
    // puts the windows back in the model's order (the dialect hint, which
    // the model keeps in front of the chooser, comes back over it).
    if (x11_ && (stack_.empty() || stack_.back() != w->hWnd())) {
      stack_.erase(std::remove(stack_.begin(), stack_.end(), w->hWnd()), stack_.end());
      stack_.push_back(w->hWnd());
      stale_ = true;
    }
    Control* c = desktop_->HitTest(*w, x * kTwipsPerPixel, y * kTwipsPerPixel);
    capture_ = {w->hWnd(), c, true};
    int movesBefore = w->MovesStarted();
    int32_t hWnd = w->hWnd();
    if (c) {
      float cx = (x - c->AbsLeftPx()) * kTwipsPerPixel, cy = (y - c->AbsTopPx()) * kTwipsPerPixel;
      if (e.clicks >= 2) {
        // The second press still presses (a list selects the row under it
        // or pages again) before the double-click.
        if (desktop_->CanReceive(*c)) c->TakePointer(Control::PointerAction::Down, button, shift, cx, cy, 0);
        if (StillThere(*w, c)) desktop_->DblClick(*c);
      } else {
        desktop_->MouseDown(*c, button, shift, cx, cy);
      }
    } else if (e.clicks >= 2) {
      desktop_->FormDblClick(*w);
    } else {
      desktop_->FormMouseDown(*w, button, shift, x * kTwipsPerPixel, y * kTwipsPerPixel);
    }
    // The title bar asked the system to move the window with the mouse.
    Window* still = desktop_->Find(hWnd);
    if (still && still->IsLoaded() && still->MovesStarted() != movesBefore) {
      capture_ = {};
      // Where the press was on the screen: the pointer may have moved on
      // since.
      int wx = 0, wy = 0;
      if (SDL_Window* sw = SDL_GetWindowFromID(e.windowID)) SDL_GetWindowPosition(sw, &wx, &wy);
      drag_ = {true, hWnd, wx + e.x, wy + e.y, still->Left(), still->Top()};
    }
    return;
  }
  if (drag_.active) {
    drag_ = {};
    return;
  }
  Window* cw = capture_.active ? desktop_->Find(capture_.hWnd) : w;
  Control* c = capture_.active ? capture_.control : desktop_->HitTest(*w, x * kTwipsPerPixel, y * kTwipsPerPixel);
  capture_ = {};
  if (!cw || !StillThere(*cw, c)) return;
  // Coordinates relative to the captured window.
  if (cw != w) {
    int wx = 0, wy = 0, cx0 = 0, cy0 = 0;
    SDL_GetWindowPosition(SDL_GetWindowFromID(e.windowID), &wx, &wy);
    auto it = windows_.find(cw->hWnd());
    if (it != windows_.end() && it->second.win) SDL_GetWindowPosition(it->second.win, &cx0, &cy0);
    x += static_cast<float>(wx - cx0);
    y += static_cast<float>(wy - cy0);
  }
  if (c) {
    float cx = (x - c->AbsLeftPx()) * kTwipsPerPixel, cy = (y - c->AbsTopPx()) * kTwipsPerPixel;
    bool inside = cx >= 0 && cy >= 0 && cx < c->WidthPx() * kTwipsPerPixel && cy < c->HeightPx() * kTwipsPerPixel;
    int32_t hWnd = cw->hWnd();
    desktop_->MouseUp(*c, button, shift, cx, cy);
    Window* again = desktop_->Find(hWnd);
    if (inside && e.clicks < 2 && again && StillThere(*again, c)) desktop_->Click(*c);
  } else {
    int32_t hWnd = cw->hWnd();
    desktop_->FormMouseUp(*cw, button, shift, x * kTwipsPerPixel, y * kTwipsPerPixel);
    Window* again = desktop_->Find(hWnd);
    if (e.clicks < 2 && again && again->IsLoaded()) desktop_->FormClick(*again);
  }
}

void SdlDisplay::OnMotion(const SDL_MouseMotionEvent& e) {
  if (drag_.active) {
    Window* w = desktop_->Find(drag_.hWnd);
    if (!w || !w->IsLoaded()) {
      drag_ = {};
      return;
    }
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    w->SetLeft(drag_.left + static_cast<float>(gx - drag_.mouseX) * kTwipsPerPixel);
    w->SetTop(drag_.top + static_cast<float>(gy - drag_.mouseY) * kTwipsPerPixel);
    return;
  }
  int16_t buttons = ButtonsOf(e.state);
  int16_t shift = ShiftState(static_cast<Uint16>(SDL_GetModState()));
  float x = static_cast<float>(e.x), y = static_cast<float>(e.y);
  Window* w = capture_.active ? desktop_->Find(capture_.hWnd) : WindowOfId(e.windowID);
  if (!w || !w->IsLoaded()) return;
  if (int32_t modal = desktop_->ModalWindow(); modal && w->hWnd() != modal) return;
  Control* c = capture_.active ? capture_.control : desktop_->HitTest(*w, x * kTwipsPerPixel, y * kTwipsPerPixel);
  if (!StillThere(*w, c)) return;
  UpdateCursor(c);
  if (c) {
    desktop_->MouseMove(*c, buttons, shift, (x - c->AbsLeftPx()) * kTwipsPerPixel, (y - c->AbsTopPx()) * kTwipsPerPixel);
  } else {
    desktop_->FormMouseMove(*w, buttons, shift, x * kTwipsPerPixel, y * kTwipsPerPixel);
  }
}

// The wheel turns over the control under the pointer.
void SdlDisplay::OnWheel(const SDL_MouseWheelEvent& e) {
  Window* w = WindowOfId(e.windowID);
  if (!w || drag_.active) return;
  if (int32_t modal = desktop_->ModalWindow(); modal && w->hWnd() != modal) return;
  int32_t steps = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
  if (steps == 0) return;
  float x = static_cast<float>(e.mouseX), y = static_cast<float>(e.mouseY);
  Control* c = desktop_->HitTest(*w, x * kTwipsPerPixel, y * kTwipsPerPixel);
  if (!c) return;
  desktop_->MouseWheel(*c, steps, ShiftState(static_cast<Uint16>(SDL_GetModState())),
                       (x - c->AbsLeftPx()) * kTwipsPerPixel, (y - c->AbsTopPx()) * kTwipsPerPixel);
}

void SdlDisplay::UpdateCursor(Control* c) {
  int16_t shape = c ? c->MousePointer() : int16_t{vbDefault};
  int32_t iconKey = 0;
  if (shape == vbCustom && c) iconKey = c->MouseIcon().resourceId;
  int16_t want = static_cast<int16_t>(shape == vbCustom ? 1000 + (iconKey & 0x3FFF) : shape);
  if (want == cursorShape_) return;
  cursorShape_ = want;
  SDL_Cursor* next = nullptr;
  if (shape == vbCustom) {
    auto it = customCursors_.find(iconKey);
    if (it == customCursors_.end()) {
      SurfacePtr temporary;
      SDL_Surface* pic = iconKey ? PictureSurface(c->MouseIcon(), temporary) : nullptr;
      SDL_Cursor* made = pic ? SDL_CreateColorCursor(pic, 0, 0) : SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
      it = customCursors_.emplace(iconKey, made).first;
    }
    next = it->second;
  } else {
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = SDL_CreateSystemCursor(shape == vbSizeAll ? SDL_SYSTEM_CURSOR_SIZEALL : SDL_SYSTEM_CURSOR_ARROW);
    next = cursor_;
  }
  if (next) SDL_SetCursor(next);
}

void SdlDisplay::OnKey(const SDL_KeyboardEvent& e) {
  Window* w = WindowOfId(e.windowID);
  if (!w) w = desktop_->ActiveWindow();
  // While a message box is open the keys go to it.
  if (int32_t modal = desktop_->ModalWindow()) w = desktop_->Find(modal);
  if (!w) return;
  int16_t code = VirtualKey(e.keysym.sym);
  if (code == 0) return;
  int16_t shift = ShiftState(e.keysym.mod);
  int32_t hWnd = w->hWnd();
  desktop_->KeyDown(*w, code, shift);
  // The keys that type a control character of their own.
  if (code == 8 || code == 13 || code == 27) {
    Window* again = desktop_->Find(hWnd);
    if (again && again->IsLoaded()) desktop_->KeyPress(*again, code);
  }
}

void SdlDisplay::OnText(const SDL_TextInputEvent& e) {
  Window* w = WindowOfId(e.windowID);
  if (!w) w = desktop_->ActiveWindow();
  // While a message box is open the keys go to it.
  if (int32_t modal = desktop_->ModalWindow()) w = desktop_->Find(modal);
  if (!w) return;
  int32_t hWnd = w->hWnd();
  std::u16string text = Utf8ToText(e.text);
  for (char16_t ch : text) {
    Window* again = desktop_->Find(hWnd);
    if (!again || !again->IsLoaded()) return;
    int16_t code = 0;
    if (ch < 0x80) {
      code = static_cast<int16_t>(ch);
    } else {
      // A two-byte character goes as its GBK code; one GBK cannot write is
      // dropped.
      std::string gbk = TextToGbk(std::u16string_view(&ch, 1));
      if (gbk.size() != 2) continue;
      code = static_cast<int16_t>((static_cast<uint8_t>(gbk[0]) << 8) | static_cast<uint8_t>(gbk[1]));
    }
    desktop_->KeyPress(*again, code);
  }
}

}  // namespace qv::sdl_display
