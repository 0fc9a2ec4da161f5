// What the display needs of the X11 connection under SDL, kept apart from
// the window model (Xlib's macros would clash with its names).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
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

// A window's pixels in memory the X server shares (the shared-memory image
// extension): the display draws into it and shows parts of it, and the
// server reads them when it takes the request, with nothing waiting for it.
// A part drawn again before the server has read an earlier show of it is
// shown once more by the show that follows the drawing, so the window
// always ends with what was drawn last.
class X11Canvas {
 public:
  // None where the server shares no memory (a display over the network),
  // the window's pixels are not 32 bits with red, green and blue in bytes
  // of their own, or the memory cannot be had.
  static std::unique_ptr<X11Canvas> Make(const NativeWindow& w, int width, int height);
  ~X11Canvas();
  X11Canvas(const X11Canvas&) = delete;
  X11Canvas& operator=(const X11Canvas&) = delete;

  uint8_t* pixels() const { return pixels_; }
  int pitch() const { return pitch_; }
  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t redMask() const { return redMask_; }
  uint32_t greenMask() const { return greenMask_; }
  uint32_t blueMask() const { return blueMask_; }
  // Shows the part, clipped to the canvas, and sends the request at once.
  void Show(int x, int y, int w, int h);
  // The connection is gone: the memory is let go without a word to the
  // server.
  void Abandon() { abandoned_ = true; }

 private:
  X11Canvas() = default;
  void* display_ = nullptr;
  uint64_t window_ = 0;
  uint32_t segment_ = 0;  // the server's name for the memory
  uint32_t gc_ = 0;
  uint8_t depth_ = 0;
  uint8_t* pixels_ = nullptr;
  int pitch_ = 0, width_ = 0, height_ = 0;
  uint32_t redMask_ = 0, greenMask_ = 0, blueMask_ = 0;
  bool abandoned_ = false;
};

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
