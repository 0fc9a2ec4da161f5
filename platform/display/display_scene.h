// What a display shows of the window model: the scene.
//
// A scene is, per shown top-level window, its place on the screen and the
// list of drawing steps that paint it, back to front, in window pixels:
// the window's colour and picture, its recorded PaintPicture calls, then
// every visible control in the model's z-order (picture boxes clip their
// children). Building a scene reads the model and changes nothing; it needs
// no display, so tests can check it headless. A display backend compares a
// window's steps with those it drew last and redraws only a window whose
// steps changed.
//
// The pixels of outside controls (the animated pictures, the video panes)
// come from the subsystems that own them, through `HostPainter`s; a host
// place without a painter shows as a placeholder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_window.h"

namespace qv {

// Windows and controls larger than this (pixels a side) are clipped to it.
constexpr int32_t kMaxDisplayExtent = 4096;

// A colour the controls keep (0x00BBGGRR, or a system colour 0x800000nn) as
// 0x00RRGGBB.
uint32_t ResolveColour(Colour c);

struct DrawStep {
  enum class Kind : uint8_t {
    Fill,     // `rect` in `colour`
    Frame,    // a one-pixel border of `rect` in `colour`
    Picture,  // `picture`, its `src` part stretched onto `rect`
    Text,     // `text` inside `rect`
  };
  Kind kind = Kind::Fill;
  RectPx rect;
  RectPx clip;                  // nothing outside it is drawn
  uint32_t colour = 0;          // 0x00RRGGBB: fill, frame or text colour
  Picture picture;
  RectPx src;                   // picture pixels
  std::u16string text;
  Font font;
  int16_t alignment = vbLeftJustify;
  bool wrap = false;            // break lines at the rectangle's width
  // Laid out in columns (platform/ui/ui_controls.h): a Latin letter half as
  // wide as a CJK character, as the model measures the text.
  bool columns = false;
  // Text boxes: the selection (in UTF-16 units) and whether the caret shows.
  int32_t selStart = 0;
  int32_t selLength = 0;
  bool caret = false;
  // A video pane's frame: the control whose painter gave the picture (a
  // display may draw a new frame of the same size in its place alone).
  const Control* frameOf = nullptr;
  friend bool operator==(const DrawStep&, const DrawStep&) = default;
};

struct WindowScene {
  int32_t hWnd = 0;
  std::u16string caption;
  RectPx bounds;  // screen pixels; width and height at most kMaxDisplayExtent
  bool minimised = false;
  bool topmost = false;
  int32_t alpha = 255;
  int32_t owner = 0;  // the main window it belongs to; 0 for the main window itself
  std::optional<Region> region;
  std::vector<DrawStep> steps;
};

// The picture an outside control shows now (with pixels), or nothing.
using HostPainter = std::function<std::optional<Picture>(const Control&)>;
using HostPainters = std::map<ControlKind, HostPainter>;

// The shown, loaded top-level windows (minimised ones included, with no
// steps), back to front.
std::vector<WindowScene> BuildScene(const Desktop& desktop, const HostPainters& painters = {});
// One window's steps.
std::vector<DrawStep> BuildWindowSteps(const Window& w, const HostPainters& painters = {});

}  // namespace qv
