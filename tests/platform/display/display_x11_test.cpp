// The SDL display on an X server of the test's own: what it draws reaching
// the screen, a window manager that fails it, and one that reads a window's
// owner only when the window asks to be mapped.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controls/anigif/gif_first_frame.h"
#include "platform/display/display_backend.h"
#include "platform/media/bmp.h"
#include "platform/media/video_component.h"
#include "tests/platform/ui/ui_test_form.h"
#include "tests/support/xvfb.h"

namespace qv::test {
namespace {

// A window manager that takes every map request and answers none, as one
// that lost a request does: SDL's show of a window waits for a MapNotify
// that never comes. The client goes on after a few seconds, with the window
// in its list, and the next pass draws it with no wait at all.
TEST(SdlDisplayOnX, AWindowTheWindowManagerNeverMapsDoesNotStopTheClient) {
  tools::Xvfb x("640x480x24");
  ASSERT_FALSE(x.display().empty());
  Display* manager = XOpenDisplay(x.display().c_str());
  ASSERT_NE(manager, nullptr);
  const ::Window root = DefaultRootWindow(manager);
  XSelectInput(manager, root, SubstructureRedirectMask);
  // It says it is there, as a window manager of today does.
  const ::Window check = XCreateSimpleWindow(manager, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom supporting = XInternAtom(manager, "_NET_SUPPORTING_WM_CHECK", False);
  for (::Window w : {root, check})
    XChangeProperty(manager, w, supporting, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
  const char name[] = "silent";
  XChangeProperty(manager, check, XInternAtom(manager, "_NET_WM_NAME", False), XInternAtom(manager, "UTF8_STRING", False),
                  8, PropModeReplace, reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
  XSync(manager, False);
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  {
    UiFixture ui;
    std::unique_ptr<DisplayBackend> display = OpenSdlDisplay(DecodeGifFirstFrame);
    ASSERT_TRUE(display);
    TestForm& f = ui.NewForm();
    display->Attach(ui.desktop);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(display->Present(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(display->ReadWindow(f.hWnd()));
    f.Note.SetCaption(u"叫地主");
    EXPECT_EQ(display->Present(), 1);
    display->Detach();
  }
  XCloseDisplay(manager);
}

// The window's pixels as the X server has them, read on a connection of
// the test's own; how many differ from what the display drew.
int PixelsTheScreenHasWrong(Display* d, uint64_t xid, const DisplayBackend::Pixels& drawn) {
  XImage* im = XGetImage(d, static_cast<::Window>(xid), 0, 0, static_cast<unsigned>(drawn.width),
                         static_cast<unsigned>(drawn.height), AllPlanes, ZPixmap);
  if (!im) return -1;
  int wrong = 0;
  for (int32_t y = 0; y < drawn.height; ++y)
    for (int32_t x = 0; x < drawn.width; ++x) wrong += (XGetPixel(im, x, y) & 0xFFFFFF) != drawn.At(x, y);
  XDestroyImage(im);
  return wrong;
}

// What the display draws reaches the screen, whether the server shares
// memory with it or not: the whole window, a new video frame alone, and
// the window again at a new size.
TEST(SdlDisplayOnX, WhatIsDrawnIsWhatTheScreenShowsWithOrWithoutSharedMemory) {
  struct Case {
    const char* label;
    std::vector<std::string> serverOptions;
  };
  const Case cases[] = {{"shared memory", {}}, {"no shared memory", {"-extension", "MIT-SHM"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    tools::Xvfb x("1280x1024x24", c.serverOptions);
    ASSERT_FALSE(x.display().empty());
    Display* own = XOpenDisplay(x.display().c_str());
    ASSERT_NE(own, nullptr);
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    {
      UiFixture ui;
      std::unique_ptr<DisplayBackend> display = OpenSdlDisplay(DecodeGifFirstFrame);
      ASSERT_TRUE(display);
      display->SetHostPainter(ControlKind::VideoDisplay, VideoControlFrame);
      TestForm& f = ui.NewForm();
      f.Board.style.backColor = 0x00FF00;
      f.Note.SetCaption(u"叫地主");
      VideoDisplay pane{f.Board, u"Pane", {600, 20, 80, 60}};
      auto frame = [](Colour colour) {  // 0x00BBGGRR
        std::vector<Colour> px(4 * 3, colour);
        px[5] = 0xFFFFFF;
        return EncodeBmp24(4, 3, px);
      };
      pane.ShowFrame(frame(0x0000FF));
      display->Attach(ui.desktop);
      struct Step {
        const char* label;
        std::function<void()> change;
      };
      const Step steps[] = {
          {"the window drawn whole", [] {}},
          {"a new frame of the pane", [&] { pane.ShowFrame(frame(0xFF0000)); }},
          {"the next frame", [&] { pane.ShowFrame(frame(0x00FFFF)); }},
          {"the window made larger", [&] { f.Move(0, 0, 17000, 13000); }},
          {"a frame after that", [&] { pane.ShowFrame(frame(0x00FF00)); }},
      };
      for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(display->Present(), 1) << s.label;
        const std::optional<DisplayBackend::Pixels> drawn = display->ReadWindow(f.hWnd());
        ASSERT_TRUE(drawn) << s.label;
        EXPECT_EQ(drawn->width, static_cast<int32_t>(f.Width() / 15)) << s.label;
        EXPECT_EQ(drawn->At(690, 70), ResolveColour(pane.Frame().Pixel(2, 1))) << s.label;
        EXPECT_EQ(PixelsTheScreenHasWrong(own, display->NativeWindowId(f.hWnd()), *drawn), 0) << s.label;
      }
      display->Detach();
    }
    XCloseDisplay(own);
  }
}

// A window manager on a thread of its own that reads a window's owner
// (WM_TRANSIENT_FOR) once, when the window asks to be mapped, as a window
// manager that decides a window's place in the stack at its map does; then
// it maps the window and lets it move as it asks. SDL's show waits for the
// map meanwhile, so what the manager reads is all the client said before
// the show.
class MapTimeManager {
 public:
  explicit MapTimeManager(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    if (!d_) return;
    XSelectInput(d_, DefaultRootWindow(d_), SubstructureRedirectMask);
    XSync(d_, False);
    thread_ = std::thread([this] { Run(); });
  }
  ~MapTimeManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (d_) XCloseDisplay(d_);
  }
  MapTimeManager(const MapTimeManager&) = delete;
  MapTimeManager& operator=(const MapTimeManager&) = delete;
  bool Running() const { return thread_.joinable(); }

  // Each map asked for so far: the window and its owner then (0: none).
  std::vector<std::pair<uint64_t, uint64_t>> Maps() {
    std::lock_guard<std::mutex> lock(mutex_);
    return maps_;
  }

 private:
  void Run() {
    while (!stop_) {
      if (!XPending(d_)) {
        pollfd p{ConnectionNumber(d_), POLLIN, 0};
        ::poll(&p, 1, 20);
        continue;
      }
      XEvent ev{};
      XNextEvent(d_, &ev);
      if (ev.type == MapRequest) {
        ::Window owner = 0;
        if (!XGetTransientForHint(d_, ev.xmaprequest.window, &owner)) owner = 0;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          maps_.emplace_back(ev.xmaprequest.window, owner);
        }
        XMapWindow(d_, ev.xmaprequest.window);
      } else if (ev.type == ConfigureRequest) {
        const XConfigureRequestEvent& r = ev.xconfigurerequest;
        XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, 0, r.detail};
        XConfigureWindow(d_, r.window, static_cast<unsigned>(r.value_mask & ~CWSibling), &changes);
      }
      XFlush(d_);
    }
  }

  Display* d_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::pair<uint64_t, uint64_t>> maps_;
};

// A pop-up belongs to the program's main window (WM_TRANSIENT_FOR) before
// it is mapped, each time it is: a window manager that reads it only then
// keeps the pop-up in front of a main window that fills the screen, where
// one given it after the map would stack the pop-up behind.
TEST(SdlDisplayOnX, APopUpBelongsToTheMainWindowWhenItIsMapped) {
  tools::Xvfb x("1280x1024x24");
  ASSERT_FALSE(x.display().empty());
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  UiFixture ui;
  std::unique_ptr<DisplayBackend> display = OpenSdlDisplay(DecodeGifFirstFrame);
  ASSERT_TRUE(display);
  TestForm& table = ui.NewForm(false, u"Table");
  TestForm& first = ui.NewForm(false, u"First");
  TestForm& second = ui.NewForm(false, u"Second");
  ui.desktop.SetMainWindow(table.hWnd());
  display->Attach(ui.desktop);
  {
    MapTimeManager manager(x.display());
    ASSERT_TRUE(manager.Running());
    struct Step {
      const char* label;
      std::function<void()> change;
      // The windows the step maps, each with the window it belongs to at
      // its map (null: none, where SDL made every window belong to the
      // root).
      std::vector<std::pair<const TestForm*, const TestForm*>> maps;
    };
    const Step steps[] = {
        {"the table and a pop-up shown in one pass",
         [&] {
           table.Show();
           first.Show();
         },
         {{&table, nullptr}, {&first, &table}}},
        {"a pop-up shown while the table is on the screen", [&] { second.Show(); }, {{&second, &table}}},
        {"a pop-up shown again after it was hidden",
         [&] {
           first.Hide();
           display->Present();
           first.Show();
         },
         {{&first, &table}}},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.label);
      const size_t before = manager.Maps().size();
      s.change();
      display->Present();
      const std::vector<std::pair<uint64_t, uint64_t>> maps = manager.Maps();
      for (const auto& [w, owner] : s.maps) {
        const uint64_t xid = display->NativeWindowId(w->hWnd());
        ASSERT_NE(xid, 0u);
        const uint64_t expected = owner ? display->NativeWindowId(owner->hWnd()) : 0;
        bool mapped = false;
        for (size_t i = before; i < maps.size(); ++i) {
          if (maps[i].first != xid) continue;
          mapped = true;
          EXPECT_EQ(maps[i].second, expected) << "the owner at the map of " << TextToUtf8(w->Name());
        }
        EXPECT_TRUE(mapped) << TextToUtf8(w->Name()) << " was not mapped";
      }
    }
  }
  // The manager is gone before the windows are.
  display->Detach();
}

}  // namespace
}  // namespace qv::test
