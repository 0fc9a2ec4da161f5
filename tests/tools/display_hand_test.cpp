// The table on a real screen: an X server of its own (Xvfb), the client with
// the SDL display against the stand-in game server playing a hand, the
// table's pixels read back from the X server, and real input from xdotool.
#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "controls/anigif/gif_first_frame.h"
#include "controls/anigif/gif_picture.h"
#include "core/client.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "game/clear_table.h"
#include "game/seats.h"
#include "lobby_process.h"
#include "platform/display/display_backend.h"
#include "platform/text/gbk.h"
#include "support/table_scripts.h"
#include "table_server.h"

// The input method's bus library keeps a buffer of its own for the whole
// process (it is freed only by the library's shutdown call, which SDL does not
// make); the leak check ignores it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace qv::tools {
namespace {

// An X server on a display number it picks itself, stopped with the test.
class Xvfb {
 public:
  explicit Xvfb(const std::string& screen) {
    int p[2];
    if (::pipe(p) != 0) return;
    std::string fd = std::to_string(p[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, p[0]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(p[1]);
    std::string number;
    int64_t deadline = NowMs() + 60000;
    while (pid_ > 0 && NowMs() < deadline && number.find('\n') == std::string::npos) {
      pollfd pf{p[0], POLLIN, 0};
      if (::poll(&pf, 1, 200) <= 0) continue;
      char buf[16];
      ssize_t n = ::read(p[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
    }
    ::close(p[0]);
    if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }
  // Ends the server now (the display goes away under the client).
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a command of the X tools on `display`; true when it succeeded.
bool XTool(const std::string& display, const std::string& command) {
  std::string line = "DISPLAY=" + display + " " + command + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

struct Shot {
  int32_t width = 0, height = 0;
  std::string rgb;
  uint32_t At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return (uint32_t{static_cast<uint8_t>(rgb[i])} << 16) | (uint32_t{static_cast<uint8_t>(rgb[i + 1])} << 8) |
           static_cast<uint8_t>(rgb[i + 2]);
  }
};

// Frame 1 of a GIF as 0x00RRGGBB colours, 0xFFFFFFFF where transparent.
struct Decoded {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> px;
  uint32_t At(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * width + x]; }
};
Decoded DecodeFirstFrame(std::span<const uint8_t> bytes) {
  Decoded d;
  GifPicture a;
  if (LoadGifPicture(a, bytes) == 0) return d;
  a.m_sngScaleX = a.m_sngScaleY = 1;
  GifPicture b = a;
  RgbSurface black, white;
  black.Create(a.m_lWidth, a.m_lHeight);
  white.Create(a.m_lWidth, a.m_lHeight);
  std::fill(white.px.begin(), white.px.end(), 0xFFFFFFu);
  PaintCurrentFrame(a, 1, black);
  PaintCurrentFrame(b, 1, white);
  d.width = a.m_lWidth;
  d.height = a.m_lHeight;
  for (size_t i = 0; i < black.px.size(); ++i) d.px.push_back(black.px[i] == white.px[i] ? black.px[i] : 0xFFFFFFFFu);
  return d;
}

struct ScreenRun {
  Xvfb x;
  TempDir tmp;
  std::unique_ptr<DisplayBackend> display;
  std::unique_ptr<Client> c;
  std::unique_ptr<TableServer> server;
  std::ostringstream log;

  ScreenRun(const std::string& screen, const std::string& script) : x(screen) {
    if (x.display().empty()) return;
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    display = OpenSdlDisplay(DecodeGifFirstFrame);
    if (!display) return;
    ClientOptions o;
    o.virtualClock = false;
    o.runStartup = true;
    o.screen = display->Screen();
    c = std::make_unique<Client>(o);
    display->Attach(c->desktop);
    ::mkdir((tmp / "app").c_str(), 0755);
    c->process.SetAppPath(tmp / "app");
    c->process.SetInstanceLockPath(tmp / "lock");
    static_cast<FakeWindowDirectory*>(c->windows.get())->Add(u"Dravik山庄");
    server = std::make_unique<TableServer>(c->loop, ParseScript(script), &log);
    int port = server->Listen();
    c->process.SetCommandLine("alice$pw$127.0.0.1$" + std::to_string(port) + "$room$0$$$$$0$$$0$0$");
    c->forms.MainForm();
  }
  ~ScreenRun() {
    if (display) display->Detach();
    server.reset();
    c.reset();
    display.reset();
    // Programs started later in this process find no screen.
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  }
  bool Ready() const { return c != nullptr; }

  bool RunUntil(const std::function<bool()>& done) {
    return c->loop.RunUntil([&] { return done() || server->Failed(); }, c->loop.NowMicros() + 60'000'000) &&
           !server->Failed();
  }
  // Lets the loop run a little with nothing to wait for (the display draws
  // and the X server takes it).
  void Settle(int ms = 300) { c->loop.RunFor(ms); }
  uint64_t Xid(const Window& w) { return display->NativeWindowId(w.hWnd()); }
  std::string XidText(const Window& w) { return std::to_string(Xid(w)); }

  Shot Screenshot(const Window& w) {
    Shot s;
    std::string file = tmp / "shot.rgb";
    if (!XTool(x.display(), "import -window " + XidText(w) + " -depth 8 rgb:" + file)) return s;
    s.rgb = ReadFile(file);
    s.width = static_cast<int32_t>(std::lround(w.Width() / 15));
    s.height = static_cast<int32_t>(std::lround(w.Height() / 15));
    if (s.rgb.size() != static_cast<size_t>(s.width) * s.height * 3) s = {};
    return s;
  }
  // Clicks (xdotool) at window pixel (x, y) of `w`.
  bool ClickAt(const Window& w, float px, float py, int button = 1) {
    return XTool(x.display(), "xdotool mousemove --window " + XidText(w) + " " + std::to_string(std::lround(px)) +
                                  " " + std::to_string(std::lround(py)) + " click " + std::to_string(button));
  }
  bool MyTurn() { return c->interaction.g_bMyTurn == -1 && c->interaction.g_bAwaitingPlay == -1; }
  Image& OwnCard(CardCode code) {
    const SeatRecord& own = c->game.custom[0];
    for (int i = 0; i < own.cardCount; ++i)
      if (own.cards[i].code == code) return c->forms.MainForm().cardImage0(own.cards[i].slot);
    Raise(kErrSubscript, "no such card in the hand");
  }
};

// The picture of an image at window pixel (x, y), as the model says.
uint32_t PictureColourAt(const Client& c, const Image& im, int32_t x, int32_t y) {
  const Picture& p = im.GetPicture();
  Decoded d = DecodeFirstFrame(c.desktop.resources.Data(u"GIF", p.resourceId));
  int32_t px = x - static_cast<int32_t>(std::lround(im.AbsLeftPx()));
  int32_t py = y - static_cast<int32_t>(std::lround(im.AbsTopPx()));
  if (im.Stretch() && im.WidthPx() > 0 && im.HeightPx() > 0) {
    px = static_cast<int32_t>(px * d.width / im.WidthPx());
    py = static_cast<int32_t>(py * d.height / im.HeightPx());
  }
  if (px < 0 || py < 0 || px >= d.width || py >= d.height) return 0xFFFFFFFFu;
  return d.At(px, py);
}

TEST(DisplayHandTest, TheTableOnTheScreenShowsTheModelAndTakesRealMouseAndKeys) {
  ScreenRun run("1280x1024x24", ReadTableScript("own_plays.txt"));
  ASSERT_TRUE(run.Ready()) << "Xvfb and the SDL display must start";
  Client& c = *run.c;
  MainForm& t = c.forms.MainForm();
  EXPECT_EQ(c.desktop.screen.widthPx, 1280);
  EXPECT_EQ(c.desktop.screen.heightPx, 1024);
  EXPECT_FLOAT_EQ(c.layout.g_dScaleX, 1.0f);

  ASSERT_TRUE(run.RunUntil([&] { return !run.server->Received().empty(); })) << run.log.str();
  c.game.custom[0].seatFlag = 2;
  c.sched.g_bCountdownsOn = -1;
  ClearTable(c);
  InitHandState(c.game);
  c.game.g_bTableCleared = -1;
  ASSERT_TRUE(run.RunUntil([&] { return run.MyTurn(); })) << run.log.str();
  run.Settle();
  ASSERT_NE(run.Xid(t), 0u);

  // The table's pixels, read back from the X server.
  Shot shot = run.Screenshot(t);
  ASSERT_GT(shot.width, 0) << "import could not read the table window";
  std::string png = std::string(QV_BUILD_DIR) + "/screenshots";
  ::mkdir(png.c_str(), 0755);
  EXPECT_TRUE(XTool(run.x.display(), "import -window " + run.XidText(t) + " " + png + "/table-mid-hand.png"));

  // A card of the own hand (its uncovered left edge), the play button and
  // a hidden card's place show their pictures, as the model says.
  const SeatRecord& own = c.game.custom[0];
  ASSERT_GT(own.cardCount, 0);
  auto expectPicture = [&](const Image& im, int32_t dx, int32_t dy, const char* what) {
    int32_t x = static_cast<int32_t>(std::lround(im.AbsLeftPx())) + dx;
    int32_t y = static_cast<int32_t>(std::lround(im.AbsTopPx())) + dy;
    uint32_t want = PictureColourAt(c, im, x, y);
    ASSERT_NE(want, 0xFFFFFFFFu) << what;
    EXPECT_EQ(shot.At(x, y), want) << what << " at " << x << "," << y;
  };
  const Image& card = t.cardImage0(own.cards[0].slot);
  ASSERT_TRUE(card.Visible());
  expectPicture(card, 4, static_cast<int32_t>(card.HeightPx() / 2), "own card");
  expectPicture(card, 6, static_cast<int32_t>(card.HeightPx() / 3), "own card");
  ASSERT_TRUE(t.Operation(0).Visible());
  expectPicture(t.Operation(0), static_cast<int32_t>(t.Operation(0).WidthPx() / 2),
                static_cast<int32_t>(t.Operation(0).HeightPx() / 2), "play button");

  // A label with text shows its text colour inside its rectangle.
  const Label* label = nullptr;
  for (Control* ctl : t.Controls())
    if (auto* l = dynamic_cast<Label*>(ctl); l && l->Visible() && l->container().Shown() && !l->Caption().empty() &&
                                             l->AbsLeftPx() >= 0 && l->AbsLeftPx() + l->WidthPx() <= shot.width &&
                                             l->HeightPx() >= 10 && l->WidthPx() >= 20) {
      label = l;
      break;
    }
  ASSERT_TRUE(label);
  uint32_t ink = ResolveColour(label->ForeColor());
  int inked = 0;
  for (int y = static_cast<int>(label->AbsTopPx()); y < static_cast<int>(label->AbsTopPx() + label->HeightPx()); ++y)
    for (int x = static_cast<int>(label->AbsLeftPx()); x < static_cast<int>(label->AbsLeftPx() + label->WidthPx());
         ++x)
      inked += shot.At(x, y) == ink;
  EXPECT_GT(inked, 0) << TextToUtf8(label->DisplayName());

  // A card hidden: its place shows what lies behind it.
  Image& hidden = t.cardImage0(own.cards[0].slot);
  int32_t hx = static_cast<int32_t>(std::lround(hidden.AbsLeftPx())) + 4;
  int32_t hy = static_cast<int32_t>(std::lround(hidden.AbsTopPx() + hidden.HeightPx() / 2));
  uint32_t cardPixel = shot.At(hx, hy);
  hidden.SetVisible(false);
  run.Settle();
  Shot without = run.Screenshot(t);
  auto ownPixels = run.display->ReadWindow(t.hWnd());
  ASSERT_TRUE(ownPixels);
  EXPECT_EQ(without.At(hx, hy), ownPixels->At(hx, hy));
  EXPECT_NE(without.At(hx, hy), cardPixel);
  hidden.SetVisible(true);

  // Real mouse: a left click on a card reaches it through the hit-test.
  int clicked = -1;
  auto previous = t.cardImage0.on.MouseDown;
  t.cardImage0.on.MouseDown = [&](int16_t i, int16_t b, int16_t s, float mx, float my) {
    clicked = i;
    if (previous) previous(i, b, s, mx, my);
  };
  Image& last = t.cardImage0(own.cards[own.cardCount - 1].slot);
  ASSERT_TRUE(run.ClickAt(t, last.AbsLeftPx() + last.WidthPx() / 2, last.AbsTopPx() + last.HeightPx() / 2));
  ASSERT_TRUE(run.RunUntil([&] { return clicked >= 0; })) << "the click did not reach the card";
  EXPECT_EQ(clicked, last.Index());
  t.cardImage0.on.MouseDown = previous;

  // The play button pressed with the mouse sends the raised cards (message 7).
  for (CardCode code : {0x0B000401, 0x0C000502, 0x0D000704, 0x0E000808, 0x32010904})
    run.OwnCard(code).SetTop(c.game.g_iCardTop - 24);
  run.Settle();
  size_t before = run.server->Received().size();
  Image& play = t.Operation(0);
  ASSERT_TRUE(run.ClickAt(t, play.AbsLeftPx() + play.WidthPx() / 2, play.AbsTopPx() + play.HeightPx() / 2));
  ASSERT_TRUE(run.RunUntil([&] { return run.server->Received().size() > before; })) << run.log.str();
  EXPECT_EQ(run.server->Received().back()[3], MSG_PLAY_CARDS);
  EXPECT_EQ(c.game.custom[0].cardCount, 12);

  // The title bar: pressed and dragged, the window follows the mouse.
  float left0 = t.Left(), top0 = t.Top();
  int mx = static_cast<int>(std::lround(t.LbMove.AbsLeftPx() + 30));
  int my = static_cast<int>(std::lround(t.LbMove.AbsTopPx() + 5));
  ASSERT_EQ(c.desktop.HitTest(t, static_cast<float>(mx) * 15, static_cast<float>(my) * 15), &t.LbMove);
  ASSERT_TRUE(XTool(run.x.display(), "xdotool mousemove --window " + run.XidText(t) + " " + std::to_string(mx) + " " +
                                         std::to_string(my) + " mousedown 1 mousemove_relative 40 30 mouseup 1"));
  ASSERT_TRUE(run.RunUntil([&] { return t.Left() != left0; }));
  run.Settle();
  EXPECT_FLOAT_EQ(t.Left(), left0 + 40 * 15);
  EXPECT_FLOAT_EQ(t.Top(), top0 + 30 * 15);

  // Text typed on the keyboard reaches the chat input.
  ASSERT_TRUE(t.Chat.Visible());
  ASSERT_TRUE(run.ClickAt(t, t.Chat.AbsLeftPx() + 5, t.Chat.AbsTopPx() + t.Chat.HeightPx() / 2));
  ASSERT_TRUE(run.RunUntil([&] { return t.ActiveControl() == &t.Chat; }));
  ASSERT_TRUE(XTool(run.x.display(), "xdotool type --window " + run.XidText(t) + " hello"));
  ASSERT_TRUE(run.RunUntil([&] { return t.Chat.Text().find(u"hello") != std::u16string::npos; }))
      << TextToUtf8(t.Chat.Text());

  // Esc on the table (a click on its empty surface gives it the focus)
  // opens the leave dialog as a window of its own on the screen.
  float ex = -1, ey = -1;
  for (float y = t.Pic1.AbsTopPx() + 40; y < t.Pic1.AbsTopPx() + t.Pic1.HeightPx() && ex < 0; y += 23)
    for (float x = t.Pic1.AbsLeftPx() + 40; x < t.Pic1.AbsLeftPx() + t.Pic1.WidthPx() && ex < 0; x += 23)
      if (c.desktop.HitTest(t, x * 15, y * 15) == &t.Pic1) ex = x, ey = y;
  ASSERT_GE(ex, 0);
  ASSERT_TRUE(run.ClickAt(t, ex, ey));
  ASSERT_TRUE(run.RunUntil([&] { return t.ActiveControl() == &t.Pic1; }));
  ASSERT_TRUE(XTool(run.x.display(), "xdotool key --window " + run.XidText(t) + " Escape"));
  ASSERT_TRUE(run.RunUntil([&] { return c.forms.IsLoaded(u"frmExit") && c.forms.frmExit().Visible(); }));
  run.Settle();
  uint64_t dialog = run.Xid(c.forms.frmExit());
  ASSERT_NE(dialog, 0u);
  EXPECT_TRUE(XTool(run.x.display(), "xwininfo -id " + std::to_string(dialog) + " | grep -q IsViewable"));
}

TEST(DisplayHandTest, AnEightHundredBySixHundredScreenGivesTheSmallTable) {
  ScreenRun run("800x600x24", ReadTableScript("login.txt"));
  ASSERT_TRUE(run.Ready()) << "Xvfb and the SDL display must start";
  Client& c = *run.c;
  EXPECT_EQ(c.desktop.screen.widthPx, 800);
  EXPECT_FLOAT_EQ(c.layout.g_dScaleX, 0.78125f);
  EXPECT_FLOAT_EQ(c.layout.g_dScaleY, 0.78125f);
  run.Settle();
  MainForm& t = c.forms.MainForm();
  auto px = run.display->ReadWindow(t.hWnd());
  ASSERT_TRUE(px);
  EXPECT_EQ(px->width, 800);
  EXPECT_EQ(px->height, 600);
}

// The threads of the process, the test's own included.
size_t Threads() {
  size_t n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != decltype(it){};
       it.increment(ec))
    ++n;
  return n;
}

TEST(DisplayHandTest, WhenTheScreenGoesAwayTheClientGoesOnHeadless) {
  const size_t threadsBefore = Threads();
  {
    ScreenRun run("1024x768x24", ReadTableScript("login.txt"));
    ASSERT_TRUE(run.Ready()) << "Xvfb and the SDL display must start";
    Client& c = *run.c;
    run.Settle();
    MainForm& t = c.forms.MainForm();
    ASSERT_TRUE(run.display->ReadWindow(t.hWnd()));
    run.x.Stop();
    // The model changes and the loop runs on: the display says so once and
    // draws no more.
    t.lcaption.SetCaption(u"还在");
    run.Settle(500);
    t.lcaption.SetCaption(u"仍在");
    run.Settle(200);
    EXPECT_FALSE(run.display->ReadWindow(t.hWnd()));
    EXPECT_TRUE(t.IsLoaded());
  }
  // Nothing of the display keeps running once it is gone: a thread left
  // behind (a graphics driver's) is still running as the process ends,
  // where the leak checker must stop every thread.
  EXPECT_EQ(Threads(), threadsBefore);
}

}  // namespace
}  // namespace qv::tools
