// Measures the display on an X server of its own (Xvfb, 1024 × 768 × 24):
// a full redraw of the table window with the controls of a dealt hand
// shown (goal under 4 ms), a redraw after one card is raised (goal under
// 1 ms), and the CPU of a seated table at rest, as after a login: the
// client against the stand-in server playing tools/table-server/scripts/
// seated.txt on loopback, its 50 ms heartbeat running, the table shown.
// Beside it, over the same seconds, a bare process that only wakes every
// 50 ms: goal, the seated table within 1.5 times the bare timer's CPU.
// Then the same with the test-pattern camera capturing into its pane, beside
// a process with the bare timer and the camera pipeline alone: goal, within
// 1.5 times that. The goals are ratios of one run, as the machine's absolute
// figures vary: each the median of five rounds' ratios, the two sides run
// over the same seconds in each round. Prints the figures; exits 1 only far
// beyond a goal (ten times it).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "controls/anigif/gif_first_frame.h"
#include "controls/anigif/uc_ani_gif.h"
#include "core/client.h"
#include "core/main_form.h"
#include "platform/display/display_backend.h"
#include "platform/loop/event_loop.h"
#include "platform/loop/timer.h"
#include "platform/media/camera_pipeline.h"
#include "platform/media/video_component.h"
#include "table_server.h"
#include "tests/support/xvfb.h"

namespace {

using qv::bench::CpuSeconds;
using qv::bench::WallSeconds;

// Each comparison is made in rounds, the client and the process beside it
// running the same seconds at the same time; its ratio is the median of the
// rounds' ratios: on a shared machine either side's time drifts by a third
// within seconds, which one window of twenty seconds takes whole.
constexpr int kRounds = 5;
constexpr int kRoundSeconds = 4;
constexpr int kIdleSeconds = kRounds * kRoundSeconds;

// A process beside the client, forked before anything starts a thread: it
// sets up, says so, then for each go runs `kRoundSeconds` and reports its own
// CPU seconds of that round, until it is told to end.
struct Beside {
  pid_t pid = -1;
  int go = -1;      // the parent writes a byte: 1 run a round, 0 end
  int result = -1;  // the child writes its CPU seconds of each round
  int ready = -1;   // the child writes a byte once set up

  template <class Setup, class Run>
  static Beside Start(Setup setup, Run run) {
    int g[2], r[2], y[2];
    if (pipe(g) != 0 || pipe(r) != 0 || pipe(y) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
      close(g[1]), close(r[0]), close(y[0]);
      auto state = setup();
      char b = 1;
      if (write(y[1], &b, 1) != 1) _exit(1);
      while (read(g[0], &b, 1) == 1 && b == 1) {
        double c0 = CpuSeconds();
        run(state);
        double cpu = CpuSeconds() - c0;
        if (write(r[1], &cpu, sizeof cpu) != sizeof cpu) _exit(1);
      }
      _exit(0);
    }
    close(g[0]), close(r[1]), close(y[1]);
    return {pid, g[1], r[0], y[0]};
  }
  bool WaitReady() {
    char b = 0;
    return ready >= 0 && read(ready, &b, 1) == 1;
  }
  void Go() {
    char b = 1;
    if (write(go, &b, 1) != 1) std::printf("display: a process beside did not start\n");
  }
  // Its CPU seconds over the round it was last sent on; negative when it
  // failed.
  double Result() {
    double cpu = -1;
    if (result >= 0 && read(result, &cpu, sizeof cpu) != sizeof cpu) cpu = -1;
    return cpu;
  }
  void Finish() {
    char b = 0;
    if (go >= 0 && write(go, &b, 1) != 1) std::printf("display: a process beside did not end\n");
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
};

// The client's rounds beside a process: its CPU and the process's, summed
// over the rounds, and the median of the rounds' ratios of the two.
struct Rounds {
  double cpu = 0, wall = 0, besideCpu = 0;
  std::vector<double> ratios;
  double Median() const {
    std::vector<double> r = ratios;
    if (r.empty()) return 1e9;
    std::sort(r.begin(), r.end());
    return r[r.size() / 2];
  }
};

template <class RunClient>
Rounds RunRounds(Beside& beside, RunClient runClient) {
  Rounds out;
  for (int i = 0; i < kRounds; ++i) {
    beside.Go();
    const double c0 = CpuSeconds(), w0 = WallSeconds();
    runClient();
    const double cpu = CpuSeconds() - c0, wall = WallSeconds() - w0;
    const double besideCpu = beside.Result();
    out.cpu += cpu;
    out.wall += wall;
    out.besideCpu += besideCpu;
    out.ratios.push_back(besideCpu > 0 ? (cpu / wall) / (besideCpu / kRoundSeconds) : 1e9);
  }
  beside.Finish();
  return out;
}

// How many times this process's main thread went to sleep so far.
long Sleeps() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return 0;
}

std::string ReadScript(const std::string& name) {
  std::ifstream in(std::string(QV_TABLE_SCRIPTS) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The stand-in server in a process of its own (its pace timer is no part of
// the client's CPU), playing seated.txt and then holding the connection;
// returns its pid and the port it listens on.
std::pair<pid_t, int> StartServer() {
  int p[2];
  if (pipe(p) != 0) return {-1, 0};
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    qv::EventLoop loop(qv::Clock::Real());
    qv::tools::TableServer server(loop, qv::tools::ParseScript(ReadScript("seated.txt") + "hold\n"), nullptr);
    int port = server.Listen();
    if (write(p[1], &port, sizeof port) != sizeof port) _exit(1);
    loop.Run();
    _exit(0);
  }
  close(p[1]);
  int port = 0;
  if (read(p[0], &port, sizeof port) != sizeof port) port = 0;
  close(p[0]);
  return {pid, port};
}

int main(int argc, char** argv) {
  // `--bare-timer SECONDS`: only the bare timer (bench/seated_cpu.sh runs it
  // beside a real client).
  if (argc == 3 && std::string(argv[1]) == "--bare-timer") {
    qv::bench::BareTimer(std::atoi(argv[2]));
    return 0;
  }
  // The processes beside the client start before any thread does.
  const auto [serverPid, port] = StartServer();
  if (port <= 0) {
    std::printf("display: the stand-in server did not start\n");
    return 1;
  }
  struct EndServer {
    pid_t pid;
    ~EndServer() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } endServer{serverPid};
  Beside bare = Beside::Start([] { return 0; }, [](int) { qv::bench::BareTimer(kRoundSeconds); });
  struct CameraAlone {
    std::unique_ptr<qv::EventLoop> loop;
    std::unique_ptr<qv::Timer> tick;
    std::unique_ptr<qv::CameraPipeline> camera;
    int frames = 0;
  };
  Beside cameraAlone = Beside::Start(
      [] {
        auto s = std::make_shared<CameraAlone>();
        s->loop = std::make_unique<qv::EventLoop>(qv::Clock::Real());
        s->tick = std::make_unique<qv::Timer>(*s->loop, 50);
        s->tick->onTimer = [] {};
        s->camera = std::make_unique<qv::CameraPipeline>(
            *s->loop,
            [p = s.get()](int32_t, int32_t, std::vector<qv::Colour>, std::vector<uint8_t>&) { ++p->frames; });
        if (s->camera->Start(qv::CameraPipeline::Source::Pattern, "", qv::kPatternWidth, qv::kPatternHeight,
                             qv::kCaptureFramesPerSecond) != qv::CameraPipeline::Result::Started)
          std::fprintf(stderr, "display: the pattern camera did not start\n");
        s->loop->RunFor(1000);
        return s;
      },
      [](const std::shared_ptr<CameraAlone>& s) { s->loop->RunFor(kRoundSeconds * 1000); });
  if (!bare.WaitReady() || !cameraAlone.WaitReady()) {
    std::printf("display: the processes beside did not start\n");
    return 1;
  }

  qv::tools::Xvfb xvfb("1024x768x24");
  const std::string& display = xvfb.display();
  if (display.empty()) {
    std::printf("display: Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  int status = 1;
  {
    std::unique_ptr<qv::DisplayBackend> screen = qv::OpenSdlDisplay(qv::DecodeGifFirstFrame);
    if (!screen) {
      std::printf("display: SDL could not open the X server\n");
      return 1;
    }
    // The outside controls' pixels, as the program hands them to its display.
    screen->SetHostPainter(qv::ControlKind::AnimatedPicture, qv::AnimatedFrame);
    screen->SetHostPainter(qv::ControlKind::VideoCapture, qv::VideoControlFrame);
    screen->SetHostPainter(qv::ControlKind::VideoDisplay, qv::VideoControlFrame);
    // The client seated at a table of three, as after a login.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qv-display-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "app");
    qv::ClientOptions o;
    o.virtualClock = false;
    o.runStartup = true;
    o.workingFolder = dir.string();
    o.screen = screen->Screen();
    o.camera = "pattern";
    qv::Client c{o};
    c.process.SetAppPath((dir / "app").string());
    c.process.SetInstanceLockPath((dir / "lock").string());
    static_cast<qv::FakeWindowDirectory*>(c.windows.get())->Add(u"Dravik山庄");
    c.process.SetCommandLine("alice$pw$127.0.0.1$" + std::to_string(port) + "$room$0$$$$$0$$$0$9$");
    qv::MainForm& t = c.forms.MainForm();
    screen->Attach(c.desktop);
    // Detached before the client goes, on every way out of this block.
    struct Detach {
      qv::DisplayBackend& screen;
      ~Detach() { screen.Detach(); }
    } detach{*screen};
    // Seated: the three players described, then the countdown to the ready
    // (ten seconds) run out.
    if (!c.loop.RunUntil([&] { return c.dispatch.g_iPlayersPresent == 3; }, c.loop.NowMicros() + 60'000'000) ||
        !t.TimerBong.Enabled()) {
      std::printf("display: the client was not seated\n");
      return 1;
    }
    c.loop.RunFor(12000);
    // The camera opened over the own avatar at the seating: closed for the
    // table at rest, opened again for the measure with the camera.
    t.vcap1.StopCapture();
    c.loop.RunFor(500);

    // The seated table at rest, beside the bare timer.
    const uint64_t revision0 = c.desktop.Revision();
    const long sleeps0 = Sleeps();
    const Rounds seated = RunRounds(bare, [&] { c.loop.RunFor(kRoundSeconds * 1000); });
    const uint64_t changes = c.desktop.Revision() - revision0;
    const double wakesPerSecond = static_cast<double>(Sleeps() - sleeps0) / seated.wall;

    // The camera on, beside the bare timer with the camera pipeline alone.
    t.vcap1.Move(40, 500, 160, 120);
    t.vcap1.SetVisible(true);
    t.vcap1.ZOrder(0);
    t.vcap1.OpenDevice();
    const bool cameraStarted = t.vcap1.StartCapture() == qv::kCaptureStarted;
    c.loop.RunFor(1000);
    const uint32_t frames0 = t.vcap1.FramesCaptured();
    const Rounds camera = RunRounds(cameraAlone, [&] { c.loop.RunFor(kRoundSeconds * 1000); });
    const uint32_t frames = t.vcap1.FramesCaptured() - frames0;
    t.vcap1.StopCapture();
    t.vcap1.SetVisible(false);
    t.TimerBong.SetEnabled(false);

    // A dealt hand's table: three hands of cards (17, 17 and 20), and every
    // other picture of the table shown with a picture of the set, laid out
    // over the surface.
    t.Move(0, 0, 1024 * 15, 768 * 15);
    t.Pic1.Move(0, 0, 1024 * 15, 768 * 15);
    std::vector<int32_t> ids = c.desktop.resources.Ids(u"GIF");
    size_t next = 0;
    auto picture = [&](qv::Image& im) {
      qv::LoadResourcePicture(c.desktop.resources, ids[next++ % ids.size()], u"GIF", im);
      im.SetVisible(true);
    };
    int shown = 0;
    qv::ControlArray<qv::Image>* hands[3] = {&t.cardImage0, &t.cardImage1, &t.cardImage2};
    const int counts[3] = {20, 17, 17};
    for (int h = 0; h < 3; ++h)
      for (int i = 0; i < counts[h]; ++i) {
        qv::Image& card = i == 0 || hands[h]->Exists(i) ? (*hands[h])(i) : hands[h]->Load(i);
        picture(card);
        float x = h == 0 ? 3000 + i * 270 : (h == 1 ? 600 : 13000);
        float y = h == 0 ? 8700 : 1500 + i * 300;
        card.Move(x, y);
        ++shown;
      }
    int k = 0;
    for (qv::Control* ctl : t.Controls()) {
      auto* im = dynamic_cast<qv::Image*>(ctl);
      if (!im || &im->container() != &t.Pic1 || !im->GetPicture().IsNothing()) continue;
      picture(*im);
      im->Move(static_cast<float>((k % 12) * 1200 + 300), static_cast<float>((k / 12) * 900 + 300));
      ++k;
    }
    // More pictures on the surface (the played cards of the seats) up to
    // about 200 controls shown.
    shown = 0;
    for (qv::Control* ctl : t.Controls()) shown += ctl->Visible() && ctl->container().Shown();
    for (int i = 1; shown < 200 && i < 200; ++i, ++shown) {
      qv::Image& played = t.imgDravik.Exists(i) ? t.imgDravik(i) : t.imgDravik.Load(i);
      picture(played);
      played.Move(static_cast<float>(2000 + (i % 30) * 300), static_cast<float>(4000 + (i / 30) * 600));
    }
    t.Show();
    shown = 0;
    for (qv::Control* ctl : t.Controls()) shown += ctl->Visible() && ctl->container().Shown();
    screen->Present();  // the first drawing decodes every picture

    const int fullRounds = 100;
    double w0 = WallSeconds();
    for (int i = 0; i < fullRounds; ++i) {
      t.Pic1.style.backColor = (i & 1) ? 0x336633 : 0x335533;  // every pixel of the surface changes
      c.desktop.Changed();
      screen->Present();
    }
    double fullMs = (WallSeconds() - w0) * 1000 / fullRounds;

    qv::Image& raised = t.cardImage0(10);
    const int raiseRounds = 400;
    w0 = WallSeconds();
    for (int i = 0; i < raiseRounds; ++i) {
      raised.SetTop(raised.Top() + ((i & 1) ? 360.0f : -360.0f));
      screen->Present();
    }
    double raiseMs = (WallSeconds() - w0) * 1000 / raiseRounds;

    const double seatedPercent = 100.0 * seated.cpu / seated.wall;
    const double barePercent = 100.0 * seated.besideCpu / kIdleSeconds;
    const double cameraPercent = 100.0 * camera.cpu / camera.wall;
    const double alonePercent = 100.0 * camera.besideCpu / kIdleSeconds;
    const double seatedRatio = seated.Median();
    const double cameraRatio = camera.Median();
    auto range = [](const Rounds& r) {
      const auto [lo, hi] = std::minmax_element(r.ratios.begin(), r.ratios.end());
      char text[64];
      std::snprintf(text, sizeof text, "%.2f-%.2f", *lo, *hi);
      return std::string(text);
    };
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);

    std::printf("table at 1024 x 768 with %d controls shown\n", shown);
    std::printf("full redraw:             %.3f ms (goal under 4 ms)\n", fullMs);
    std::printf("redraw after a raise:    %.3f ms (goal under 1 ms)\n", raiseMs);
    std::printf("seated table at rest, %d s (load %.1f):\n", kIdleSeconds, load[0]);
    std::printf("  the table, heartbeat on:      %.3f%% of one core\n", seatedPercent);
    std::printf("  a bare 50 ms timer beside it: %.3f%% of one core\n", barePercent);
    std::printf("  ratio %.2f, the median of %d rounds of %d s (%s) (goal at most 1.5); %.1f wake-ups a second, %llu changes of the windows\n",
                seatedRatio, kRounds, kRoundSeconds, range(seated).c_str(), wakesPerSecond, static_cast<unsigned long long>(changes));
    std::printf("with the test-pattern camera (%s, %u frames):\n", cameraStarted ? "started" : "DID NOT START",
                frames);
    std::printf("  the table:                            %.3f%% of one core\n", cameraPercent);
    std::printf("  the bare timer with the camera alone: %.3f%% of one core\n", alonePercent);
    std::printf("  ratio %.2f, the median of %d rounds (%s) (goal at most 1.5)\n", cameraRatio, kRounds,
                range(camera).c_str());
    bool within = fullMs < 4 && raiseMs < 1 && seatedRatio <= 1.5 && cameraRatio <= 1.5;
    std::printf("%s\n", within ? "within the goals" : "over a goal: a loaded machine, or a fault");
    bool ok = fullMs < 40 && raiseMs < 10 && seatedRatio < 15 && cameraRatio < 15 && cameraStarted;
    if (!ok) std::printf("FAR OVER A GOAL (ten times it)\n");
    status = ok ? 0 : 1;
    screen->Detach();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  return status;
}
