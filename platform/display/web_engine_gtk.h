// The browser engine of the web panes on a real display: WebKitGTK.
//
// The engine lives in a module of its own (`quonvale-web.so` beside the
// program), loaded when a pane first loads a page: the program itself links
// none of GTK or WebKit, so its start maps and relocates none of their
// libraries, and a table whose panes never show a page never loads them. The
// module is read and relocated on a thread of its own (a few hundred
// milliseconds of work the loop does not wait for); the engine then opens on
// the loop's thread in steps, one a pass of the loop (GTK on the display, the
// web context, each pane's view), so that the table's input, redraws and
// heartbeat go on between them.
//
// Each pane's view is a WebKit web view in an offscreen GTK window of the
// pane's size; the pages of all panes run in one engine process. When the
// engine repaints, the view takes a copy of the window's pixels, and the
// display draws them in the pane's place (the host painter below); nothing
// is copied while the page does not change. GTK's and WebKit's main context
// (GLib's default context) is polled by the client's event loop: its
// descriptors and time-outs join the loop's poll, and its sources are
// dispatched on the one thread after a poll that found one of them ready, so
// nothing waits for the engine and nothing spins.
//
// The engine opens when a pane first loads a page (not at start-up: the
// table's first frame never waits for GTK), and its context with the web and
// network processes closes when no pane holds a page any more (each failed,
// was emptied or lost its process); the next page opens it again.
//
// The mouse and keys of the model are handed to the page as GTK events. A
// load ends in the sink's ViewLoaded (with the number of frames of the page)
// or ViewFailed: a refused connection, an unknown host, an HTTP error status,
// a response the engine cannot show (a binary download), too many
// redirects, a download (every download is cancelled before anything is
// written), or no end within the navigation time-out; a page's own loads (a
// followed link, a redirect or navigation of its script) report the same.
// Pop-ups are not opened; a link that asks for a new window goes to
// `openExternal`, at most once for each press of the player's in the pane
// and only for an http: or https: address. Nothing of the engine's own opens
// outside the pane: print, file and colour choosers, option menus,
// notifications, permission and password requests and full screen are
// refused, script dialogs answered at once. The engine process is ended at
// the memory limit; when the process ends (a crash, the limit) the panes
// hear of it and the client goes on. A module that cannot be loaded fails
// every page, as an engine that cannot open the display does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/display/display_scene.h"
#include "platform/loop/event_loop.h"
#include "platform/ui/web_browser.h"

namespace qv {

struct WebEngineOptions {
  // How long a navigation may take before it fails with the time-out.
  int navigateTimeoutMs = 30000;
  // The engine process's memory limit (MiB); at it the process is ended.
  int memoryLimitMb = 384;
  // Where a link that asks for a new window goes (the desktop's browser).
  std::function<void(const std::u16string& url)> openExternal;
  // The engine's module (UTF-8); empty: `quonvale-web.so` in the folder of
  // the running program.
  std::string modulePath;
};

// The engine of the panes, not open yet: at the first page a pane loads it
// starts GTK on the display named by DISPLAY and attaches GLib's default
// context to `loop` (the loop must outlive the engine). When GTK cannot open
// the display it says so once on standard error and every page fails. Only
// one engine lives in a process at a time.
std::unique_ptr<WebEngine> OpenWebKitEngine(EventLoop& loop, WebEngineOptions options);

// What the engine has open: its module, GTK on the display, its context
// with the processes, and how many times the context opened.
struct WebEngineState {
  bool module = false;
  bool gtk = false;
  bool open = false;
  int openings = 0;
};
WebEngineState WebKitEngineState(const WebEngine& engine);

// The host painter of the web panes: the engine's pixels of each pane.
HostPainter WebPanePainter();

}  // namespace qv
