#include "platform/display/display_x11.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

namespace qv {

NativeWindow NativeOf(SDL_Window* w) {
  NativeWindow out;
  if (!w) return out;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info)) return out;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) {
    out.x11 = true;
    out.display = info.info.x11.display;
    out.window = static_cast<uint64_t>(info.info.x11.window);
  }
#endif
  return out;
}

int X11ConnectionFd(void* display) {
#if defined(SDL_VIDEO_DRIVER_X11)
  return display ? ConnectionNumber(static_cast<Display*>(display)) : -1;
#else
  (void)display;
  return -1;
#endif
}

int X11EventsQueued(void* display) {
#if defined(SDL_VIDEO_DRIVER_X11)
  return display ? XEventsQueued(static_cast<Display*>(display), QueuedAlready) : 0;
#else
  (void)display;
  return 0;
#endif
}

void X11KeepAliveOnBreak(void* display, bool* broken) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!display) return;
  XSetIOErrorExitHandler(
      static_cast<Display*>(display), [](Display*, void* flag) { *static_cast<bool*>(flag) = true; }, broken);
#else
  (void)display;
  (void)broken;
#endif
}

void X11ForgetBreak(void* display) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (display) XSetIOErrorExitHandler(static_cast<Display*>(display), [](Display*, void*) {}, nullptr);
#else
  (void)display;
#endif
}

void X11SetShape(const NativeWindow& w, const std::vector<ShapeRect>* rects) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!w.x11 || !w.display) return;
  auto* d = static_cast<Display*>(w.display);
  int ev = 0, er = 0;
  if (!XShapeQueryExtension(d, &ev, &er)) return;
  auto win = static_cast<::Window>(w.window);
  if (!rects) {
    XShapeCombineMask(d, win, ShapeBounding, 0, 0, None, ShapeSet);
    return;
  }
  std::vector<XRectangle> xr;
  for (const ShapeRect& r : *rects) {
    if (r.w <= 0 || r.h <= 0) continue;
    xr.push_back({static_cast<short>(std::clamp(r.x, -32768, 32767)), static_cast<short>(std::clamp(r.y, -32768, 32767)),
                  static_cast<unsigned short>(std::min(r.w, 65535)), static_cast<unsigned short>(std::min(r.h, 65535))});
  }
  XShapeCombineRectangles(d, win, ShapeBounding, 0, 0, xr.data(), static_cast<int>(xr.size()), ShapeSet, Unsorted);
#else
  (void)w;
  (void)rects;
#endif
}

void X11SetTakesFocus(const NativeWindow& w, bool takes) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!w.x11 || !w.display) return;
  auto* d = static_cast<Display*>(w.display);
  auto win = static_cast<::Window>(w.window);
  XWMHints* hints = XGetWMHints(d, win);
  XWMHints fresh{};
  XWMHints* h = hints ? hints : &fresh;
  h->flags |= InputHint;
  h->input = takes ? True : False;
  XSetWMHints(d, win, h);
  if (hints) XFree(hints);
  Atom take = XInternAtom(d, "WM_TAKE_FOCUS", False);
  Atom* protocols = nullptr;
  int count = 0;
  std::vector<Atom> kept;
  if (XGetWMProtocols(d, win, &protocols, &count)) {
    for (int i = 0; i < count; ++i)
      if (protocols[i] != take) kept.push_back(protocols[i]);
    XFree(protocols);
  }
  if (takes) kept.push_back(take);
  XSetWMProtocols(d, win, kept.data(), static_cast<int>(kept.size()));
#else
  (void)w;
  (void)takes;
#endif
}

void X11SetTransientFor(const NativeWindow& w, uint64_t owner) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!w.x11 || !w.display) return;
  auto* d = static_cast<Display*>(w.display);
  auto win = static_cast<::Window>(w.window);
  if (owner) {
    XSetTransientForHint(d, win, static_cast<::Window>(owner));
  } else {
    XDeleteProperty(d, win, XA_WM_TRANSIENT_FOR);
  }
#else
  (void)w;
  (void)owner;
#endif
}

std::unique_ptr<X11Canvas> X11Canvas::Make(const NativeWindow& w, int width, int height) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!w.x11 || !w.display || w.window == 0 || width <= 0 || height <= 0 || width > 32767 || height > 32767)
    return nullptr;
  auto* d = static_cast<Display*>(w.display);
  const auto win = static_cast<::Window>(w.window);
  xcb_connection_t* c = XGetXCBConnection(d);
  const xcb_query_extension_reply_t* ext = c ? xcb_get_extension_data(c, &xcb_shm_id) : nullptr;
  if (!ext || !ext->present) return nullptr;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, win, &a) || !a.visual) return nullptr;
  int bitsPerPixel = 0, count = 0;
  if (XPixmapFormatValues* formats = XListPixmapFormats(d, &count)) {
    for (int i = 0; i < count; ++i)
      if (formats[i].depth == a.depth) bitsPerPixel = formats[i].bits_per_pixel;
    XFree(formats);
  }
  const auto byteWide = [](unsigned long m) { return m == 0xFF0000 || m == 0xFF00 || m == 0xFF; };
  if (bitsPerPixel != 32 || ImageByteOrder(d) != LSBFirst || !byteWide(a.visual->red_mask) ||
      !byteWide(a.visual->green_mask) || !byteWide(a.visual->blue_mask))
    return nullptr;
  std::unique_ptr<X11Canvas> canvas(new X11Canvas);
  canvas->display_ = d;
  canvas->window_ = w.window;
  canvas->depth_ = static_cast<uint8_t>(a.depth);
  canvas->width_ = width;
  canvas->height_ = height;
  canvas->pitch_ = width * 4;
  canvas->redMask_ = static_cast<uint32_t>(a.visual->red_mask);
  canvas->greenMask_ = static_cast<uint32_t>(a.visual->green_mask);
  canvas->blueMask_ = static_cast<uint32_t>(a.visual->blue_mask);
  const int id = shmget(IPC_PRIVATE, static_cast<size_t>(canvas->pitch_) * static_cast<size_t>(height), IPC_CREAT | 0600);
  if (id < 0) return nullptr;
  void* at = shmat(id, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return nullptr;
  }
  // The server takes the memory by its number; once it has (or has
  // refused), the number goes, and the memory with the last side to let go
  // of it, whatever becomes of this process.
  const uint32_t segment = xcb_generate_id(c);
  xcb_generic_error_t* refused = xcb_request_check(c, xcb_shm_attach_checked(c, segment, static_cast<uint32_t>(id), 1));
  shmctl(id, IPC_RMID, nullptr);
  if (refused) {
    std::free(refused);
    shmdt(at);
    return nullptr;
  }
  canvas->pixels_ = static_cast<uint8_t*>(at);
  canvas->segment_ = segment;
  canvas->gc_ = xcb_generate_id(c);
  xcb_create_gc(c, canvas->gc_, static_cast<xcb_drawable_t>(win), 0, nullptr);
  return canvas;
#else
  (void)w;
  (void)width;
  (void)height;
  return nullptr;
#endif
}

X11Canvas::~X11Canvas() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!abandoned_ && display_) {
    xcb_connection_t* c = XGetXCBConnection(static_cast<Display*>(display_));
    xcb_free_gc(c, gc_);
    xcb_shm_detach(c, segment_);
    xcb_flush(c);
  }
#endif
  if (pixels_) shmdt(pixels_);
}

void X11Canvas::Show(int x, int y, int w, int h) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + w, width_), bottom = std::min(y + h, height_);
  if (abandoned_ || right <= left || bottom <= top) return;
  xcb_connection_t* c = XGetXCBConnection(static_cast<Display*>(display_));
  const auto u16 = [](int v) { return static_cast<uint16_t>(v); };
  const auto i16 = [](int v) { return static_cast<int16_t>(v); };
  xcb_shm_put_image(c, static_cast<xcb_drawable_t>(window_), gc_, u16(width_), u16(height_), u16(left), u16(top),
                    u16(right - left), u16(bottom - top), i16(left), i16(top), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                    segment_, 0);
  xcb_flush(c);
#else
  (void)x;
  (void)y;
  (void)w;
  (void)h;
#endif
}

X11ShowGuard::X11ShowGuard(const NativeWindow& w) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!w.x11 || !w.display || w.window == 0) return;
  const char* name = DisplayString(static_cast<Display*>(w.display));
  try {
    thread_ = std::thread(&X11ShowGuard::Watch, this, std::string(name ? name : ""), w.window);
  } catch (const std::system_error&) {
    // No thread: the show goes unguarded, as it would anyway.
  }
#else
  (void)w;
#endif
}

X11ShowGuard::~X11ShowGuard() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  shown_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void X11ShowGuard::Watch(std::string displayName, uint64_t window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* own = nullptr;
  const auto win = static_cast<::Window>(window);
  std::unique_lock<std::mutex> lock(mutex_);
  for (int waited = 0; !done_; ++waited) {
    if (shown_.wait_for(lock, std::chrono::milliseconds(500), [this] { return done_; })) break;
    lock.unlock();
    if (!own) own = XOpenDisplay(displayName.c_str());
    if (own && waited < 5) {
      XMapRaised(own, win);
    } else if (own) {
      XEvent ev{};
      ev.type = MapNotify;
      ev.xmap.event = win;
      ev.xmap.window = win;
      XSendEvent(own, win, False, StructureNotifyMask, &ev);
    }
    if (own) XFlush(own);
    lock.lock();
  }
  lock.unlock();
  if (own) XCloseDisplay(own);
#else
  (void)displayName;
  (void)window;
#endif
}

void X11Raise(const NativeWindow& w) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (w.x11 && w.display) XRaiseWindow(static_cast<Display*>(w.display), static_cast<::Window>(w.window));
#else
  (void)w;
#endif
}

}  // namespace qv
