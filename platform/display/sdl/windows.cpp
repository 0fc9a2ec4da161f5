// The display's windows: opening the screen, following the model's windows
// with real ones (place, size, stacking, focus, shape) and presenting what
// changed in them.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display/display_x11.h"
#include "platform/display/sdl/sdl_display.h"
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

}  // namespace qv

// The leak checker's switch, when the program runs under one.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace qv::sdl_display {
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

}  // namespace

void SayOnce(std::set<std::string>& said, const std::string& what) {
  if (said.insert(what).second) std::fprintf(stderr, "quonvale: display: %s\n", what.c_str());
}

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
  // The press that makes a window active goes to it as well, as the windows
  // the table was designed for take it: otherwise a click on a window
  // without the focus (the window manager gives it the focus with the
  // press) is lost, and a double-click in a window that hands the focus on
  // at its first click (the dialect chooser to its hint) never comes.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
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
  stale_ = true;
  EventLoop& loop = desktop.loop();
  loop.SetPassHook([this] { Pass(); });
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

// Under X11 a pass with nothing to draw and nothing asked of the screen
// touches neither SDL nor the X library: the connection's descriptor wakes
// the loop when the server sends, and the X library reads the connection
// only inside the display's own calls (a present, the input's handlers),
// each of which a pump follows. So the screen is pumped when something was
// drawn on or asked of it since the last pump (its requests go out, its
// answers and events come in), and at least once a second for the video
// driver's own upkeep. Other video drivers have no descriptor and are
// pumped at every pass.
void SdlDisplay::Pass() {
  if (lost_ || !desktop_) return;
  const bool drawDue = stale_ || desktop_->Revision() != presented_ || desktop_->FrameRevision() != framesPresented_;
  const int64_t now = desktop_->loop().NowMicros();
  if (x11_ && fd_ >= 0 && !drawDue && !talked_ && now < nextPump_) return;
  if (ConnectionClosed()) {
    Lost("the screen went away");
    return;
  }
  if (drawDue) Present();
  if (lost_) return;
  // New video frames alone were shown: their requests went out as they were
  // made, and nothing is asked back; what the server sends wakes the loop.
  if (x11_ && fd_ >= 0 && !talked_ && now < nextPump_ && X11EventsQueued(xDisplay_) == 0) return;
  SDL_PumpEvents();
  talked_ = false;
  nextPump_ = now + kUpkeepMicros;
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
  for (auto& [h, rw] : windows_)
    if (rw.canvas) rw.canvas->Abandon();
  if (desktop_ && watching_) desktop_->loop().UnwatchFd(watch_);
  watching_ = false;
}

Window* SdlDisplay::WindowOfId(Uint32 id) {
  if (!desktop_) return nullptr;
  for (auto& [h, rw] : windows_)
    if (rw.win && SDL_GetWindowID(rw.win) == id) return desktop_->Find(h);
  return nullptr;
}


int SdlDisplay::Present() {
  if (!desktop_ || lost_) return 0;
  if (xBroken_) {
    Lost("the screen went away");
    return 0;
  }
  const uint64_t revision = desktop_->Revision();
  const uint64_t frames = desktop_->FrameRevision();
  if (!stale_ && revision == presented_) {
    if (frames == framesPresented_) return 0;
    framesPresented_ = frames;
    // A frame's show sends its own request and leaves nothing to take in:
    // no pump is due for it.
    if (int redrawn = PresentFrames(); redrawn >= 0) return redrawn;
  }
  presented_ = revision;
  framesPresented_ = frames;
  stale_ = false;
  talked_ = true;
  std::vector<WindowScene> scene = BuildScene(*desktop_, painters_);
  std::set<int32_t> present;
  std::vector<int32_t> order;
  int redrawn = 0;
  for (const WindowScene& ws : scene) {
    // Unmapped on the screen while the model keeps it where it is: the
    // window manager would keep a strip of it on the screen, and without a
    // compositor its transparency would do nothing.
    if (OutOfSight(ws)) continue;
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
        stale_ = true;  // tried again at the next pass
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
    Own(rw, ws.owner);
    if (!rw.shown) {
      {
        X11ShowGuard guard(NativeOf(rw.win));
        SDL_ShowWindow(rw.win);
      }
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

// Nearly transparent: what a fade leaves at its end.
constexpr int32_t kUnseenAlpha = 8;

bool SdlDisplay::OutOfSight(const WindowScene& ws) const {
  if (ws.alpha < kUnseenAlpha) return true;
  const RectPx& b = ws.bounds;
  return b.right <= 0 || b.bottom <= 0 || b.left >= screen_.widthPx || b.top >= screen_.heightPx;
}

// A window of the program's main window is said to belong to it, before it
// is first shown and again whenever either native window is a new one: the
// window manager then keeps it in front of the main window, even when that
// one fills the screen and the window manager stacks it as a full-screen
// window.
void SdlDisplay::Own(RealWindow& rw, int32_t owner) {
  if (!x11_) return;
  auto it = owner ? windows_.find(owner) : windows_.end();
  NativeWindow n = NativeOf(rw.win);
  uint64_t ownerXid = it != windows_.end() && it->second.win ? NativeOf(it->second.win).window : 0;
  if (!n.x11 || (ownerXid == rw.ownerXid && n.window == rw.ownedXid)) return;
  X11SetTransientFor(n, ownerXid);
  rw.ownerXid = ownerXid;
  rw.ownedXid = n.window;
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
namespace {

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

}  // namespace

// Only video frames are new: each drawn window's frame steps take their
// control's current picture, and the parts they cover are drawn again. -1
// when that cannot stand for a whole present (a pane gone from its window,
// no picture any more, or one of another size); nothing is drawn then.
int SdlDisplay::PresentFrames() {
  struct Next {
    RealWindow* rw;
    size_t step;
    Picture picture;
  };
  std::vector<Next> next;
  for (auto& [hWnd, rw] : windows_) {
    if (!rw.win || !rw.shown || rw.minimised || !rw.drawn) continue;
    if (!rw.frameSteps.empty() && !SurfaceCurrent(rw)) return -1;
    const Window* w = nullptr;
    for (size_t i : rw.frameSteps) {
      const DrawStep& s = rw.steps[i];
      if (!w && !(w = desktop_->Find(hWnd))) return -1;
      const auto& controls = w->Controls();
      if (std::find(controls.begin(), controls.end(), s.frameOf) == controls.end()) return -1;
      auto painter = painters_.find(s.frameOf->Kind());
      if (painter == painters_.end() || !painter->second) return -1;
      std::optional<Picture> now = painter->second(*s.frameOf);
      if (!now || !now->HasPixels() || now->width != s.picture.width || now->height != s.picture.height) return -1;
      if (now->pixels != s.picture.pixels) next.push_back({&rw, i, std::move(*now)});
    }
  }
  int redrawn = 0;
  for (size_t i = 0; i < next.size(); ++i) {
    RealWindow& rw = *next[i].rw;
    SDL_Surface* dst = SurfaceOf(rw);
    if (!dst) {
      SayOnce(said_, std::string("cannot draw a window: ") + SDL_GetError());
      stale_ = true;  // drawn whole at the next pass
      return redrawn;
    }
    RectPx damage{0, 0, 0, 0};
    bool any = false;
    // A single frame shown at its own size without see-through pixels covers
    // all of its damage: what lies behind it is not drawn first.
    size_t first = 0;
    const DrawStep& only = rw.steps[next[i].step];
    if ((i + 1 == next.size() || next[i + 1].rw != &rw) && next[i].picture.HasPixels() &&
        only.rect.right - only.rect.left == only.src.right - only.src.left &&
        only.rect.bottom - only.rect.top == only.src.bottom - only.src.top &&
        (next[i].picture.opaque ||
         std::find(next[i].picture.pixels->begin(), next[i].picture.pixels->end(), Picture::kSeeThrough) ==
             next[i].picture.pixels->end()))
      first = next[i].step;
    for (; i < next.size() && next[i].rw == &rw; ++i) {
      DrawStep& s = rw.steps[next[i].step];
      s.picture = std::move(next[i].picture);
      // Where the frame lands: its place inside its clip, on the surface.
      const RectPx r{std::max({s.rect.left, s.clip.left, 0}), std::max({s.rect.top, s.clip.top, 0}),
                     std::min({s.rect.right, s.clip.right, dst->w}), std::min({s.rect.bottom, s.clip.bottom, dst->h})};
      if (r.right <= r.left || r.bottom <= r.top) continue;
      damage = any ? RectPx{std::min(damage.left, r.left), std::min(damage.top, r.top), std::max(damage.right, r.right),
                            std::max(damage.bottom, r.bottom)}
                   : r;
      any = true;
    }
    --i;
    if (!any) continue;
    Draw(rw, dst, rw.steps, ToSdl(damage), first);
    ++redrawn;
  }
  return redrawn;
}

bool SdlDisplay::SurfaceCurrent(const RealWindow& rw) const {
  if (!rw.canvas) return !x11_ || noCanvas_;
  int w = 0, h = 0;
  SDL_GetWindowSize(rw.win, &w, &h);
  return rw.canvas->width() == w && rw.canvas->height() == h;
}

SDL_Surface* SdlDisplay::SurfaceOf(RealWindow& rw) {
  if (rw.canvas && SurfaceCurrent(rw)) return rw.canvasSurface.get();
  if (rw.canvas) {
    rw.canvasSurface.reset();
    rw.canvas.reset();
    // What was drawn is gone with the old canvas.
    rw.drawn = false;
  }
  if (!x11_ || noCanvas_) return SDL_GetWindowSurface(rw.win);
  rw.drawn = false;
  int w = 0, h = 0;
  SDL_GetWindowSize(rw.win, &w, &h);
  // The X library's records of the extension live as long as the
  // connection, past the leak checker's look.
  if (__lsan_disable) __lsan_disable();
  rw.canvas = X11Canvas::Make(NativeOf(rw.win), w, h);
  if (__lsan_enable) __lsan_enable();
  if (rw.canvas)
    rw.canvasSurface.reset(SDL_CreateRGBSurfaceFrom(rw.canvas->pixels(), w, h, 32, rw.canvas->pitch(),
                                                    rw.canvas->redMask(), rw.canvas->greenMask(),
                                                    rw.canvas->blueMask(), 0));
  if (rw.canvasSurface) return rw.canvasSurface.get();
  rw.canvas.reset();
  noCanvas_ = true;
  SayOnce(said_, "the X server shares no memory for the windows' pixels; they are sent through SDL");
  return SDL_GetWindowSurface(rw.win);
}

void SdlDisplay::Show(RealWindow& rw, const SDL_Rect& part) {
  if (rw.canvas) {
    rw.canvas->Show(part.x, part.y, part.w, part.h);
  } else if (ShowSurface(rw.win, part) != 0) {
    SayOnce(said_, std::string("cannot show a window: ") + SDL_GetError());
  }
}

void SdlDisplay::Render(RealWindow& rw, const WindowScene& ws) {
  SDL_Surface* dst = SurfaceOf(rw);
  if (!dst) {
    SayOnce(said_, std::string("cannot draw a window: ") + SDL_GetError());
    stale_ = true;  // tried again at the next pass
    return;
  }
  const RectPx all{0, 0, dst->w, dst->h};
  const bool whole = !rw.drawn || (rw.hasRegion && !x11_);
  const RectPx damage = whole ? all : Damage(rw.steps, ws.steps, all);
  Draw(rw, dst, ws.steps, ToSdl(damage));
  rw.steps = ws.steps;
  rw.frameSteps.clear();
  for (size_t i = 0; i < rw.steps.size(); ++i)
    if (rw.steps[i].frameOf) rw.frameSteps.push_back(i);
  rw.drawn = true;
}

// Draws the steps over the damaged part of the window's surface and shows
// that part.
void SdlDisplay::Draw(RealWindow& rw, SDL_Surface* dst, const std::vector<DrawStep>& steps, SDL_Rect damageRect,
                      size_t first) {
  for (size_t i = first; i < steps.size(); ++i) {
    const DrawStep& s = steps[i];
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
  if (damageRect.w > 0 && damageRect.h > 0) Show(rw, damageRect);
}

std::optional<DisplayBackend::Pixels> SdlDisplay::ReadWindow(int32_t hWnd) {
  auto it = windows_.find(hWnd);
  if (lost_ || it == windows_.end() || !it->second.win || !it->second.shown) return std::nullopt;
  SDL_Surface* s = it->second.canvas ? it->second.canvasSurface.get() : SDL_GetWindowSurface(it->second.win);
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

}  // namespace qv::sdl_display

namespace qv {

std::unique_ptr<DisplayBackend> OpenSdlDisplay(PictureDecoder decoder) {
  auto d = std::make_unique<sdl_display::SdlDisplay>(std::move(decoder));
  if (!d->Open()) return nullptr;
  return d;
}

}  // namespace qv
