// Measures the web panes on an X server of their own (Xvfb, 1024 × 768 ×
// 24): the three panes of the table show a static page through the browser
// engine; then, over 20 s at rest, the CPU of the idle client (goal under 1%
// of one core) and of the engine's processes (all their threads, from the
// scheduler's nanoseconds), beside a bare process that only wakes every
// 50 ms over the same seconds: goal, the engine's processes within three
// times the bare timer. Also the memory (the client's resident set before
// and after the engine started, and the engine processes'). Prints the
// figures; exits 1 only far beyond the goals (ten times them).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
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

extern char** environ;

namespace {

using qv::bench::CpuSeconds;
using qv::bench::WallSeconds;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Resident memory (KiB) of a process, from /proc: all of it ("VmRSS:"), or
// the part that is no mapped file ("RssAnon:").
long RssKiB(const std::string& pid, const std::string& field = "VmRSS:") {
  std::string status = ReadFile("/proc/" + pid + "/status");
  size_t at = status.find(field);
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + field.size());
}

// The engine's processes (children of this one): their pids.
std::vector<std::string> EngineProcesses() {
  std::vector<std::string> found;
  DIR* proc = ::opendir("/proc");
  while (dirent* e = proc ? ::readdir(proc) : nullptr) {
    if (std::atoi(e->d_name) <= 0) continue;
    std::string stat = ReadFile("/proc/" + std::string(e->d_name) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos || stat.find("(WebKit") == std::string::npos) continue;
    if (std::atoi(stat.c_str() + close + 4) == ::getpid()) found.push_back(e->d_name);
  }
  if (proc) ::closedir(proc);
  return found;
}

// The time (ns) each thread of the engine's processes has run, by thread,
// from the scheduler's nanoseconds (the clock ticks of /proc/<pid>/stat are
// 10 ms, most of what a process at rest takes in ten seconds).
std::map<std::string, double> ThreadTimes(const std::vector<std::string>& pids) {
  std::map<std::string, double> times;
  for (const std::string& pid : pids) {
    DIR* tasks = ::opendir(("/proc/" + pid + "/task").c_str());
    while (dirent* e = tasks ? ::readdir(tasks) : nullptr) {
      if (e->d_name[0] == '.') continue;
      times[e->d_name] = std::atof(ReadFile("/proc/" + pid + "/task/" + e->d_name + "/schedstat").c_str());
    }
    if (tasks) ::closedir(tasks);
  }
  return times;
}

// The time (s) the threads ran between two readings; a thread that began
// between them counts whole, one that ended is not seen.
double RunBetween(const std::map<std::string, double>& before, const std::map<std::string, double>& after) {
  double ns = 0;
  for (const auto& [tid, t] : after) {
    auto it = before.find(tid);
    ns += it == before.end() ? t : std::max(0.0, t - it->second);
  }
  return ns / 1e9;
}

// The bare timer in a process of its own, for `seconds`.
pid_t StartBareTimer(double seconds) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  qv::bench::BareTimer(seconds);
  ::_exit(0);
}

// The CPU (s) of a process started by StartBareTimer, once it has ended.
double BareTimerCpu(pid_t pid) {
  rusage ru{};
  if (pid <= 0 || ::wait4(pid, nullptr, 0, &ru) != pid) return -1;
  auto s = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
  return s(ru.ru_utime) + s(ru.ru_stime);
}

}  // namespace

int main() {
  qv::tools::Xvfb xvfb("1024x768x24");
  const std::string& display = xvfb.display();
  if (display.empty()) {
    std::printf("web panes: Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  char folder[] = "/tmp/qv-web-bench-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  std::string page = std::string(folder) + "/page.html";
  std::ofstream(page) << "<!doctype html><html><body style=\"margin:0;background:#c83c28\">"
                         "<p style=\"color:#fff;font:14px sans-serif\">A static page of the panes</p></body></html>";
  int status = 1;
  {
    std::unique_ptr<qv::DisplayBackend> screen = qv::OpenSdlDisplay(qv::DecodeGifFirstFrame);
    if (!screen) {
      std::printf("web panes: SDL could not open the X server\n");
      return 1;
    }
    qv::ClientOptions o;
    o.virtualClock = false;
    o.screen = screen->Screen();
    qv::Client c{o};
    qv::MainForm& t = c.forms.MainForm();
    t.Move(0, 0, 1024 * 15, 768 * 15);
    t.Pic1.Move(0, 0, 1024 * 15, 768 * 15);
    t.Show();
    screen->Attach(c.desktop);
    long rssBefore = RssKiB("self"), anonBefore = RssKiB("self", "RssAnon:");

    qv::WebEngineOptions web;
    web.modulePath = QV_WEB_MODULE;
    c.webEngine = qv::OpenWebKitEngine(c.loop, web);
    c.desktop.webEngine = c.webEngine.get();
    if (!c.webEngine) {
      std::printf("web panes: the engine did not start\n");
      return 1;
    }
    screen->SetHostPainter(qv::ControlKind::WebBrowser, qv::WebPanePainter());
    qv::WebBrowser* panes[3] = {&t.WebBrowser1, &t.WebBrowser2, &t.WebBrowser3};
    const float places[3][4] = {{300, 300, 468, 60}, {300, 600, 300, 100}, {300, 900, 150, 60}};
    double w0 = WallSeconds();
    for (int i = 0; i < 3; ++i) {
      panes[i]->Move(places[i][0] * 15, places[i][1] * 15, places[i][2] * 15, places[i][3] * 15);
      panes[i]->SetVisible(true);
      panes[i]->ZOrder(0);
      panes[i]->Navigate(qv::Utf8ToText("file://" + page));
    }
    bool loaded = c.loop.RunUntil(
        [&] { return !panes[0]->Busy() && !panes[1]->Busy() && !panes[2]->Busy(); }, c.loop.NowMicros() + 60'000'000);
    double loadSeconds = WallSeconds() - w0;
    c.loop.RunFor(2000);  // the pages drawn, the engine settled

    constexpr int kRestSeconds = 20;
    std::vector<std::string> engines = EngineProcesses();
    std::map<std::string, double> e0 = ThreadTimes(engines);
    double c0 = CpuSeconds();
    w0 = WallSeconds();
    pid_t bare = StartBareTimer(kRestSeconds);
    c.loop.RunFor(kRestSeconds * 1000);
    double idleCpu = CpuSeconds() - c0;
    double idleWall = WallSeconds() - w0;
    double engineCpu = RunBetween(e0, ThreadTimes(engines));
    double bareCpu = BareTimerCpu(bare);
    double idlePercent = 100.0 * idleCpu / idleWall;
    double enginePercent = 100.0 * engineCpu / idleWall, barePercent = 100.0 * bareCpu / kRestSeconds;
    double engineRatio = bareCpu > 0 ? enginePercent / barePercent : 1e9;
    long rssAfter = RssKiB("self"), anonAfter = RssKiB("self", "RssAnon:");
    long engineRss = 0, engineAnon = 0;
    for (const auto& pid : engines) engineRss += RssKiB(pid), engineAnon += RssKiB(pid, "RssAnon:");

    std::printf("three web panes showing a static page (%s in %.2f s)\n", loaded ? "loaded" : "NOT loaded",
                loadSeconds);
    std::printf("idle client:             wall %.3f s, cpu %.4f s, %.3f%% of one core (goal under 1%%)\n", idleWall,
                idleCpu, idlePercent);
    std::printf("engine processes (%zu):   cpu %.4f s over the same time, %.3f%% of one core\n", engines.size(),
                engineCpu, enginePercent);
    std::printf("a bare 50 ms timer:      cpu %.4f s over the same time, %.3f%% of one core\n", bareCpu,
                barePercent);
    std::printf("the engine's processes:  %.2f times the bare timer (goal at most 3)\n", engineRatio);
    std::printf("client memory:           %.1f MiB resident (%.1f MiB not mapped files) before the engine, "
                "%.1f MiB (%.1f MiB) with it\n",
                rssBefore / 1024.0, anonBefore / 1024.0, rssAfter / 1024.0, anonAfter / 1024.0);
    std::printf("engine processes memory: %.1f MiB resident (%.1f MiB not mapped files)\n", engineRss / 1024.0,
                engineAnon / 1024.0);
    bool within = loaded && idlePercent < 1 && engineRatio <= 3;
    std::printf("%s\n", within ? "within the goals" : "over the goals: a loaded machine, or a fault");
    bool ok = loaded && idlePercent < 10 && engineRatio < 30;
    if (!ok) std::printf("FAR OVER THE GOAL (ten times it)\n");
    status = ok ? 0 : 1;
    screen->Detach();
  }
  ::unlink(page.c_str());
  ::rmdir(folder);
  return status;
}
