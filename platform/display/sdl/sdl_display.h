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
//
// The display's own header, shared by its three parts: the windows and
// their presenting (windows.cpp), drawing and text layout (drawing.cpp) and
// input (input.cpp).
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/display/display_backend.h"
#include "platform/display/display_x11.h"
#include "platform/loop/event_loop.h"

namespace qv::sdl_display {

void SayOnce(std::set<std::string>& said, const std::string& what);

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

inline SDL_Rect ToSdl(const RectPx& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Pixels 0x00RRGGBB with a transparent mask, as an ARGB surface.
SurfacePtr ArgbSurface(int32_t w, int32_t h);
// A decoded picture as an ARGB surface.
SurfacePtr FromDecoded(const DecodedPicture& d);
// A picture shown at another size is resampled with a linear filter, so
// that a shrunk card keeps its index readable; then it is blended in.
SurfacePtr StretchLinear(SDL_Surface* src, SDL_Rect cut, int32_t w, int32_t h);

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
  // The owner's native window this one was last said to belong to, and
  // this one's native window at the time.
  uint64_t ownerXid = 0;
  uint64_t ownedXid = 0;
  // Places the display asked for and the window system has not reported
  // yet: a report of one of them is no move by the window manager.
  std::vector<std::pair<int, int>> asked;
  std::vector<DrawStep> steps;
  // Where in `steps` a video pane's frame is drawn, first to last: a new
  // frame is looked for there alone.
  std::vector<size_t> frameSteps;
  // Under X11, the pixels the window is drawn into, shared with the server,
  // and a surface over them; otherwise SDL's own surface of the window.
  std::unique_ptr<X11Canvas> canvas;
  SurfacePtr canvasSurface;
};

class SdlDisplay final : public DisplayBackend {
 public:
  explicit SdlDisplay(PictureDecoder decoder) : decoder_(std::move(decoder)) {}
  ~SdlDisplay() override;
  bool Open();

  ScreenInfo Screen() const override { return screen_; }
  void Attach(Desktop& desktop) override;
  void Detach() override;
  void SetHostPainter(ControlKind kind, HostPainter painter) override {
    painters_[kind] = std::move(painter);
    stale_ = true;
  }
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

  // The loop's pass: presents what changed and takes the screen's events.
  void Pass();
  void Lost(const char* why);
  // Whether the server closed the connection: told before Xlib reads the
  // end and gives up on the process.
  bool ConnectionClosed() const;
  int PresentFrames();
  // What the window is drawn into: its canvas under X11, made again at the
  // window's size when that changed; SDL's surface of the window otherwise.
  SDL_Surface* SurfaceOf(RealWindow& rw);
  // Whether the window's canvas (if it has one) is at the window's size.
  bool SurfaceCurrent(const RealWindow& rw) const;
  // Shows a part of what was drawn into the window.
  void Show(RealWindow& rw, const SDL_Rect& part);
  void Render(RealWindow& rw, const WindowScene& ws);
  // Draws the steps from `first` on over the damaged part, and shows it.
  void Draw(RealWindow& rw, SDL_Surface* dst, const std::vector<DrawStep>& steps, SDL_Rect damage, size_t first = 0);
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
  // Whether the screen shows nothing of the window: wholly outside the
  // screen, or so transparent that it cannot be seen.
  bool OutOfSight(const WindowScene& ws) const;
  void Own(RealWindow& rw, int32_t owner);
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
  // Something was drawn on or asked of the screen since the last pump.
  bool talked_ = true;
  // When the screen is pumped next though nothing waits (loop clock, us).
  int64_t nextPump_ = 0;
  static constexpr int64_t kUpkeepMicros = 1'000'000;
  bool x11_ = false;
  void* xDisplay_ = nullptr;  // the X connection, under X11
  // The X server shares no memory for canvases: windows are drawn into
  // SDL's surfaces.
  bool noCanvas_ = false;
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
  // The model's revision the windows were last presented at; a present
  // with nothing new since (and no window the window system wants drawn
  // again) builds no scene and draws nothing.
  uint64_t presented_ = 0;
  uint64_t framesPresented_ = 0;  // the desktop's frame revision then
  bool stale_ = true;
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

}  // namespace qv::sdl_display
