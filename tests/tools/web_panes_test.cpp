// The web panes on a real screen: an X server of their own, the client with
// the SDL display and the browser engine, the stand-in game server naming a
// page on loopback in its login reply, and the pages served by
// scripts/pages.py. Each test starts one engine for its cases (its start is
// slow); the panes' pixels are read back from the X server. The waits are
// for events with deadlines a machine loaded several times over meets.
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "controls/anigif/gif_first_frame.h"
#include "core/client.h"
#include "core/main_form.h"
#include "dispatch/dispatcher.h"
#include "platform/display/display_backend.h"
#include "platform/display/web_engine_gtk.h"
#include "platform/loop/timer.h"
#include "table_server.h"
#include "x_screen.h"

namespace qv::tools {
namespace {

constexpr uint32_t kBannerRed = 0xC83C28, kAdBlue = 0x2850C8, kSeatChangeGreen = 0x28A040;

// scripts/pages.py on a free port of 127.0.0.1, its request lines in a file.
class PageServer {
 public:
  explicit PageServer(const std::string& log) : log_(log) {
    std::string script = std::string(QV_SOURCE_DIR) + "/scripts/pages.py";
    std::vector<std::string> args = {"python3", script, "--lifetime", "300"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawnp(&pid_, "python3", &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    for (int64_t deadline = NowMs() + 60000; pid_ > 0 && port_ == 0 && NowMs() < deadline;) {
      std::string text = ReadFile(log_);
      if (text.rfind("port ", 0) == 0 && text.find('\n') != std::string::npos) {
        port_ = std::atoi(text.c_str() + 5);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  ~PageServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  bool Saw(const std::string& request) const { return ReadFile(log_).find("GET " + request + "\n") != std::string::npos; }

 private:
  std::string log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A port of 127.0.0.1 nobody listens on.
int RefusedPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

// The engine's processes of this process: its page processes
// ("WebKitWebProces"), or all of them ("WebKit").
std::vector<pid_t> EngineProcesses(const std::string& name = "(WebKitWebProces") {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  while (dirent* e = proc ? ::readdir(proc) : nullptr) {
    pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::string stat = ReadFile("/proc/" + std::string(e->d_name) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos || stat.find(name) == std::string::npos) continue;
    if (std::atoi(stat.c_str() + close + 4) == ::getpid()) found.push_back(pid);
  }
  if (proc) ::closedir(proc);
  return found;
}

// The resident size of a process, in bytes (0 once it has ended).
int64_t ResidentBytes(pid_t pid) {
  std::string statm = ReadFile("/proc/" + std::to_string(pid) + "/statm");
  long long pages = 0, resident = 0;
  if (std::sscanf(statm.c_str(), "%lld %lld", &pages, &resident) != 2) return 0;
  return static_cast<int64_t>(resident) * ::sysconf(_SC_PAGESIZE);
}

// The X windows mapped on the screen's root: the windows that show.
std::set<std::string> ShownTopLevels(const std::string& display) {
  std::set<std::string> ids;
  std::string line = "DISPLAY=" + display + " xdotool search --onlyvisible --maxdepth 1 '.*' 2>/dev/null";
  if (FILE* out = ::popen(line.c_str(), "r")) {
    char buf[64];
    while (std::fgets(buf, sizeof buf, out)) ids.insert(std::string(buf, std::strcspn(buf, "\n")));
    ::pclose(out);
  }
  return ids;
}

// The files under `folder` (its folders aside), with their paths.
std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_directory(ec)) found.push_back(it->path().string());
  return found;
}

struct WebRunOptions {
  std::string bannerPath = "/banner";
  // How long the stand-in server waits before its login reply.
  int loginWaitMs = 0;
  // HOME is a folder of the run's own.
  bool ownHome = false;
};

struct WebRun {
  Xvfb x;
  TempDir tmp;
  PageServer pages;
  std::unique_ptr<DisplayBackend> display;
  std::unique_ptr<Client> c;
  std::unique_ptr<TableServer> server;
  std::ostringstream log;
  std::vector<std::u16string> openedOutside;

  std::string home;
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";

  explicit WebRun(WebRunOptions options = {}) : x("1280x1024x24"), pages(tmp / "requests") {
    if (x.display().empty() || pages.port() == 0) return;
    if (options.ownHome) {
      home = tmp / "home";
      ::mkdir(home.c_str(), 0700);
      setenv("HOME", home.c_str(), 1);
      // GTK's settings keep a cache of their own under HOME, which no page
      // writes: they stay in memory here.
      setenv("GSETTINGS_BACKEND", "memory", 1);
    }
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    display = OpenSdlDisplay(DecodeGifFirstFrame);
    if (!display) return;
    ClientOptions o;
    o.virtualClock = false;
    o.runStartup = true;
    o.screen = display->Screen();
    o.adServer = pages.Url("");
    c = std::make_unique<Client>(o);
    WebEngineOptions web;
    web.navigateTimeoutMs = 10000;
    web.modulePath = QV_WEB_MODULE;
    web.openExternal = [this](const std::u16string& url) { openedOutside.push_back(url); };
    c->webEngine = OpenWebKitEngine(c->loop, web);
    c->desktop.webEngine = c->webEngine.get();
    display->SetHostPainter(ControlKind::WebBrowser, WebPanePainter());
    display->Attach(c->desktop);
    ::mkdir((tmp / "app").c_str(), 0755);
    c->process.SetAppPath(tmp / "app");
    c->process.SetInstanceLockPath(tmp / "lock");
    static_cast<FakeWindowDirectory*>(c->windows.get())->Add(u"Dravik山庄");
    std::string wait = options.loginWaitMs > 0 ? "wait " + std::to_string(options.loginWaitMs) + "\n" : "";
    std::string script = "ignore KEEP_ALIVE\nexpect LOGIN b14=1 within=60000\n" + wait +
                         "send LOGIN b15=1 text16=\"" + pages.Url(options.bannerPath) + "\"\nhold\n";
    server = std::make_unique<TableServer>(c->loop, ParseScript(script), &log);
    int port = server->Listen();
    c->process.SetCommandLine("alice$pw$127.0.0.1$" + std::to_string(port) + "$room$0$$$$$0$$$0$0$");
    c->forms.MainForm();
  }
  ~WebRun() {
    if (display) display->Detach();
    server.reset();
    c.reset();
    display.reset();
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    if (!home.empty()) {
      setenv("HOME", oldHome.c_str(), 1);
      unsetenv("GSETTINGS_BACKEND");
    }
  }
  bool Ready() const { return c && c->webEngine; }

  bool RunUntil(const std::function<bool()>& done, int64_t ms = 120000) {
    return c->loop.RunUntil([&] { return done() || server->Failed(); }, c->loop.NowMicros() + ms * 1000) &&
           !server->Failed();
  }
  std::string XidText(const Window& w) { return std::to_string(display->NativeWindowId(w.hWnd())); }
  Shot Screenshot(const Window& w) {
    return GrabWindow(x.display(), XidText(w), static_cast<int32_t>(std::lround(w.Width() / 15)),
                      static_cast<int32_t>(std::lround(w.Height() / 15)), tmp / "shot.rgb");
  }
  // The colour the X server shows at the middle of a control.
  uint32_t ColourAtMiddle(const Control& pane) {
    Shot s = Screenshot(pane.window());
    return s.At(static_cast<int32_t>(pane.AbsLeftPx() + pane.WidthPx() / 2),
                static_cast<int32_t>(pane.AbsTopPx() + pane.HeightPx() / 2));
  }
  // Waits until the middle of `pane` shows `colour` on the screen.
  bool Shows(const Control& pane, uint32_t colour) {
    for (int64_t deadline = NowMs() + 90000; NowMs() < deadline;) {
      c->loop.RunFor(150);
      if (ColourAtMiddle(pane) == colour) return true;
    }
    return false;
  }
  // Runs the loop for `ms` and says whether the middle of `pane` ever showed
  // `colour` meanwhile.
  bool EverShows(const Control& pane, uint32_t colour, int64_t ms) {
    for (int64_t deadline = NowMs() + ms; NowMs() < deadline;) {
      c->loop.RunFor(150);
      if (ColourAtMiddle(pane) == colour) return true;
    }
    return false;
  }
  bool ClickAt(const Control& pane, int32_t dx, int32_t dy, int button) {
    return XTool(x.display(), "xdotool mousemove --window " + XidText(pane.window()) + " " +
                                  std::to_string(std::lround(pane.AbsLeftPx()) + dx) + " " +
                                  std::to_string(std::lround(pane.AbsTopPx()) + dy) + " click " +
                                  std::to_string(button));
  }
  bool ClickMiddle(const Control& pane, int button) {
    return ClickAt(pane, static_cast<int32_t>(pane.WidthPx() / 2), static_cast<int32_t>(pane.HeightPx() / 2), button);
  }
};

Frame TableState(uint8_t kind, uint8_t allowed = 0, uint8_t startNow = 0) {
  Frame f = NewFrame(MSG_PLAYER_STATE, 0);
  f[15] = kind;
  f[11] = allowed;
  f[13] = startNow;
  return f;
}

TEST(WebPanesTest, ThePanesShowRealPagesAndTheirEventsComeFromTheEngine) {
  WebRun run;
  ASSERT_TRUE(run.Ready()) << "Xvfb, the page server, the SDL display and the engine must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();

  // The login reply names the banner page: the upper pane loads it parked
  // off the table, then shows it over Bird.
  ASSERT_TRUE(run.RunUntil([&] { return !t.WebBrowser1.Navigations().empty(); })) << run.log.str();
  EXPECT_EQ(t.WebBrowser1.LocationURL(), Utf8ToText(run.pages.Url("/banner")));
  EXPECT_TRUE(t.WebBrowser1.Busy()) << "the outcome comes through the loop";
  EXPECT_FLOAT_EQ(t.WebBrowser1.Left(), c.desktop.ScreenWidthTwips());
  ASSERT_TRUE(run.RunUntil([&] { return !t.WebBrowser1.Busy() && !t.WebBrowser2.Busy(); }));
  EXPECT_FLOAT_EQ(t.WebBrowser1.Left(), t.Bird.Left());
  EXPECT_FLOAT_EQ(t.WebBrowser1.Top(), t.Bird.Top());
  EXPECT_TRUE(t.WebBrowser1.Visible());
  EXPECT_TRUE(run.Shows(t.WebBrowser1, kBannerRed)) << "the banner's red, read back from the X server";
  EXPECT_FLOAT_EQ(t.WebBrowser2.Left(), t.imgAd2.Left());
  EXPECT_TRUE(run.Shows(t.WebBrowser2, kAdBlue));
  std::string shots = std::string(QV_BUILD_DIR) + "/screenshots";
  ::mkdir(shots.c_str(), 0755);
  XTool(run.x.display(), "import -window " + run.XidText(t) + " " + shots + "/table-web-panes.png");

  // A right click in the advertisement pane reaches the engine, whose menu
  // the document's sink keeps from showing.
  ASSERT_TRUE(run.ClickMiddle(t.WebBrowser2, 3));
  ASSERT_TRUE(run.RunUntil([&] { return t.WebBrowser2.ContextMenuRequests() > 0; }));
  EXPECT_EQ(t.WebBrowser2.ContextMenusShown(), 0);

  // A click on the page's link goes to the page: the server sees the link's
  // request. A link that asks for a new window goes to the desktop's browser.
  ASSERT_TRUE(run.ClickAt(t.WebBrowser2, static_cast<int32_t>(t.WebBrowser2.WidthPx()) - 3, 3, 1));
  ASSERT_TRUE(run.RunUntil([&] { return !run.openedOutside.empty(); }));
  EXPECT_EQ(run.openedOutside.back(), Utf8ToText(run.pages.Url("/outside")));
  EXPECT_FALSE(run.pages.Saw("/outside"));
  ASSERT_TRUE(run.ClickMiddle(t.WebBrowser2, 1));
  ASSERT_TRUE(run.RunUntil([&] { return run.pages.Saw("/clicked"); })) << "the click did not reach the page";

  // The seat change shows its page below ImgShuffle while it runs.
  EXPECT_EQ(c.dispatch.g_sShufflePage, Utf8ToText(run.pages.Url("/banner.gamead")));
  Frame start = TableState(PLAYER_STATE_TABLE_INFO, 1, 1);
  DispatchFrame(c, start);
  ASSERT_TRUE(t.WebBrowser3.Visible());
  EXPECT_FLOAT_EQ(t.WebBrowser3.Top(), t.ImgShuffle.Top() + t.ImgShuffle.Height());
  EXPECT_TRUE(run.Shows(t.WebBrowser3, kSeatChangeGreen));
  // Its engine menu is left to show (the sink binds only the other two).
  ASSERT_TRUE(run.ClickMiddle(t.WebBrowser3, 3));
  ASSERT_TRUE(run.RunUntil([&] { return t.WebBrowser3.ContextMenuRequests() > 0; }));
  EXPECT_EQ(t.WebBrowser3.ContextMenusShown(), 1);
  XTool(run.x.display(), "xdotool key Escape");
  Frame hide = TableState(PLAYER_STATE_HIDE_PAGE);
  DispatchFrame(c, hide);
  EXPECT_FALSE(t.WebBrowser3.Visible());
  EXPECT_FALSE(run.EverShows(t.WebBrowser3, kSeatChangeGreen, 1500)) << "the page went with the pane";

  // A failed navigation hides its pane for good: a later page that loads
  // does not show it again.
  struct Failure {
    const char* label;
    WebBrowser* pane;
    std::string url;
    std::function<bool()> failed;
  };
  const Failure failures[] = {
      {"HTTP 404 in the upper banner", &t.WebBrowser1, run.pages.Url("/missing"),
       [&] { return c.layout.g_vBanner1Failed; }},
      {"refused connection in the advertisement strip", &t.WebBrowser2,
       "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/", [&] { return c.layout.g_bBanner2Failed == -1; }},
  };
  for (const Failure& f : failures) {
    f.pane->Navigate(Utf8ToText(f.url));
    ASSERT_TRUE(run.RunUntil(f.failed)) << f.label;
    EXPECT_FALSE(f.pane->Visible()) << f.label;
    f.pane->Navigate(Utf8ToText(run.pages.Url("/banner")));
    ASSERT_TRUE(run.RunUntil([&] { return !f.pane->Busy(); })) << f.label;
    run.c->loop.RunFor(200);
    EXPECT_FALSE(f.pane->Visible()) << f.label << ": shown again";
  }

  // Bad pages in the seat-change pane: the loop keeps its timers running
  // while the engine works, and each page ends in an outcome.
  int errors = 0, documents = 0;
  auto onError = t.WebBrowser3.onNavigateError;
  t.WebBrowser3.onNavigateError = [&](const std::u16string& u, const std::u16string& fr, int32_t s, bool& cancel) {
    ++errors;
    onError(u, fr, s, cancel);
  };
  t.WebBrowser3.onDocumentComplete = [&](const std::u16string&) { ++documents; };
  struct Bad {
    const char* label;
    std::string path;
    bool fails;
    int documents;
  };
  const Bad bad[] = {
      {"a page that never finishes", "/slow", true, 0},
      {"endless redirects", "/redirect/0", true, 0},
      {"a binary download", "/binary", true, 0},
      {"a page with two frames", "/frames", false, 3},
      {"a page that opens pop-ups", "/popups", false, 1},
      {"a huge page", "/huge", false, 1},
  };
  Timer tick(c.loop, 20);
  int64_t last = c.loop.NowMicros(), longest = 0;
  tick.onTimer = [&] {
    longest = std::max(longest, c.loop.NowMicros() - last);
    last = c.loop.NowMicros();
  };
  for (const Bad& b : bad) {
    errors = documents = 0;
    size_t opened = run.openedOutside.size();
    t.WebBrowser3.SetVisible(true);
    t.WebBrowser3.Navigate(Utf8ToText(run.pages.Url(b.path)));
    last = c.loop.NowMicros();
    longest = 0;
    ASSERT_TRUE(run.RunUntil([&] { return !t.WebBrowser3.Busy(); })) << b.label;
    c.loop.RunFor(300);
    if (b.path != "/huge") {  // may load, or end the page process at its memory limit
      EXPECT_EQ(errors, b.fails ? 1 : 0) << b.label;
      EXPECT_EQ(t.WebBrowser3.Visible(), !b.fails) << b.label;
      EXPECT_EQ(documents, b.documents) << b.label;
    }
    EXPECT_EQ(run.openedOutside.size(), opened) << b.label << ": no pop-up opens a browser";
    EXPECT_LT(longest, 1'500'000) << b.label << ": the loop waited on the engine";
  }

  // The engine's page process ends: the panes it showed hide, the client
  // goes on.
  t.WebBrowser3.SetVisible(true);
  t.WebBrowser3.Navigate(Utf8ToText(run.pages.Url("/banner.gamead")));
  ASSERT_TRUE(run.RunUntil([&] { return !t.WebBrowser3.Busy(); }));
  std::vector<pid_t> engines = EngineProcesses();
  ASSERT_FALSE(engines.empty());
  for (pid_t pid : engines) ::kill(pid, SIGKILL);
  ASSERT_TRUE(run.RunUntil([&] { return !t.WebBrowser3.Visible(); }));
  c.loop.RunFor(300);
  EXPECT_TRUE(t.IsLoaded());
  // A later page loads in a new engine process.
  t.WebBrowser3.SetVisible(true);
  t.WebBrowser3.Navigate(Utf8ToText(run.pages.Url("/banner.gamead")));
  EXPECT_TRUE(run.Shows(t.WebBrowser3, kSeatChangeGreen));
  EXPECT_LT(longest, 10'000'000) << "the engine's opening again";
  longest = 0;
}

// The engine opens while the loop's thread is held most of the time, as on a
// machine loaded several times over: both panes of the login reply still
// load their pages and show them. The engine asks for the two first pages
// one after the other (the second once the first has its answer, here a
// second late): asked of its network process at once, of one server, the
// second request was now and then never sent.
TEST(WebPanesTest, BothPanesLoadWhenTheEngineOpensWithTheLoopHeldBusy) {
  WebRunOptions options;
  options.bannerPath = "/late";
  WebRun run(options);
  ASSERT_TRUE(run.Ready()) << "Xvfb, the page server, the SDL display and the engine must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  // Every 30 ms the loop's thread is kept for 150 ms.
  Timer busy(c.loop, 30);
  busy.onTimer = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
  ASSERT_TRUE(run.RunUntil([&] { return !t.WebBrowser1.Navigations().empty(); })) << run.log.str();
  ASSERT_FALSE(t.WebBrowser2.Navigations().empty());
  ASSERT_TRUE(run.RunUntil([&] { return run.pages.Saw("/late"); }));
  EXPECT_FALSE(run.RunUntil([&] { return run.pages.Saw("/ad/adskelv.php"); }, 600))
      << "the advertisement was asked for before the banner's answer";
  ASSERT_TRUE(run.RunUntil([&] { return !t.WebBrowser1.Busy() && !t.WebBrowser2.Busy(); }));
  EXPECT_FALSE(c.layout.g_vBanner1Failed);
  EXPECT_EQ(c.layout.g_bBanner2Failed, 0);
  EXPECT_TRUE(run.pages.Saw("/ad/adskelv.php"));
  busy.SetEnabled(false);
  EXPECT_TRUE(run.Shows(t.WebBrowser1, kBannerRed));
  EXPECT_TRUE(run.Shows(t.WebBrowser2, kAdBlue));
}

// Hostile pages in the panes, the pages the panes load by themselves, and an
// engine open only while a pane holds a page: the engine is not opened
// before the first page, nothing of the engine's own opens on the screen,
// nothing is written under HOME, the page process ends at its memory limit,
// and the loop never waits long on the engine.
TEST(WebPanesTest, HostilePagesOwnNavigationsAndTheEngineOpenOnlyWhilePanesHoldPages) {
  WebRunOptions options;
  options.bannerPath = "/print";
  options.loginWaitMs = 3000;
  options.ownHome = true;
  WebRun run(options);
  ASSERT_TRUE(run.Ready()) << "Xvfb, the page server, the SDL display and the engine must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();

  // Before the login reply names a page, the table shows without the engine.
  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty() && run.display->NativeWindowId(t.hWnd()); }));
  c.loop.RunFor(500);
  ASSERT_TRUE(t.WebBrowser1.Navigations().empty()) << "the login reply came before its wait";
  EXPECT_FALSE(WebKitEngineState(*c.webEngine).module) << "the engine's module loaded before any pane had an address";
  EXPECT_FALSE(WebKitEngineState(*c.webEngine).gtk) << "GTK opened before any pane had an address";
  EXPECT_TRUE(EngineProcesses("(WebKit").empty());
  // The windows of the table's own model that show on the screen.
  auto ownWindows = [&] {
    std::set<std::string> own;
    for (Window* w : c.desktop.Windows())
      if (uint64_t id = run.display->NativeWindowId(w->hWnd())) own.insert(std::to_string(id));
    return own;
  };
  // The windows that show before the engine opens, the table's among them.
  const std::set<std::string> before = ShownTopLevels(run.x.display());
  for (const std::string& id : ownWindows()) EXPECT_TRUE(before.count(id)) << "the check of windows sees the table's";

  Timer tick(c.loop, 20);
  int64_t last = c.loop.NowMicros(), longest = 0;
  tick.onTimer = [&] {
    longest = std::max(longest, c.loop.NowMicros() - last);
    last = c.loop.NowMicros();
  };
  // The events of each pane, as words.
  std::vector<std::string> events[3];
  WebBrowser* panes[3] = {&t.WebBrowser1, &t.WebBrowser2, &t.WebBrowser3};
  for (int i = 0; i < 3; ++i) {
    auto onError = panes[i]->onNavigateError;
    auto onDocument = panes[i]->onDocumentComplete;
    panes[i]->onNavigateError = [&, i, onError](const std::u16string& u, const std::u16string& fr, int32_t st,
                                                bool& cancel) {
      events[i].push_back("error " + TextToUtf8(u));
      if (onError) onError(u, fr, st, cancel);
    };
    panes[i]->onDocumentComplete = [&, i, onDocument](const std::u16string& u) {
      events[i].push_back("document " + TextToUtf8(u));
      if (onDocument) onDocument(u);
    };
  }
  auto nothingOutside = [&](const char* label) {
    std::set<std::string> shown = ShownTopLevels(run.x.display()), own = ownWindows();
    for (const std::string& id : shown)
      EXPECT_TRUE(own.count(id) || before.count(id)) << label << ": window " << id << " opened";
    EXPECT_EQ(FilesUnder(run.home), std::vector<std::string>{}) << label << ": written under HOME";
    EXPECT_LT(longest, 1'500'000) << label << ": the loop waited on the engine";
  };

  // The login reply: the engine opens; the banner's page calls
  // window.print(), and no print dialog opens.
  ASSERT_TRUE(run.RunUntil([&] { return !t.WebBrowser1.Navigations().empty(); }));
  ASSERT_TRUE(run.RunUntil([&] { return !t.WebBrowser1.Busy() && !t.WebBrowser2.Busy(); }));
  EXPECT_TRUE(WebKitEngineState(*c.webEngine).module);
  EXPECT_EQ(WebKitEngineState(*c.webEngine).openings, 1);
  // The engine's opening (GTK's start on the loop's thread) is the one long
  // pass, once; a loaded machine stretches it, so it has a bound of its own
  // and the pauses of the pages below are measured from here.
  EXPECT_LT(longest, 10'000'000) << "the engine's opening";
  longest = 0;
  EXPECT_EQ(events[0], std::vector<std::string>{"document " + run.pages.Url("/print")});
  EXPECT_TRUE(run.Shows(t.WebBrowser1, kBannerRed));
  c.loop.RunFor(1500);
  nothingOutside("window.print()");

  // Downloads, of the page itself or started by its script: cancelled, and
  // NavigateError as for a page that cannot be shown (a script's download
  // may come before or after its page's DocumentComplete).
  const char* downloads[] = {"/attachment", "/blob-download"};
  for (const char* path : downloads) {
    events[0].clear();
    t.WebBrowser1.Navigate(Utf8ToText(run.pages.Url(path)));
    auto failed = [&] { return !events[0].empty() && events[0].back().rfind("error ", 0) == 0; };
    ASSERT_TRUE(run.RunUntil(failed)) << path;
    c.loop.RunFor(1000);
    EXPECT_TRUE(failed()) << path;
    for (size_t i = 0; i + 1 < events[0].size(); ++i)
      EXPECT_EQ(events[0][i], "document " + run.pages.Url(path)) << path;
    if (std::string(path) == "/attachment") {
      EXPECT_EQ(events[0].size(), 1u) << path;
    }
    EXPECT_FALSE(t.WebBrowser1.Visible()) << path;
    nothingOutside(path);
  }

  // Pages a pane loads by itself raise the pane's events: a followed link
  // and a script's navigation to an address that refuses fail and hide the
  // pane, a followed link that loads completes.
  const std::string refused = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/";
  struct Own {
    const char* label;
    WebBrowser* pane;
    int index;
    std::string page;
    bool click;
    std::string last;  // the last event
    bool visible;
  };
  const Own own[] = {
      {"a link to a refused address", &t.WebBrowser2, 1, "/link?to=" + refused, true, "error " + refused, false},
      {"a link that loads", &t.WebBrowser3, 2, "/link?to=/clicked", true, "document " + run.pages.Url("/clicked"),
       true},
      {"a script's navigation to a refused address", &t.WebBrowser3, 2, "/script-nav?to=" + refused, false,
       "error " + refused, false},
  };
  t.WebBrowser3.Move(200, 200, 300, 100);  // its container counts pixels
  for (const Own& o : own) {
    events[o.index].clear();
    o.pane->SetVisible(true);
    o.pane->ZOrder(0);
    o.pane->Navigate(Utf8ToText(run.pages.Url(o.page)));
    ASSERT_TRUE(run.RunUntil([&] { return !events[o.index].empty(); })) << o.label;
    ASSERT_EQ(events[o.index].front(), "document " + run.pages.Url(o.page)) << o.label;
    if (o.click) {
      ASSERT_TRUE(run.Shows(*o.pane, 0x2850C8)) << o.label << ": shows " << std::hex << run.ColourAtMiddle(*o.pane)
                                                 << " at " << std::dec << o.pane->AbsLeftPx() << ","
                                                 << o.pane->AbsTopPx() << " of " << t.Width() / 15 << "x"
                                                 << t.Height() / 15;
      ASSERT_TRUE(run.ClickMiddle(*o.pane, 1)) << o.label;
    }
    ASSERT_TRUE(run.RunUntil([&] { return events[o.index].size() >= 2 && !o.pane->Busy(); })) << o.label;
    c.loop.RunFor(300);
    EXPECT_EQ(events[o.index].size(), 2u) << o.label;
    EXPECT_EQ(events[o.index].back(), o.last) << o.label;
    EXPECT_EQ(o.pane->Visible(), o.visible) << o.label;
    nothingOutside(o.label);
  }

  // A press in a page that asks for many new windows in its answer opens at
  // most one outside, and only a web address.
  struct Opening {
    const char* label;
    std::string page;
    int presses;
    size_t opened;
  };
  const Opening outside[] = {
      {"twenty windows of the server's, a file and a share", "/open-many", 1, 1},
      {"the same, pressed three times", "/open-many", 3, 3},
      {"a file and a share", "/open-file", 1, 0},
  };
  for (const Opening& o : outside) {
    t.WebBrowser3.SetVisible(true);
    t.WebBrowser3.ZOrder(0);
    t.WebBrowser3.Navigate(Utf8ToText(run.pages.Url(o.page)));
    ASSERT_TRUE(run.Shows(t.WebBrowser3, kAdBlue)) << o.label;
    const size_t before = run.openedOutside.size();
    for (int i = 0; i < o.presses; ++i) {
      ASSERT_TRUE(run.ClickMiddle(t.WebBrowser3, 1)) << o.label;
      run.RunUntil([&] { return run.openedOutside.size() > before + i; }, 5000);
    }
    c.loop.RunFor(1500);
    ASSERT_EQ(run.openedOutside.size() - before, o.opened) << o.label;
    // A press may take a window the page asked for at an earlier one.
    for (size_t i = before; i < run.openedOutside.size(); ++i)
      EXPECT_EQ(run.openedOutside[i].rfind(Utf8ToText(run.pages.Url("/outside?")), 0), 0u) << o.label;
    nothingOutside(o.label);
  }
  t.WebBrowser3.Navigate(u"");

  // No pane holds a page any more: the engine's processes end. The next
  // page opens the engine again.
  ASSERT_TRUE(run.RunUntil([&] { return EngineProcesses("(WebKit").empty(); })) << "the engine stayed open";
  EXPECT_FALSE(WebKitEngineState(*c.webEngine).open);
  const int openings = WebKitEngineState(*c.webEngine).openings;
  t.WebBrowser3.SetVisible(true);
  t.WebBrowser3.Navigate(Utf8ToText(run.pages.Url("/banner.gamead")));
  EXPECT_TRUE(run.Shows(t.WebBrowser3, kSeatChangeGreen));
  EXPECT_EQ(WebKitEngineState(*c.webEngine).openings, openings + 1);
  EXPECT_FALSE(EngineProcesses().empty());
  // An emptied pane holds no page either.
  t.WebBrowser3.Navigate(u"");
  ASSERT_TRUE(run.RunUntil([&] { return EngineProcesses("(WebKit").empty(); })) << "an emptied pane kept the engine";

  // A page that allocates without end: its process ends at the memory
  // limit, and the panes it showed hide; the client goes on.
  t.WebBrowser3.SetVisible(true);
  t.WebBrowser3.Navigate(Utf8ToText(run.pages.Url("/grow")));
  ASSERT_TRUE(run.RunUntil([&] { return !t.WebBrowser3.Busy(); }));
  EXPECT_LT(longest, 10'000'000) << "the engine's opening again";  // as at the first page
  longest = 0;
  // Its resident size, read while it grows, stays near the limit (a page
  // process left to grow is ended here long before the machine's memory).
  constexpr int64_t kLimit = int64_t{384} << 20, kRunaway = int64_t{3} << 30;
  int64_t largest = 0;
  Timer sample(c.loop, 10);
  sample.onTimer = [&] {
    for (pid_t pid : EngineProcesses()) {
      largest = std::max(largest, ResidentBytes(pid));
      if (largest > kRunaway) ::kill(pid, SIGKILL);
    }
  };
  ASSERT_TRUE(run.RunUntil([&] { return !t.WebBrowser3.Visible(); })) << "the page process was not ended";
  sample.SetEnabled(false);
  EXPECT_GT(largest, kLimit * 3 / 4) << "ended long before its limit";
  EXPECT_LT(largest, kLimit * 2) << "ended far beyond its limit";
  ASSERT_TRUE(run.RunUntil([&] { return EngineProcesses().empty(); }));
  c.loop.RunFor(500);
  EXPECT_TRUE(t.IsLoaded());
  nothingOutside("a page that allocates without end");
  EXPECT_FALSE(run.server->Failed());
}

}  // namespace
}  // namespace qv::tools
