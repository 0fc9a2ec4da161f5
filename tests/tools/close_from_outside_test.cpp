// The client closed from outside on a screen with a window manager: the
// lobby's TERM and the window manager's own close.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "end_to_end.h"
#include "x_screen.h"

namespace qv::tools {
namespace {

// Its own suite: it starts X servers, which the other end-to-end runs never do.
struct CloseFromOutside : EndToEnd {};

// A TERM at any moment after the start (while the libraries' own threads
// still run, and later) and the window manager's close (Alt+F4): each one
// unloads the table window, which ends the program. The same closes without
// a screen are EndToEnd's.
TEST_F(CloseFromOutside, OnAScreenEveryOneEndsTheProgramThroughTheTableWindowsUnload) {
  struct Case {
    const char* label;
    int afterMs;   // from the client's start
    bool wmClose;  // the window manager's close instead of TERM
  };
  const Case cases[] = {
      {"TERM at 1 s", 1000, false},
      {"TERM at 5 s", 5000, false},
      {"TERM at 12 s", 12000, false},
      {"the window manager's close", 3000, true},
  };
  for (const Case& k : cases) {
    Xvfb x{"1024x768x24"};
    ASSERT_FALSE(x.display().empty()) << k.label;
    WindowManager wm{x.display()};
    ASSERT_TRUE(wm.Running()) << k.label;
    const std::vector<std::string> env = {"QUONVALE_APP_PATH=" + app, "DISPLAY=" + x.display(),
                                          "QUONVALE_HEADLESS=0"};
    ExpectACloseFromOutsideToUnload(k.label, k.afterMs, env, [&](LobbyProcess& lobby, pid_t client) {
      if (!k.wmClose) {
        ::kill(client, SIGTERM);
        return;
      }
      ASSERT_TRUE(lobby.WaitFor("<- HALLMSG_CONNECTED(771)")) << k.label << lobby.output();
      // The table window has the focus once it is up; openbox closes the
      // focused window on Alt+F4 with a close message to it.
      const std::string pid = std::to_string(client);
      bool sent = false;
      for (int64_t deadline = NowMs() + 30000; !sent && NowMs() < deadline; ::usleep(200000))
        sent = XTool(x.display(), "sh -c 'w=$(xdotool search --onlyvisible --pid " + pid +
                                      " | tail -1) && [ -n \"$w\" ] && xdotool windowactivate --sync $w "
                                      "&& xdotool key --window $w alt+F4'");
      ASSERT_TRUE(sent) << k.label;
    });
  }
}

}  // namespace
}  // namespace qv::tools
