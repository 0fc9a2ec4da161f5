// Measures the table's start-up on an X server of its own (Xvfb, 1024 × 768
// × 24): from the program's first step (opening the display) to the first
// drawn frame of the table window, as the program starts (the display, the
// web panes' engine, the table's start-up connecting to a server), once with
// no web pane address and once with the three panes given a page before the
// first frame. Each start runs in a process of its own (the browser engine's
// GTK opens once per process); seven of each, alternating; the medians are
// compared. Goal: the first frame no later with the addresses than without
// (the engine opens after it; 10% is left for the machine's noise). Also
// prints when the three pages were loaded. Exits 1 only far beyond the goal
// (ten times the start-up without addresses).
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "controls/anigif/gif_first_frame.h"
#include "core/client.h"
#include "core/main_form.h"
#include "platform/display/display_backend.h"
#include "platform/display/web_engine_gtk.h"
#include "platform/text/gbk.h"
#include "tests/support/xvfb.h"

namespace {

using qv::bench::WallSeconds;

struct Start {
  double firstFrame = -1;  // s from the first step
  double pagesLoaded = -1; // s from the first step, with addresses
};

// One start in this process; `page` is the panes' page, or empty.
Start RunOnce(const std::string& folder, const std::string& page) {
  Start r;
  double t0 = WallSeconds();
  std::unique_ptr<qv::DisplayBackend> screen = qv::OpenSdlDisplay(qv::DecodeGifFirstFrame);
  if (!screen) return r;
  // A server that takes the connection and never answers: the start-up's
  // login goes out, the table shows.
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listener, 4);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
  {
    qv::ClientOptions o;
    o.virtualClock = false;
    o.runStartup = true;
    o.screen = screen->Screen();
    qv::Client c{o};
    c.process.SetAppPath(folder);
    c.process.SetInstanceLockPath(folder + "/lock-" + std::to_string(::getpid()));
    c.process.SetCommandLine("alice$pw$127.0.0.1$" + std::to_string(ntohs(a.sin_port)) + "$room$0$$$$$0$$$0$0$");
    static_cast<qv::FakeWindowDirectory*>(c.windows.get())->Add(u"Dravik山庄");
    c.webEngine = qv::OpenWebKitEngine(c.loop, {});
    c.desktop.webEngine = c.webEngine.get();
    screen->SetHostPainter(qv::ControlKind::WebBrowser, qv::WebPanePainter());
    screen->Attach(c.desktop);
    qv::MainForm& t = c.forms.MainForm();
    qv::WebBrowser* panes[3] = {&t.WebBrowser1, &t.WebBrowser2, &t.WebBrowser3};
    if (!page.empty())
      for (qv::WebBrowser* p : panes) p->Navigate(qv::Utf8ToText("file://" + page));
    int64_t deadline = c.loop.NowMicros() + 60'000'000;
    if (c.loop.RunUntil([&] { return screen->ReadWindow(t.hWnd()).has_value(); }, deadline))
      r.firstFrame = WallSeconds() - t0;
    if (!page.empty() &&
        c.loop.RunUntil([&] { return !panes[0]->Busy() && !panes[1]->Busy() && !panes[2]->Busy(); }, deadline))
      r.pagesLoaded = WallSeconds() - t0;
    screen->Detach();
  }
  ::close(listener);
  return r;
}

// One start in a child process.
Start RunInChild(const std::string& folder, const std::string& page) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    Start r = RunOnce(folder, page);
    ssize_t w = ::write(fds[1], &r, sizeof r);
    ::_exit(w == static_cast<ssize_t>(sizeof r) ? 0 : 1);
  }
  ::close(fds[1]);
  Start r;
  if (pid < 0 || ::read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = {};
  ::close(fds[0]);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return r;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  qv::tools::Xvfb xvfb("1024x768x24");
  if (xvfb.display().empty()) {
    std::printf("start-up: Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  char folder[] = "/tmp/qv-startup-bench-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  std::string page = std::string(folder) + "/page.html";
  std::ofstream(page) << "<!doctype html><html><body style=\"margin:0;background:#c83c28\">"
                         "<p style=\"color:#fff;font:14px sans-serif\">A page of the panes</p></body></html>";
  constexpr int kRuns = 7;
  std::vector<double> without, with, loaded;
  bool ok = true;
  RunInChild(folder, "");  // the fonts and libraries into the page cache
  for (int i = 0; i < kRuns; ++i) {
    Start a = RunInChild(folder, "");
    Start b = RunInChild(folder, page);
    if (a.firstFrame < 0 || b.firstFrame < 0 || b.pagesLoaded < 0) ok = false;
    without.push_back(a.firstFrame);
    with.push_back(b.firstFrame);
    loaded.push_back(b.pagesLoaded);
  }
  double m0 = Median(without), m1 = Median(with), ml = Median(loaded);
  std::printf("start-up to the first drawn table frame (median of %d starts, each in its own process)\n", kRuns);
  std::printf("no pane address:     %.1f ms\n", m0 * 1000);
  std::printf("three pane addresses: %.1f ms (the three pages loaded at %.1f ms)\n", m1 * 1000, ml * 1000);
  bool within = ok && m1 <= m0 * 1.1;
  std::printf("goal: the first frame no later with addresses than without (10%% noise): %s\n",
              within ? "within the goal" : "over the goal: a loaded machine, or a fault");
  bool guard = ok && m1 < m0 * 10;
  if (!guard) std::printf("FAR OVER THE GOAL (ten times it)%s\n", ok ? "" : ": a start did not draw its frame");
  std::string clean = "rm -rf '" + std::string(folder) + "'";
  if (std::system(clean.c_str()) != 0) std::printf("start-up: %s not removed\n", folder);
  return guard ? 0 : 1;
}
