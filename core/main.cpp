// The table client. The lobby starts it with the fifteen-field command line;
// loading the table window runs the start-up, and the event loop runs until
// the process ends.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "controls/anigif/gif_first_frame.h"
#include "controls/anigif/uc_ani_gif.h"
#include "core/client.h"
#include "core/main_form.h"
#include "platform/display/display_backend.h"
#include "platform/display/web_engine_gtk.h"
#include "platform/text/gbk.h"
#include "platform/os/end_signals.h"
#include "platform/os/runtime_folder.h"
#include "platform/os/unix_window_directory.h"
#include "platform/media/video_component.h"

int main(int argc, char** argv) {
  // The end asked from outside waits for the loop from here on.
  qv::EndSignals endSignals;
  // The windows go on the screen when there is one, unless --headless or
  // QUONVALE_HEADLESS says otherwise (the switch is not part of the launch
  // line).
  bool headless = qv::TakeHeadlessSwitch(argc, argv);
  std::unique_ptr<qv::DisplayBackend> display;
  if (!headless && qv::DisplayWanted({}, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                     std::getenv("QUONVALE_HEADLESS")))
    display = qv::OpenSdlDisplay(qv::DecodeGifFirstFrame);
  qv::ClientOptions options = qv::ClientOptions::Production();
  if (display) options.screen = display->Screen();  // the start-up fits the table to it

  qv::Client c{options};
  c.process.SetCommandLine(argc, argv);
  // The program's folder is the executable's; QUONVALE_APP_PATH puts it
  // elsewhere (the demo and the end-to-end tests keep their files apart).
  if (const char* app = std::getenv("QUONVALE_APP_PATH"); app && *app) c.process.SetAppPath(app);
  // The folder where the lobby's and the table's windows meet must be the
  // user's alone; without it the lobby cannot be trusted, nor found: the
  // client ends as a failed start-up does.
  qv::RuntimeFolder folder = qv::PrivateRuntimeFolder();
  if (folder.path.empty()) {
    std::fprintf(stderr, "quonvale: %s\n", folder.problem.c_str());
    return 1;
  }
  c.windows = std::make_unique<qv::UnixWindowDirectory>(c.loop, folder.path + "/quonvale-windows");
  c.process.SetInstanceLockPath(folder.path + "/quonvale-table.lock");

  // Message boxes are printed; with no display they are answered with their
  // first button, on a screen they wait for the player (below). Their texts
  // may come from the server: control characters are printed escaped.
  c.msgbox.onShow = [](const qv::MessageBoxRecord& box) {
    std::fprintf(stderr, "[%s] %s\n", qv::TextToTerminal(box.title).c_str(), qv::TextToTerminal(box.text).c_str());
  };
  // So is the notice after another player's exit, a closed table or a
  // failed reconnection, each time it is shown.
  c.core.onNoticeShown = [](const std::u16string& text) {
    std::fprintf(stderr, "[notice] %s\n", qv::TextToTerminal(text).c_str());
  };
  c.process.onEnd = [](int code, const std::string& reason) {
    if (!reason.empty()) std::fprintf(stderr, "quonvale: %s (exit %d)\n", reason.c_str(), code);
  };

  // A close from outside (TERM, INT, HUP, on whatever thread the kernel gives
  // it) unloads the table window, which ends the process.
  endSignals.Watch(c.loop, [&c](int) { c.forms.MainForm().Unload(); });

  if (display) {
    display->SetHostPainter(qv::ControlKind::AnimatedPicture, qv::AnimatedFrame);
    display->SetHostPainter(qv::ControlKind::VideoCapture, qv::VideoControlFrame);
    display->SetHostPainter(qv::ControlKind::VideoDisplay, qv::VideoControlFrame);
    // The web panes show real pages through the browser engine, whose
    // module beside the program is loaded and opened at the first page a
    // pane loads; a link the player follows that asks for a new window
    // opens in the desktop's browser.
    qv::WebEngineOptions web;
    web.openExternal = [&c](const std::u16string& url) { c.shell.ShellExecuteA(0, u"Open", url, u"", u"", 1); };
    c.webEngine = qv::OpenWebKitEngine(c.loop, std::move(web));
    c.desktop.webEngine = c.webEngine.get();
    display->SetHostPainter(qv::ControlKind::WebBrowser, qv::WebPanePainter());
    display->Attach(c.desktop);
    c.msgbox.ShowOn(&c.desktop);
  }

  c.forms.MainForm();  // the start-up
  c.loop.Run();
  endSignals.Unwatch();
  if (display) display->Detach();
  return 0;
}
