// What the display needs of the X11 connection under SDL, kept apart from
// the window model (Xlib's macros would clash with its names).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;

namespace qv {

struct NativeWindow {
  bool x11 = false;
  void* display = nullptr;  // the X connection
  uint64_t window = 0;      // the X window
};
NativeWindow NativeOf(SDL_Window* w);

// The descriptor of the X connection.
int X11ConnectionFd(void* display);
// How many events the X library has read and not handed out yet (without
// reading or writing the connection).
int X11EventsQueued(void* display);
// From now on a broken connection sets `*broken` instead of ending the
// process.
void X11KeepAliveOnBreak(void* display, bool* broken);
// A break after this changes nothing and still does not end the process.
void X11ForgetBreak(void* display);

// A window's shape: rectangles of x, y, width, height; none clears it.
struct ShapeRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};
void X11SetShape(const NativeWindow& w, const std::vector<ShapeRect>* rects);
// Whether the window manager may give the window the keyboard focus (the
// input hint and the take-focus protocol).
void X11SetTakesFocus(const NativeWindow& w, bool takes);
// The window belongs to `owner` (WM_TRANSIENT_FOR): the window manager keeps
// it in front of its owner, a full-screen owner too; 0 removes the hint.
void X11SetTransientFor(const NativeWindow& w, uint64_t owner);
// Raises the window without asking the window manager to activate it.
void X11Raise(const NativeWindow& w);

// Held around SDL's show of a window: the show waits on the X connection,
// with nothing else running, for the window's MapNotify, and a window
// manager that lost the map request (a window withdrawn and mapped again
// before the manager had taken the withdrawal in, on a busy machine) never
// maps it. While the guard is held, a thread with a connection of its own
// asks for the map again every half second and, after three seconds, sends
// the window the MapNotify the wait looks for, so that the client goes on.
// Nothing happens where the show returns in time, or off X11.
class X11ShowGuard {
 public:
  explicit X11ShowGuard(const NativeWindow& w);
  ~X11ShowGuard();
  X11ShowGuard(const X11ShowGuard&) = delete;
  X11ShowGuard& operator=(const X11ShowGuard&) = delete;

 private:
  void Watch(std::string displayName, uint64_t window);
  std::mutex mutex_;
  std::condition_variable shown_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace qv
