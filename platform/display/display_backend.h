// The display: the window model on a real screen.
//
// The headless model (platform/ui/ui_window.h) stays the one truth. A display
// backend, attached to a desktop, shows every shown top-level window as a
// borderless window of the screen, drawn from the model's scene
// (platform/display/display_scene.h), and turns the screen's mouse and keyboard into
// the model's input (hit-test, the mouse and key events, typed characters).
//
// It runs inside the client's one event loop: at the start of each pass of
// the loop it redraws the windows whose scene changed (nothing redraws on a
// timer), and the display connection's descriptor is watched by the loop, so
// input is taken when it arrives and an idle client sleeps in poll().
//
// Faults of the display (it cannot be opened, it goes away, the font is
// missing, a picture does not decode) are said once on standard error; the
// client keeps running, headless or with the control drawn empty.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/display/display_scene.h"
#include "platform/ui/ui_window.h"

namespace qv {

// The first frame of a picture file, as the display draws it: width x height
// pixels 0xAARRGGBB, row-major, alpha 0 where the picture is transparent.
struct DecodedPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> argb;
};
// Decodes a picture file's bytes; nothing when they do not decode. The
// program hands the display the decoder of its own picture format, so the
// display links no picture library of its own.
using PictureDecoder = std::function<std::optional<DecodedPicture>(std::span<const uint8_t>)>;

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;

  // The real screen's size and depth (for Desktop::screen, before the
  // windows are laid out).
  virtual ScreenInfo Screen() const = 0;
  // Starts showing `desktop` and feeding it input. The desktop and its loop
  // must outlive the backend or Detach.
  virtual void Attach(Desktop& desktop) = 0;
  virtual void Detach() = 0;
  // Pixels of the outside controls of `kind` (see display_scene.h).
  virtual void SetHostPainter(ControlKind kind, HostPainter painter) = 0;

  // Redraws the windows whose scene changed; returns how many it redrew.
  virtual int Present() = 0;
  // Delivers the input that has arrived; returns how many events it took.
  virtual int PumpInput() = 0;

  // The window's pixels as the display holds them (0x00RRGGBB, row-major),
  // and their size; nothing when the window is not on the screen.
  struct Pixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> px;
    uint32_t At(int32_t x, int32_t y) const {
      return x < 0 || y < 0 || x >= width || y >= height ? 0xFFFFFFFFu : px[static_cast<size_t>(y) * width + x];
    }
  };
  virtual std::optional<Pixels> ReadWindow(int32_t hWnd) = 0;
  // The display's own id of the window shown for `hWnd` (an X window id
  // under X11), 0 when it has none.
  virtual uint64_t NativeWindowId(int32_t hWnd) = 0;
};

// Where the display's text font is looked for, in order; QUONVALE_FONT
// names the only one to use.
std::vector<std::string> DisplayFontCandidates();

// Opens the screen through SDL2 (its video driver as SDL_VIDEODRIVER says,
// else the system's), decoding pictures with `decoder`. Nothing, after one
// line on standard error, when there is no screen to open.
std::unique_ptr<DisplayBackend> OpenSdlDisplay(PictureDecoder decoder);

// Whether the program should show its windows: a display is named
// (DISPLAY or WAYLAND_DISPLAY), and neither `--headless` is among the
// arguments nor QUONVALE_HEADLESS is set to something other than 0.
bool DisplayWanted(const std::vector<std::string>& args, const char* display, const char* waylandDisplay,
                   const char* headlessEnv);

// Takes `--headless` out of argv (so the launch line is read without it);
// returns whether it was there.
bool TakeHeadlessSwitch(int& argc, char** argv);

}  // namespace qv
