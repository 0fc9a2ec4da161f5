// The table on a real screen for the screen tests: an X server of their own
// (Xvfb) with or without a window manager (openbox), the client with the SDL
// display against the stand-in game server, window pixels read back from
// the X server and real input from xdotool.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "controls/anigif/gif_first_frame.h"
#include "controls/anigif/gif_picture.h"
#include "controls/anigif/uc_ani_gif.h"
#include "platform/media/video_component.h"
#include "core/client.h"
#include "platform/display/display_backend.h"
#include "support/served_client.h"
#include "support/table_scripts.h"
#include "x_screen.h"

namespace qv::tools {

// What a command of the X tools on `display` prints.
inline std::string XOutput(const std::string& display, const std::string& command) {
  std::string line = "DISPLAY=" + display + " " + command + " 2>&1";
  std::string out;
  if (FILE* f = ::popen(line.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    ::pclose(f);
  }
  return out;
}

// Frame 1 of a GIF as 0x00RRGGBB colours, 0xFFFFFFFF where transparent.
struct Decoded {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> px;
  uint32_t At(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * width + x]; }
};
inline Decoded DecodeFirstFrame(std::span<const uint8_t> bytes) {
  Decoded d;
  GifPicture a;
  if (LoadGifPicture(a, bytes) == 0) return d;
  a.m_sngScaleX = a.m_sngScaleY = 1;
  GifPicture b = a;
  RgbSurface black, white;
  black.Create(a.m_lWidth, a.m_lHeight);
  white.Create(a.m_lWidth, a.m_lHeight);
  std::fill(white.px.begin(), white.px.end(), 0xFFFFFFu);
  PaintCurrentFrame(a, 1, black);
  PaintCurrentFrame(b, 1, white);
  d.width = a.m_lWidth;
  d.height = a.m_lHeight;
  for (size_t i = 0; i < black.px.size(); ++i) d.px.push_back(black.px[i] == white.px[i] ? black.px[i] : 0xFFFFFFFFu);
  return d;
}

// An X server and the SDL display on it, opened before the client that is
// laid out for its screen.
struct XScreen {
  Xvfb x;
  std::unique_ptr<WindowManager> wm;
  std::unique_ptr<DisplayBackend> display;
  explicit XScreen(const std::string& screen, bool withWindowManager = false) : x(screen) {
    if (x.display().empty()) return;
    if (withWindowManager) {
      wm = std::make_unique<WindowManager>(x.display());
      if (!wm->Running()) return;
    }
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    display = OpenSdlDisplay(DecodeGifFirstFrame);
    // The animated pictures as the program shows them.
    if (display) {
      display->SetHostPainter(ControlKind::AnimatedPicture, AnimatedFrame);
      // The camera and the video displays as the program shows them.
      display->SetHostPainter(ControlKind::VideoCapture, VideoControlFrame);
      display->SetHostPainter(ControlKind::VideoDisplay, VideoControlFrame);
    }
  }
};

// The real clock, the server's log kept; the client drawn by the display.
struct ScreenRun : XScreen, test::ServedClient {
  // `prepare` writes what the start-up finds in the program's folder;
  // `camera` names the camera (ClientOptions::camera).
  ScreenRun(const std::string& screen, const std::string& script, bool withWindowManager = false,
            const std::function<void(const std::string& appFolder)>& prepare = nullptr,
            const std::string& camera = ClientOptions{}.camera)
      : XScreen(screen, withWindowManager),
        ServedClient({.realClock = true,
                      .script = ParseScript(script, QV_TABLE_SCRIPTS),
                      .launchNow = false,
                      .screen = display ? display->Screen() : ScreenInfo{},
                      .camera = camera}) {
    if (!display) return;
    display->Attach(c->desktop);
    if (prepare) prepare(tmp / "app");
    Launch();
  }
  ~ScreenRun() {
    if (display) display->Detach();
    server.reset();
    c.reset();
    display.reset();
    // Programs started later in this process find no screen.
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  }
  bool Ready() const { return display != nullptr; }

  // Lets the loop run a little with nothing to wait for (the display draws
  // and the X server takes it).
  void Settle(int ms = 300) { c->loop.RunFor(ms); }
  uint64_t Xid(const Window& w) { return display->NativeWindowId(w.hWnd()); }
  std::string XidText(const Window& w) { return std::to_string(Xid(w)); }

  Shot Screenshot(const Window& w) {
    return GrabWindow(x.display(), XidText(w), static_cast<int32_t>(std::lround(w.Width() / 15)),
                      static_cast<int32_t>(std::lround(w.Height() / 15)), tmp / "shot.rgb");
  }
  // Saves a picture of `w`'s place on the screen, as a person sees it
  // (with what lies over it), as build-test/screenshots/<name>.png.
  void SavePng(const Window& w, const std::string& name) {
    std::string dir = std::string(QV_BUILD_DIR) + "/screenshots";
    ::mkdir(dir.c_str(), 0755);
    XTool(x.display(), "import -screen -window " + XidText(w) + " " + dir + "/" + name + ".png");
  }
  // The pixels of `w` in its control `c`'s rectangle that differ from
  // `background`, as rows and columns that have any.
  struct Ink {
    int count = 0, top = -1, bottom = -1;
    std::vector<bool> columns;
  };
  // The colour most of `c`'s rectangle has: the paper its text is drawn on.
  static uint32_t Paper(const Shot& s, const Control& c) {
    std::map<uint32_t, int> seen;
    int x0 = static_cast<int>(std::lround(c.AbsLeftPx())), y0 = static_cast<int>(std::lround(c.AbsTopPx()));
    int w = static_cast<int>(std::lround(c.WidthPx())), h = static_cast<int>(std::lround(c.HeightPx()));
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) ++seen[s.At(x, y)];
    uint32_t best = 0xFFFFFFFFu;
    int most = 0;
    for (const auto& [colour, n] : seen)
      if (n > most) best = colour, most = n;
    return best;
  }
  static Ink InkIn(const Shot& s, const Control& c, uint32_t background) {
    Ink k;
    int x0 = static_cast<int>(std::lround(c.AbsLeftPx())), y0 = static_cast<int>(std::lround(c.AbsTopPx()));
    int w = static_cast<int>(std::lround(c.WidthPx())), h = static_cast<int>(std::lround(c.HeightPx()));
    k.columns.assign(static_cast<size_t>(std::max(w, 0)), false);
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (s.At(x, y) != background && s.At(x, y) != 0xFFFFFFFFu) {
          ++k.count;
          if (k.top < 0) k.top = y;
          k.bottom = y;
          k.columns[static_cast<size_t>(x - x0)] = true;
        }
    return k;
  }
  // Clicks (xdotool) at window pixel (x, y) of `w`.
  bool ClickAt(const Window& w, float px, float py, int button = 1) {
    return XTool(x.display(), "xdotool mousemove --window " + XidText(w) + " " + std::to_string(std::lround(px)) +
                                  " " + std::to_string(std::lround(py)) + " click " + std::to_string(button));
  }
};

// Whether a pixel is `colour` or close to it (a glyph's smoothed edges).
inline bool NearColour(uint32_t pixel, uint32_t colour) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 0x40)
      return false;
  return true;
}

// The picture of an image at window pixel (x, y), as the model says.
inline uint32_t PictureColourAt(const Client& c, const Image& im, int32_t x, int32_t y) {
  const Picture& p = im.GetPicture();
  Decoded d = DecodeFirstFrame(c.desktop.resources.Data(u"GIF", p.resourceId));
  int32_t px = x - static_cast<int32_t>(std::lround(im.AbsLeftPx()));
  int32_t py = y - static_cast<int32_t>(std::lround(im.AbsTopPx()));
  if (im.Stretch() && im.WidthPx() > 0 && im.HeightPx() > 0) {
    px = static_cast<int32_t>(px * d.width / im.WidthPx());
    py = static_cast<int32_t>(py * d.height / im.HeightPx());
  }
  if (px < 0 || py < 0 || px >= d.width || py >= d.height) return 0xFFFFFFFFu;
  return d.At(px, py);
}

}  // namespace qv::tools
