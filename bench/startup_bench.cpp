// Measures the table's start-up on an X server of its own (Xvfb, 1024 × 768
// × 24), each start a program of its own started as the lobby starts the
// client (this measure runs itself again): from the program's start (its
// exec, so the loading of its libraries counts) to the first drawn frame of
// the table window, as the program starts (the display, the web panes'
// engine, the table's start-up connecting to a server), once with no web
// pane address and once with the three panes given a page before the first
// frame; and the loop's longest stall after that frame while the pages open
// (the longest gap between two runs of a 5 ms timer, until the three pages
// have loaded and a second after). Seven starts of each, alternating; the
// medians are compared. Goals: the first frame no later with the addresses
// than without (the engine opens after it; 10% is left for the machine's
// noise), and no stall over 200 ms while the engine opens. Also prints when
// the three pages were loaded. Exits 1 only far beyond the goals (ten times
// the start-up without addresses, a stall over 2 s).
#include <netinet/in.h>
#include <spawn.h>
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
#include "platform/loop/timer.h"
#include "platform/text/gbk.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

using qv::bench::WallSeconds;

struct Start {
  double firstFrame = -1;   // s from the exec
  double pagesLoaded = -1;  // s from the exec, with addresses
  double longestStall = -1; // s, after the first frame
};

// One start in this process, exec'd at `t0`; `page` is the panes' page, or
// empty.
Start RunOnce(double t0, const std::string& folder, const std::string& page) {
  Start r;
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
    qv::WebEngineOptions web;
    web.modulePath = QV_WEB_MODULE;
    c.webEngine = qv::OpenWebKitEngine(c.loop, web);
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
    // The loop's stalls from here: the gaps between the ticks of a timer.
    qv::Timer tick(c.loop, 5);
    double last = WallSeconds(), longest = 0;
    tick.onTimer = [&] {
      double now = WallSeconds();
      longest = std::max(longest, now - last);
      last = now;
    };
    if (!page.empty() &&
        c.loop.RunUntil([&] { return !panes[0]->Busy() && !panes[1]->Busy() && !panes[2]->Busy(); }, deadline))
      r.pagesLoaded = WallSeconds() - t0;
    c.loop.RunFor(1000);
    r.longestStall = longest;
    screen->Detach();
  }
  ::close(listener);
  return r;
}

// One start in a program of its own: this measure again, told when it was
// started.
Start RunProgram(const std::string& folder, const std::string& page) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = 0;
  double t0 = WallSeconds();
  std::vector<std::string> args = {self, "--start", std::to_string(t0), std::to_string(fds[1]), folder, page};
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  Start r;
  if (::posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
  ::close(fds[1]);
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

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--start") {
    // A start: the parent's clock reading before the exec, the pipe for the
    // figures, the folder and the page.
    Start r = RunOnce(std::atof(argv[2]), argv[4], argv[5]);
    int fd = std::atoi(argv[3]);
    ssize_t w = ::write(fd, &r, sizeof r);
    return w == static_cast<ssize_t>(sizeof r) ? 0 : 1;
  }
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
  std::vector<double> without, with, loaded, stallWithout, stallWith;
  bool ok = true;
  RunProgram(folder, page);  // the fonts and libraries into the page cache
  for (int i = 0; i < kRuns; ++i) {
    Start a = RunProgram(folder, "");
    Start b = RunProgram(folder, page);
    if (a.firstFrame < 0 || b.firstFrame < 0 || b.pagesLoaded < 0) ok = false;
    without.push_back(a.firstFrame);
    with.push_back(b.firstFrame);
    loaded.push_back(b.pagesLoaded);
    stallWithout.push_back(a.longestStall);
    stallWith.push_back(b.longestStall);
  }
  double m0 = Median(without), m1 = Median(with), ml = Median(loaded);
  double s0 = Median(stallWithout), s1 = Median(stallWith);
  double worst = *std::max_element(stallWith.begin(), stallWith.end());
  std::printf("start-up from the exec to the first drawn table frame (median of %d starts, each a program)\n", kRuns);
  std::printf("no pane address:      %.1f ms, the loop's longest stall after it %.1f ms\n", m0 * 1000, s0 * 1000);
  std::printf("three pane addresses: %.1f ms (the three pages loaded at %.1f ms), the loop's longest stall after "
              "it while the engine opens %.1f ms (worst of the starts %.1f ms)\n",
              m1 * 1000, ml * 1000, s1 * 1000, worst * 1000);
  bool within = ok && m1 <= m0 * 1.1 && s1 <= 0.2;
  std::printf("goals: the first frame no later with addresses than without (10%% noise), no stall over 200 ms: %s\n",
              within ? "within the goals" : "over the goals: a loaded machine, or a fault");
  bool guard = ok && m1 < m0 * 10 && s1 < 2;
  if (!guard) std::printf("FAR OVER THE GOAL (ten times it)%s\n", ok ? "" : ": a start did not draw its frame");
  std::string clean = "rm -rf '" + std::string(folder) + "'";
  if (std::system(clean.c_str()) != 0) std::printf("start-up: %s not removed\n", folder);
  return guard ? 0 : 1;
}
