// The display through SDL2 and SDL2_ttf (see platform/display/display_backend.h).
//
// Every window is drawn in software into the real window's own surface;
// pictures are decoded once (by the decoder the program hands over: the
// animated picture control's, which the client has and fuzzes anyway, so the
// program links no second GIF library) into surfaces kept by what they came
// from, and texts are
// rendered once per text, font and colour. Under X11 the connection's
// descriptor goes to the event loop and window regions become shaped
// windows; other video drivers (offscreen, dummy) draw the same pixels and
// take their input when the loop passes.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "platform/display/display_backend.h"
#include "platform/display/display_resample.h"
#include "platform/display/display_x11.h"
#include "platform/loop/event_loop.h"
#include "platform/text/gbk.h"

namespace qv {

std::vector<std::string> DisplayFontCandidates() {
  if (const char* f = std::getenv("QUONVALE_FONT"); f && *f) return {f};
  std::vector<std::string> out;
  out.emplace_back("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  out.emplace_back("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  out.emplace_back("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
  return out;
}

bool DisplayWanted(const std::vector<std::string>& args, const char* display, const char* waylandDisplay,
                   const char* headlessEnv) {
  if (headlessEnv && *headlessEnv && std::strcmp(headlessEnv, "0") != 0) return false;
  for (const auto& a : args)
    if (a == "--headless") return false;
  return (display && *display) || (waylandDisplay && *waylandDisplay);
}

bool TakeHeadlessSwitch(int& argc, char** argv) {
  bool found = false;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) {
      found = true;
      continue;
    }
    argv[out++] = argv[i];
  }
  if (out < argc) argv[out] = nullptr;
  argc = out;
  return found;
}

namespace {

}  // namespace
}  // namespace qv

// The leak checker's switch, when the program runs under one.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace qv {
namespace {

// The first showing of a window surface makes the X library set up records
// for the connection (the shared-memory image extension) that it frees only
// with the connection, after the leak checker has looked: they are not
// counted.
int ShowSurface(SDL_Window* w, const SDL_Rect& part) {
  if (__lsan_disable) __lsan_disable();
  int r = SDL_UpdateWindowSurfaceRects(w, &part, 1);
  if (__lsan_enable) __lsan_enable();
  return r;
}

void SayOnce(std::set<std::string>& said, const std::string& what) {
  if (said.insert(what).second) std::fprintf(stderr, "quonvale: display: %s\n", what.c_str());
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

SDL_Rect ToSdl(const RectPx& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Pixels 0x00RRGGBB with a transparent mask, as an ARGB surface.
SurfacePtr ArgbSurface(int32_t w, int32_t h) {
  if (w <= 0 || h <= 0 || w > kMaxDisplayExtent || h > kMaxDisplayExtent) return nullptr;
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (s) SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
  return s;
}

// A decoded picture as an ARGB surface.
SurfacePtr FromDecoded(const DecodedPicture& d) {
  if (d.argb.size() < static_cast<size_t>(d.width) * static_cast<size_t>(d.height)) return nullptr;
  SurfacePtr s = ArgbSurface(d.width, d.height);
  if (!s) return nullptr;
  for (int32_t y = 0; y < d.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    std::copy_n(d.argb.begin() + static_cast<ptrdiff_t>(y) * d.width, d.width, row);
  }
  return s;
}

// A picture shown at another size is resampled with a linear filter, so
// that a shrunk card keeps its index readable; then it is blended in.
SurfacePtr StretchLinear(SDL_Surface* src, SDL_Rect cut, int32_t w, int32_t h) {
  SurfacePtr out = ArgbSurface(w, h);
  SurfacePtr argb(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
  if (!out || !argb || SDL_SoftStretchLinear(argb.get(), &cut, out.get(), nullptr) != 0) return nullptr;
  return out;
}

SurfacePtr FromColours(const Picture& p) {
  if (!p.HasPixels() || p.pixels->size() < static_cast<size_t>(p.width) * static_cast<size_t>(p.height)) return nullptr;
  SurfacePtr s = ArgbSurface(p.width, p.height);
  if (!s) return nullptr;
  for (int32_t y = 0; y < p.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    for (int32_t x = 0; x < p.width; ++x) row[x] = 0xFF000000u | ResolveColour((*p.pixels)[static_cast<size_t>(y) * p.width + x] & 0xFFFFFF);
  }
  return s;
}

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

struct RealWindow {
  SDL_Window* win = nullptr;
  RectPx bounds;
  std::string caption;
  bool shown = false;
  bool minimised = false;
  bool topmost = false;
  int32_t alpha = 255;
  bool drawn = false;
  std::vector<RectPx> region;
  bool hasRegion = false;
  // The native window the shape was last given to: SDL may replace the
  // native window when it makes the window's surface.
  uint64_t shapedXid = 0;
  bool shapePending = false;
  bool iconSet = false;
  // Places the display asked for and the window system has not reported
  // yet: a report of one of them is no move by the window manager.
  std::vector<std::pair<int, int>> asked;
  std::vector<DrawStep> steps;
};

class SdlDisplay final : public DisplayBackend {
 public:
  explicit SdlDisplay(PictureDecoder decoder) : decoder_(std::move(decoder)) {}
  ~SdlDisplay() override;
  bool Open();

  ScreenInfo Screen() const override { return screen_; }
  void Attach(Desktop& desktop) override;
  void Detach() override;
  void SetHostPainter(ControlKind kind, HostPainter painter) override { painters_[kind] = std::move(painter); }
  int Present() override;
  int PumpInput() override;
  std::optional<Pixels> ReadWindow(int32_t hWnd) override;
  uint64_t NativeWindowId(int32_t hWnd) override;

 private:
  struct Capture {
    int32_t hWnd = 0;
    Control* control = nullptr;  // none: the window's own surface
    bool active = false;
  };
  struct Drag {
    bool active = false;
    int32_t hWnd = 0;
    int mouseX = 0, mouseY = 0;
    float left = 0, top = 0;
  };

  void Lost(const char* why);
  // Whether the server closed the connection: told before Xlib reads the
  // end and gives up on the process.
  bool ConnectionClosed() const;
  void Render(RealWindow& rw, const WindowScene& ws);
  void DrawPicture(SDL_Surface* dst, const DrawStep& s);
  void DrawText(SDL_Surface* dst, const DrawStep& s);
  void DrawTextBox(SDL_Surface* dst, const DrawStep& s);
  SDL_Surface* PictureSurface(const Picture& p, SurfacePtr& temporary);
  // The face at `px` pixels; `latinColumns`: the face for the Latin letters
  // of a text in columns, each half as wide as `px`.
  TTF_Font* FontAt(int px, bool bold, bool latinColumns = false);
  // One line of a text in columns from (x, y): runs of CJK characters in
  // the plain face, runs of the other ones in the Latin face, each run where
  // the columns before it end.
  void DrawColumns(SDL_Surface* dst, std::u16string_view line, int x, int y, int px, bool bold, uint32_t colour);
  SDL_Surface* TextSurface(const std::string& utf8, int px, bool bold, uint32_t colour, bool latinColumns = false);
  void ApplyRegion(RealWindow& rw, const WindowScene& ws);
  void Reshape(RealWindow& rw);
  void Place(RealWindow& rw, int x, int y);
  void Restack(const std::vector<int32_t>& backToFront);
  void FocusFront();
  void OnWindowEvent(const SDL_WindowEvent& e);

  void Dispatch(const SDL_Event& e);
  void OnButton(const SDL_MouseButtonEvent& e, bool down);
  void OnMotion(const SDL_MouseMotionEvent& e);
  void OnWheel(const SDL_MouseWheelEvent& e);
  void OnKey(const SDL_KeyboardEvent& e);
  void OnText(const SDL_TextInputEvent& e);
  Window* WindowOfId(Uint32 id);
  bool StillThere(Window& w, Control* c) const;
  void UpdateCursor(Control* c);

  ScreenInfo screen_;
  Desktop* desktop_ = nullptr;
  EventLoop::WatchId watch_ = 0;
  bool watching_ = false;
  int fd_ = -1;
  bool lost_ = false;
  bool xBroken_ = false;  // the X connection broke (set by Xlib's handler)
  bool inputPosted_ = false;
  bool x11_ = false;
  void* xDisplay_ = nullptr;  // the X connection, under X11
  SDL_Window* probe_ = nullptr;
  std::string fontPath_;
  std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts_;
  // The face of the Latin letters of texts in columns (the font file's
  // second face when it is the fixed-pitch one, else the first), and the
  // width of its widest Latin letter in ems.
  int latinFace_ = -1;
  float latinEm_ = 0.6f;
  std::map<int32_t, RealWindow> windows_;
  std::vector<int32_t> stack_;  // back to front, as last raised
  uint64_t activationsSeen_ = 0;
  bool refocus_ = false;  // a window left the screen: the focus goes on
  HostPainters painters_;
  PictureDecoder decoder_;
  SurfacePtr DecodePicture(std::span<const uint8_t> bytes) const {
    if (!decoder_) return nullptr;
    std::optional<DecodedPicture> d = decoder_(bytes);
    return d ? FromDecoded(*d) : nullptr;
  }
  std::set<std::string> said_;
  // Pictures by what they came from; each entry keeps its source alive so
  // that its address is not taken by another picture.
  struct Decoded {
    std::shared_ptr<const void> keep;
    SurfacePtr surface;
  };
  std::map<std::tuple<int32_t, const void*, size_t>, Decoded> resources_;
  std::map<const void*, Decoded> gifs_;
  std::map<std::tuple<std::string, int, bool, uint32_t, bool>, SurfacePtr> texts_;
  Capture capture_;
  Drag drag_;
  int16_t cursorShape_ = -1;
  SDL_Cursor* cursor_ = nullptr;
  std::map<int32_t, SDL_Cursor*> customCursors_;
};

bool SdlDisplay::Open() {
  // The window system's own image path (shared memory under X11): it shows
  // only the parts that changed, where SDL's accelerated path would draw the
  // whole window through a (software) GL renderer for every change and
  // would replace the native window under a shape. No OpenGL context stands
  // behind the surfaces, so no driver threads start (they would end only
  // with the context, which cannot be ended once the X server has gone).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The program ends on TERM and INT through its own handler (platform/os/end_signals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SayOnce(said_, std::string("no screen (") + SDL_GetError() + "); running headless");
    return false;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    screen_.widthPx = mode.w;
    screen_.heightPx = mode.h;
    int bpp = SDL_BITSPERPIXEL(mode.format);
    screen_.bitsPerPixel = bpp == 24 ? 32 : (bpp > 0 ? bpp : 32);
  }
  if (TTF_Init() != 0) SayOnce(said_, std::string("no text output: ") + TTF_GetError());
  for (const auto& path : DisplayFontCandidates())
    if (access(path.c_str(), R_OK) == 0) {
      fontPath_ = path;
      break;
    }
  if (fontPath_.empty()) SayOnce(said_, "no CJK font found (install fonts-wqy-microhei or set QUONVALE_FONT); texts are not drawn");

  // A window of no size tells the driver's connection, whose descriptor the
  // loop watches.
  probe_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (probe_) {
    NativeWindow n = NativeOf(probe_);
    if (n.x11) {
      x11_ = true;
      xDisplay_ = n.display;
      fd_ = X11ConnectionFd(n.display);
      // A broken connection must not end the process: Xlib's calls return
      // at once from then on, and the display is not touched again.
      X11KeepAliveOnBreak(n.display, &xBroken_);
    }
  }
  SDL_StartTextInput();
  return true;
}

SdlDisplay::~SdlDisplay() {
  Detach();
  // Memory only: freed whether or not the screen is still there.
  resources_.clear();
  gifs_.clear();
  texts_.clear();
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  if (TTF_WasInit()) TTF_Quit();
  if (lost_) {
    // Nothing that talks to the screen may run any more; a later break of
    // the connection must not reach this object.
    X11ForgetBreak(xDisplay_);
    return;
  }
  for (auto& [h, rw] : windows_)
    if (rw.win) SDL_DestroyWindow(rw.win);
  windows_.clear();
  for (auto& [k, c] : customCursors_) SDL_FreeCursor(c);
  if (cursor_) SDL_FreeCursor(cursor_);
  if (probe_) SDL_DestroyWindow(probe_);
  SDL_StopTextInput();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDisplay::Attach(Desktop& desktop) {
  Detach();
  desktop_ = &desktop;
  EventLoop& loop = desktop.loop();
  loop.SetPassHook([this] {
    if (lost_ || !desktop_) return;
    if (ConnectionClosed()) {
      Lost("the screen went away");
      return;
    }
    Present();
    if (lost_) return;
    SDL_PumpEvents();
    if (xBroken_) {
      Lost("the screen went away");
      return;
    }
    if (!inputPosted_ && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
      inputPosted_ = true;
      desktop_->loop().Post([this] {
        inputPosted_ = false;
        PumpInput();
      });
    }
  });
  if (fd_ >= 0) {
    watch_ = loop.WatchFd(fd_, POLLIN, [this](short revents) {
      if ((revents & (POLLHUP | POLLERR | POLLNVAL)) || ConnectionClosed()) {
        Lost("the screen went away");
        return;
      }
      PumpInput();
    });
    watching_ = true;
  }
}

void SdlDisplay::Detach() {
  if (!desktop_) return;
  desktop_->loop().SetPassHook(nullptr);
  if (watching_) desktop_->loop().UnwatchFd(watch_);
  watching_ = false;
  desktop_ = nullptr;
}

bool SdlDisplay::ConnectionClosed() const {
  if (fd_ < 0) return false;
  char byte = 0;
  ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void SdlDisplay::Lost(const char* why) {
  if (lost_) return;
  lost_ = true;
  SayOnce(said_, std::string(why) + "; going on without a screen");
  if (desktop_ && watching_) desktop_->loop().UnwatchFd(watch_);
  watching_ = false;
}

Window* SdlDisplay::WindowOfId(Uint32 id) {
  if (!desktop_) return nullptr;
  for (auto& [h, rw] : windows_)
    if (rw.win && SDL_GetWindowID(rw.win) == id) return desktop_->Find(h);
  return nullptr;
}

// --- Drawing ---

int SdlDisplay::Present() {
  if (!desktop_ || lost_) return 0;
  if (xBroken_) {
    Lost("the screen went away");
    return 0;
  }
  std::vector<WindowScene> scene = BuildScene(*desktop_, painters_);
  std::set<int32_t> present;
  std::vector<int32_t> order;
  int redrawn = 0;
  for (const WindowScene& ws : scene) {
    present.insert(ws.hWnd);
    RealWindow& rw = windows_[ws.hWnd];
    std::string caption = TextToUtf8(ws.caption);
    int w = ws.bounds.right - ws.bounds.left, h = ws.bounds.bottom - ws.bounds.top;
    if (!rw.win) {
      Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
      if (ws.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
      rw.win = SDL_CreateWindow(caption.c_str(), ws.bounds.left, ws.bounds.top, w, h, flags);
      if (!rw.win) {
        SayOnce(said_, std::string("cannot make a window: ") + SDL_GetError());
        windows_.erase(ws.hWnd);
        continue;
      }
      rw.bounds = ws.bounds;
      rw.caption = caption;
      rw.topmost = ws.topmost;
    }
    if (rw.bounds.left != ws.bounds.left || rw.bounds.top != ws.bounds.top) Place(rw, ws.bounds.left, ws.bounds.top);
    if (rw.bounds.right - rw.bounds.left != w || rw.bounds.bottom - rw.bounds.top != h) {
      SDL_SetWindowSize(rw.win, w, h);
      rw.drawn = false;
    }
    rw.bounds = ws.bounds;
    if (rw.caption != caption) SDL_SetWindowTitle(rw.win, caption.c_str());
    rw.caption = caption;
    if (rw.topmost != ws.topmost) SDL_SetWindowAlwaysOnTop(rw.win, ws.topmost ? SDL_TRUE : SDL_FALSE);
    rw.topmost = ws.topmost;
    if (rw.alpha != ws.alpha) SDL_SetWindowOpacity(rw.win, static_cast<float>(ws.alpha) / 255.0f);
    rw.alpha = ws.alpha;
    if (!rw.shown) {
      SDL_ShowWindow(rw.win);
      Place(rw, ws.bounds.left, ws.bounds.top);
      rw.shown = true;
      rw.drawn = false;
    }
    if (!rw.iconSet) {
      // The window manager shows the window's icon on its task bar.
      rw.iconSet = true;
      const Window* mw = desktop_->Find(ws.hWnd);
      SurfacePtr temporary;
      if (SDL_Surface* icon = mw && !mw->Icon().IsNothing() ? PictureSurface(mw->Icon(), temporary) : nullptr)
        SDL_SetWindowIcon(rw.win, icon);
    }
    if (ws.minimised != rw.minimised) {
      if (ws.minimised) {
        SDL_MinimizeWindow(rw.win);
        refocus_ = true;
      } else {
        SDL_RestoreWindow(rw.win);
        rw.drawn = false;
      }
      rw.minimised = ws.minimised;
    }
    if (!ws.minimised) {
      bool regionChanged = ws.region.has_value() != rw.hasRegion || (ws.region && ws.region->rects != rw.region);
      if (regionChanged) ApplyRegion(rw, ws);
      if (!rw.drawn || regionChanged || rw.steps != ws.steps) {
        Render(rw, ws);
        ++redrawn;
      }
      if (rw.hasRegion) Reshape(rw);
      order.push_back(ws.hWnd);
    }
  }
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (present.count(it->first)) {
      ++it;
      continue;
    }
    Window* w = desktop_->Find(it->first);
    if (it->second.shown) refocus_ = true;
    if (w && w->IsLoaded()) {
      if (it->second.shown) SDL_HideWindow(it->second.win);
      it->second.shown = false;
      ++it;
    } else {
      if (capture_.hWnd == it->first) capture_ = {};
      if (drag_.hWnd == it->first) drag_ = {};
      SDL_DestroyWindow(it->second.win);
      it = windows_.erase(it);
    }
  }
  if (order != stack_) Restack(order);
  if (refocus_ || desktop_->Activations() != activationsSeen_) FocusFront();
  return redrawn;
}

void SdlDisplay::Place(RealWindow& rw, int x, int y) {
  SDL_SetWindowPosition(rw.win, x, y);
  if (rw.asked.size() >= 16) rw.asked.erase(rw.asked.begin());
  rw.asked.emplace_back(x, y);
}

// The keyboard focus goes to the model's active window, or, when that is a
// shaped window (a bubble never takes it), hidden or minimised, to the
// frontmost plain window: so after a pop-up closes the table has it again,
// with or without a window manager.
void SdlDisplay::FocusFront() {
  refocus_ = false;
  activationsSeen_ = desktop_->Activations();
  auto usable = [&](int32_t h) {
    auto it = windows_.find(h);
    return it != windows_.end() && it->second.win && it->second.shown && !it->second.minimised && !it->second.hasRegion
               ? it->second.win
               : nullptr;
  };
  SDL_Window* target = nullptr;
  if (const Window* a = desktop_->ActiveWindow()) target = usable(a->hWnd());
  for (auto h = stack_.rbegin(); !target && h != stack_.rend(); ++h) target = usable(*h);
  if (target) SDL_SetWindowInputFocus(target);
}

void SdlDisplay::Restack(const std::vector<int32_t>& backToFront) {
  // Raising from the back to the front leaves them in the model's order;
  // only windows whose place changed need it, but the list is short.
  for (int32_t h : backToFront) {
    auto it = windows_.find(h);
    if (it == windows_.end() || !it->second.win) continue;
    // Under X11 a plain raise: the window manager's activation would give
    // every raised window (a bubble too) the focus.
    if (x11_) {
      X11Raise(NativeOf(it->second.win));
    } else {
      SDL_RaiseWindow(it->second.win);
    }
  }
  stack_ = backToFront;
}

void SdlDisplay::ApplyRegion(RealWindow& rw, const WindowScene& ws) {
  rw.hasRegion = ws.region.has_value();
  rw.region = ws.region ? ws.region->rects : std::vector<RectPx>{};
  rw.drawn = false;
  rw.shapePending = rw.hasRegion;
  if (!x11_ || rw.hasRegion) return;
  NativeWindow n = NativeOf(rw.win);
  X11SetShape(n, nullptr);
  X11SetTakesFocus(n, true);
  rw.shapedXid = 0;
}

// A shaped window (a speech bubble) gets its shape, and is told it takes no
// focus, once its surface exists and again whenever its native window is a
// new one.
void SdlDisplay::Reshape(RealWindow& rw) {
  if (!x11_) return;
  NativeWindow n = NativeOf(rw.win);
  if (!n.x11 || (!rw.shapePending && n.window == rw.shapedXid)) return;
  std::vector<ShapeRect> rects;
  for (const RectPx& r : rw.region) rects.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
  X11SetShape(n, &rects);
  X11SetTakesFocus(n, false);
  rw.shapedXid = n.window;
  rw.shapePending = false;
}

// The part of a window that changed between two lists of steps: where the
// lists differ step by step, the places of both; all of it when they differ
// in length. Empty when nothing changed.
RectPx Damage(const std::vector<DrawStep>& before, const std::vector<DrawStep>& after, const RectPx& all) {
  if (before.size() != after.size()) return all;
  RectPx d{0, 0, 0, 0};
  bool any = false;
  auto add = [&](const RectPx& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (!any) {
      d = r;
      any = true;
      return;
    }
    d = {std::min(d.left, r.left), std::min(d.top, r.top), std::max(d.right, r.right), std::max(d.bottom, r.bottom)};
  };
  for (size_t i = 0; i < after.size(); ++i)
    if (!(before[i] == after[i])) {
      add(before[i].clip);
      add(after[i].clip);
    }
  if (!any) return {};
  return {std::max(d.left, all.left), std::max(d.top, all.top), std::min(d.right, all.right),
          std::min(d.bottom, all.bottom)};
}

void SdlDisplay::Render(RealWindow& rw, const WindowScene& ws) {
  SDL_Surface* dst = SDL_GetWindowSurface(rw.win);
  if (!dst) {
    SayOnce(said_, std::string("cannot draw a window: ") + SDL_GetError());
    return;
  }
  const RectPx all{0, 0, dst->w, dst->h};
  const bool whole = !rw.drawn || (rw.hasRegion && !x11_);
  const RectPx damage = whole ? all : Damage(rw.steps, ws.steps, all);
  SDL_Rect damageRect = ToSdl(damage);
  for (const DrawStep& s : ws.steps) {
    SDL_Rect clip = ToSdl(s.clip);
    SDL_Rect cut;
    if (!SDL_IntersectRect(&clip, &damageRect, &cut)) continue;
    SDL_SetClipRect(dst, &cut);
    switch (s.kind) {
      case DrawStep::Kind::Fill: {
        SDL_Rect r = ToSdl(s.rect);
        SDL_FillRect(dst, &r, SDL_MapRGB(dst->format, (s.colour >> 16) & 0xFF, (s.colour >> 8) & 0xFF, s.colour & 0xFF));
        break;
      }
      case DrawStep::Kind::Frame: {
        Uint32 c = SDL_MapRGB(dst->format, (s.colour >> 16) & 0xFF, (s.colour >> 8) & 0xFF, s.colour & 0xFF);
        SDL_Rect r = ToSdl(s.rect);
        SDL_Rect edges[4] = {{r.x, r.y, r.w, 1}, {r.x, r.y + r.h - 1, r.w, 1}, {r.x, r.y, 1, r.h}, {r.x + r.w - 1, r.y, 1, r.h}};
        SDL_FillRects(dst, edges, 4, c);
        break;
      }
      case DrawStep::Kind::Picture:
        DrawPicture(dst, s);
        break;
      case DrawStep::Kind::Text:
        if (s.caret || s.selLength > 0 || s.selStart > 0) {
          DrawTextBox(dst, s);
        } else {
          DrawText(dst, s);
        }
        break;
    }
  }
  SDL_SetClipRect(dst, nullptr);
  if (rw.hasRegion && !x11_) {
    // No shaped windows here: what lies outside the region is left black.
    Region r{rw.region};
    Uint32 black = SDL_MapRGB(dst->format, 0, 0, 0);
    for (int y = 0; y < dst->h; ++y)
      for (int x = 0; x < dst->w; ++x)
        if (!r.Contains(x, y)) {
          SDL_Rect px{x, y, 1, 1};
          SDL_FillRect(dst, &px, black);
        }
  }
  if (damageRect.w > 0 && damageRect.h > 0 && ShowSurface(rw.win, damageRect) != 0) SayOnce(said_, std::string("cannot show a window: ") + SDL_GetError());
  rw.steps = ws.steps;
  rw.drawn = true;
}

SDL_Surface* SdlDisplay::PictureSurface(const Picture& p, SurfacePtr& temporary) {
  if (p.HasPixels()) {
    temporary = FromColours(p);
    return temporary.get();
  }
  if (p.gifBytes) {
    auto it = gifs_.find(p.gifBytes.get());
    if (it == gifs_.end()) {
      Decoded d{p.gifBytes, DecodePicture(*p.gifBytes)};
      if (!d.surface) SayOnce(said_, "a picture does not decode; drawn empty");
      it = gifs_.emplace(p.gifBytes.get(), std::move(d)).first;
    }
    return it->second.surface.get();
  }
  if (p.resourceId != 0 && desktop_) {
    std::span<const uint8_t> bytes = desktop_->resources.Data(u"GIF", p.resourceId);
    auto key = std::make_tuple(p.resourceId, static_cast<const void*>(bytes.data()), bytes.size());
    auto it = resources_.find(key);
    if (it == resources_.end()) {
      Decoded d{nullptr, bytes.empty() ? nullptr : DecodePicture(bytes)};
      if (!d.surface && !bytes.empty()) SayOnce(said_, "picture " + std::to_string(p.resourceId) + " does not decode; drawn empty");
      it = resources_.emplace(key, std::move(d)).first;
    }
    return it->second.surface.get();
  }
  if (!p.designName.empty() && desktop_) {
    std::span<const uint8_t> bytes = desktop_->resources.DesignData(p.designName);
    auto key = std::make_tuple(0, static_cast<const void*>(bytes.data()), bytes.size());
    auto it = resources_.find(key);
    if (it == resources_.end()) it = resources_.emplace(key, Decoded{nullptr, bytes.empty() ? nullptr : DecodePicture(bytes)}).first;
    return it->second.surface.get();
  }
  return nullptr;
}

void SdlDisplay::DrawPicture(SDL_Surface* dst, const DrawStep& s) {
  SurfacePtr temporary;
  SDL_Surface* src = PictureSurface(s.picture, temporary);
  if (!src) return;
  SDL_Rect sr = ToSdl(s.src);
  SDL_Rect whole{0, 0, src->w, src->h};
  SDL_Rect cut;
  if (!SDL_IntersectRect(&sr, &whole, &cut)) return;
  SDL_Rect dr = ToSdl(s.rect);
  if (cut.w == dr.w && cut.h == dr.h) {
    SDL_BlitSurface(src, &cut, dst, &dr);
  } else if (SurfacePtr scaled = StretchLinear(src, cut, dr.w, dr.h)) {
    SDL_BlitSurface(scaled.get(), nullptr, dst, &dr);
  } else {
    SDL_BlitScaled(src, &cut, dst, &dr);
  }
}

TTF_Font* SdlDisplay::FontAt(int px, bool bold, bool latinColumns) {
  if (fontPath_.empty() || !TTF_WasInit()) return nullptr;
  auto key = std::make_tuple(px, bold, latinColumns);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  if (latinColumns && latinFace_ < 0) {
    // The fixed-pitch face, measured once by its widest Latin letter.
    latinFace_ = 0;
    if (TTF_Font* probe = TTF_OpenFontIndex(fontPath_.c_str(), 100, 1)) {
      const char* family = TTF_FontFaceFamilyName(probe);
      if (family && std::strstr(family, "Mono")) latinFace_ = 1;
      TTF_CloseFont(probe);
    }
    if (TTF_Font* probe = TTF_OpenFontIndex(fontPath_.c_str(), 1000, latinFace_)) {
      int widest = 0;
      for (char ch = 'A'; ch <= 'z'; ++ch) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics(probe, static_cast<Uint16>(ch), &minx, &maxx, &miny, &maxy, &advance) == 0)
          widest = std::max(widest, advance);
      }
      if (widest > 0) latinEm_ = static_cast<float>(widest) / 1000.0f;
      TTF_CloseFont(probe);
    }
  }
  // The Latin face is narrowed to half an em by its horizontal resolution;
  // its height stays that of the plain face.
  const auto hdpi = static_cast<unsigned>(std::lround(72.0f * 0.5f / latinEm_));
  TTF_Font* font = latinColumns ? TTF_OpenFontIndexDPI(fontPath_.c_str(), px, latinFace_, std::min(hdpi, 72u), 72)
                                : TTF_OpenFont(fontPath_.c_str(), px);
  if (!font) {
    SayOnce(said_, "the font " + fontPath_ + " does not open; texts are not drawn");
    fontPath_.clear();
    return nullptr;
  }
  if (latinColumns) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  fonts_[key] = font;
  return font;
}

SDL_Surface* SdlDisplay::TextSurface(const std::string& utf8, int px, bool bold, uint32_t colour, bool latinColumns) {
  TTF_Font* font = FontAt(px, bold, latinColumns);
  if (!font || utf8.empty()) return nullptr;
  auto key = std::make_tuple(utf8, px, bold, colour, latinColumns);
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second.get();
  if (texts_.size() > 4000) texts_.clear();
  SDL_Color c{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8), static_cast<Uint8>(colour), 255};
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), c);
  if (s) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  return (texts_[key] = SurfacePtr(s)).get();
}

// Texts longer than this are drawn cut: what lies past it never fits a
// control of the table, and rendering it whole could ask for a surface of any
// size.
constexpr size_t kMaxDrawnText = 4096;
// No text is drawn smaller than this, however little room it has.
constexpr int kLeastTextPx = 9;

std::string Utf8NoCr(std::u16string_view text) {
  std::string out = TextToUtf8(text.substr(0, std::min(text.size(), kMaxDrawnText)));
  out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  return out;
}

// Where a line may break: after a blank, and before or after a CJK
// character; never inside a word of other letters or digits.
bool WideChar(char16_t ch) {
  return (ch >= 0x2E80 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
         (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFFEF);
}

// The text cut into pieces that stay whole on a line: a word with the blanks
// after it, or one CJK character; a line break is a piece of its own.
std::vector<std::u16string_view> BreakPieces(std::u16string_view text) {
  std::vector<std::u16string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t ch = text[i];
    bool last = i + 1 == text.size();
    char16_t next = last ? 0 : text[i + 1];
    bool breakAfter = ch == u'\n' || last || next == u'\n' || WideChar(ch) || WideChar(next) ||
                      (ch == u' ' && next != u' ');
    if (breakAfter) {
      out.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  return out;
}

void SdlDisplay::DrawColumns(SDL_Surface* dst, std::u16string_view line, int x, int y, int px, bool bold,
                             uint32_t colour) {
  size_t start = 0;
  float at = static_cast<float>(x);
  while (start < line.size()) {
    const bool wide = IsWideCharacter(line[start]);
    size_t end = start;
    while (end < line.size() && IsWideCharacter(line[end]) == wide) ++end;
    std::u16string_view run = line.substr(start, end - start);
    if (SDL_Surface* t = TextSurface(Utf8NoCr(run), px, bold, colour, !wide)) {
      SDL_Rect dr{static_cast<int>(std::lround(at)), y, t->w, t->h};
      SDL_BlitSurface(t, nullptr, dst, &dr);
    }
    at += static_cast<float>(TextColumns(run)) * static_cast<float>(px) / 2.0f;
    start = end;
  }
}

void SdlDisplay::DrawText(SDL_Surface* dst, const DrawStep& s) {
  int width = s.rect.right - s.rect.left;
  if (width <= 0) return;
  std::u16string text = s.text.substr(0, std::min(s.text.size(), kMaxDrawnText));
  text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end());
  // The font's own size; the box cuts what does not fit.
  int px = FontPx(s.font);
  TTF_Font* font = FontAt(px, s.font.bold);
  if (!font || text.empty()) return;
  auto widthOf = [&](TTF_Font* f, std::u16string_view piece) {
    if (s.columns) return static_cast<int>(std::ceil(static_cast<float>(TextColumns(piece)) * static_cast<float>(px) / 2.0f));
    int w = 0, h = 0;
    std::string u = TextToUtf8(piece);
    if (!u.empty()) TTF_SizeUTF8(f, u.c_str(), &w, &h);
    return w;
  };
  std::vector<std::u16string_view> pieces = BreakPieces(text);
  if (s.wrap) {
    // No word is cut or hidden: the font gets smaller until the widest piece
    // fits the width.
    for (;;) {
      int widest = 0;
      for (auto p : pieces)
        if (p != u"\n") widest = std::max(widest, widthOf(font, p.substr(0, p.find_last_not_of(u' ') + 1)));
      if (widest <= width || px <= kLeastTextPx) break;
      font = FontAt(--px, s.font.bold);
      if (!font) return;
    }
  }
  std::vector<std::u16string> lines(1);
  int lineW = 0;
  for (auto p : pieces) {
    if (p == u"\n") {
      lines.emplace_back();
      lineW = 0;
      continue;
    }
    int w = widthOf(font, p);
    std::u16string_view trimmed = p.substr(0, p.find_last_not_of(u' ') + 1);
    if (s.wrap && !lines.back().empty() && lineW + widthOf(font, trimmed) > width) {
      lines.emplace_back();
      lineW = 0;
    }
    lines.back() += p;
    lineW += w;
  }
  int y = s.rect.top;
  const int skip = TTF_FontLineSkip(font);
  for (const std::u16string& line : lines) {
    if (y >= s.rect.bottom) break;
    std::u16string_view shown(line);
    shown = shown.substr(0, shown.find_last_not_of(u' ') + 1);
    if (s.columns) {
      int w = widthOf(font, shown), x = s.rect.left;
      if (s.alignment == vbCenter) x += (width - w) / 2;
      if (s.alignment == vbRightJustify) x += width - w;
      DrawColumns(dst, shown, x, y, px, s.font.bold, s.colour);
      y += skip;
      continue;
    }
    SDL_Surface* t = TextSurface(TextToUtf8(shown), px, s.font.bold, s.colour);
    if (t) {
      int x = s.rect.left;
      if (s.alignment == vbCenter) x += (width - t->w) / 2;
      if (s.alignment == vbRightJustify) x += width - t->w;
      SDL_Rect dr{x, y, t->w, t->h};
      SDL_BlitSurface(t, nullptr, dst, &dr);
    }
    y += skip;
  }
}

void SdlDisplay::DrawTextBox(SDL_Surface* dst, const DrawStep& s) {
  const int px = FontPx(s.font);
  TTF_Font* font = FontAt(px, s.font.bold);
  if (!font) return;
  int lineH = TTF_FontLineSkip(font);
  // Lines by their UTF-16 offsets.
  struct Line {
    size_t begin, end;
  };
  std::vector<Line> lines;
  size_t start = 0;
  for (size_t i = 0; i <= s.text.size(); ++i) {
    if (i == s.text.size() || s.text[i] == u'\n') {
      size_t end = i;
      if (end > start && s.text[end - 1] == u'\r') --end;
      lines.push_back({start, end});
      start = i + 1;
    }
  }
  size_t caretAt = static_cast<size_t>(std::clamp<int64_t>(int64_t{s.selStart} + s.selLength, 0, static_cast<int64_t>(s.text.size())));
  size_t selB = static_cast<size_t>(std::clamp<int64_t>(s.selStart, 0, static_cast<int64_t>(s.text.size())));
  size_t selE = caretAt;
  size_t caretLine = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (caretAt >= lines[i].begin && caretAt <= lines[i].end) caretLine = i;
  int visible = std::max(1, (s.rect.bottom - s.rect.top) / std::max(1, lineH));
  size_t first = caretLine + 1 > static_cast<size_t>(visible) ? caretLine + 1 - visible : 0;
  auto widthOf = [&](size_t b, size_t e) {
    std::u16string_view part = std::u16string_view(s.text).substr(b, std::min(e - b, kMaxDrawnText));
    if (s.columns) return static_cast<int>(std::lround(static_cast<float>(TextColumns(part)) * static_cast<float>(px) / 2.0f));
    int w = 0, h = 0;
    std::string u = TextToUtf8(part);
    if (!u.empty()) TTF_SizeUTF8(font, u.c_str(), &w, &h);
    return w;
  };
  Uint32 highlight = SDL_MapRGB(dst->format, 0x00, 0x78, 0xD7);
  int y = s.rect.top;
  for (size_t i = first; i < lines.size() && y < s.rect.bottom; ++i, y += lineH) {
    const Line& l = lines[i];
    int lineW = widthOf(l.begin, l.end);
    int width = s.rect.right - s.rect.left;
    int x = s.rect.left;
    if (s.alignment == vbCenter) x += (width - lineW) / 2;
    if (s.alignment == vbRightJustify) x += width - lineW;
    size_t b = std::max(selB, l.begin), e = std::min(selE, l.end);
    if (s.selLength > 0 && b < e) {
      SDL_Rect hr{x + widthOf(l.begin, b), y, widthOf(b, e), lineH};
      SDL_FillRect(dst, &hr, highlight);
    }
    if (s.columns) {
      DrawColumns(dst, std::u16string_view(s.text).substr(l.begin, l.end - l.begin), x, y, px, s.font.bold, s.colour);
    } else if (SDL_Surface* t = TextSurface(Utf8NoCr(std::u16string_view(s.text).substr(l.begin, l.end - l.begin)), px,
                                            s.font.bold, s.colour)) {
      SDL_Rect dr{x, y, t->w, t->h};
      SDL_BlitSurface(t, nullptr, dst, &dr);
    }
    if (s.caret && i == caretLine) {
      SDL_Rect cr{x + widthOf(l.begin, caretAt), y, 1, lineH};
      SDL_FillRect(dst, &cr, SDL_MapRGB(dst->format, (s.colour >> 16) & 0xFF, (s.colour >> 8) & 0xFF, s.colour & 0xFF));
    }
  }
}

std::optional<DisplayBackend::Pixels> SdlDisplay::ReadWindow(int32_t hWnd) {
  auto it = windows_.find(hWnd);
  if (lost_ || it == windows_.end() || !it->second.win || !it->second.shown) return std::nullopt;
  SDL_Surface* s = SDL_GetWindowSurface(it->second.win);
  if (!s) return std::nullopt;
  Pixels out;
  out.width = s->w;
  out.height = s->h;
  out.px.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch +
                         static_cast<size_t>(x) * s->format->BytesPerPixel;
      Uint32 v = 0;
      std::memcpy(&v, p, std::min<size_t>(4, s->format->BytesPerPixel));
      Uint8 r, g, b;
      SDL_GetRGB(v, s->format, &r, &g, &b);
      out.px[static_cast<size_t>(y) * s->w + x] = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }
  return out;
}

uint64_t SdlDisplay::NativeWindowId(int32_t hWnd) {
  auto it = windows_.find(hWnd);
  if (lost_ || it == windows_.end() || !it->second.win) return 0;
  NativeWindow n = NativeOf(it->second.win);
  return n.x11 ? n.window : 0;
}

// --- Input ---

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
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (rw->minimised) break;
      rw->minimised = true;
      if (w->WindowState() != vbMinimized) desktop_->SystemCommand(*w, static_cast<int32_t>(SC_MINIMIZE));
      break;
    case SDL_WINDOWEVENT_RESTORED:
      rw->drawn = false;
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

}  // namespace

std::optional<DecodedPicture> ResampleLinear(const DecodedPicture& picture, int32_t width, int32_t height) {
  SurfacePtr src = FromDecoded(picture);
  SurfacePtr out = src ? StretchLinear(src.get(), {0, 0, picture.width, picture.height}, width, height) : nullptr;
  if (!out) return std::nullopt;
  DecodedPicture d{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
  for (int32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch);
    std::copy_n(row, width, d.argb.begin() + static_cast<ptrdiff_t>(y) * width);
  }
  return d;
}

std::unique_ptr<DisplayBackend> OpenSdlDisplay(PictureDecoder decoder) {
  auto d = std::make_unique<SdlDisplay>(std::move(decoder));
  if (!d->Open()) return nullptr;
  return d;
}

}  // namespace qv
