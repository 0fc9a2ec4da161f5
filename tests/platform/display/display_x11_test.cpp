// The SDL display on an X server of the test's own, under a window manager
// that fails it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>

#include "controls/anigif/gif_first_frame.h"
#include "platform/display/display_backend.h"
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

}  // namespace
}  // namespace qv::test
