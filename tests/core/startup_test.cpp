#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/client.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "chat/chat_forms.h"
#include "core/main_tick.h"
#include "platform/text/gbk.h"
#include "support/loopback.h"
#include "support/name_server.h"
#include "support/print.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Line(const std::string& user = "ab12", const std::string& mode = "3", const std::string& f11 = "0",
                 const std::string& port = "4000") {
  return user + "$pw$127.0.0.1$" + port + "$新手房$" + mode + "$$$$$" + f11 + "$Alt Lobby$Alt Table$1$7$";
}

struct Startup {
  fs::path dir;
  std::unique_ptr<Client> c;
  FakeWindowDirectory* lobbyDir = nullptr;
  HWND lobby = 0;

  explicit Startup(ScreenInfo screen = {}, std::u16string lobbyTitle = u"Dravik山庄") {
    char tmpl[] = "/tmp/qv-start-XXXXXX";
    dir = mkdtemp(tmpl);
    ClientOptions o;
    o.runStartup = true;
    o.screen = screen;
    c = std::make_unique<Client>(o);
    c->process.SetAppPath(dir.string());
    c->process.SetInstanceLockPath((dir / "instance.lock").string());
    lobbyDir = static_cast<FakeWindowDirectory*>(c->windows.get());
    if (!lobbyTitle.empty()) lobby = lobbyDir->Add(lobbyTitle);
  }
  ~Startup() {
    c.reset();
    fs::remove_all(dir);
  }
  // Runs the start-up; false when it ended the process.
  bool Run(const std::string& line) {
    c->process.SetCommandLine(line);
    try {
      c->forms.MainForm();
      return true;
    } catch (const ProcessEnded&) {
      return false;
    }
  }
  std::vector<int64_t> LobbyCommands() {
    std::vector<int64_t> out;
    if (auto* w = lobbyDir->Get(lobby))
      for (const auto& m : w->received)
        if (m.msg == WM_SYSCOMMAND) out.push_back(m.wParam);
    return out;
  }
  MainForm& T() { return c->forms.MainForm(); }
};

TEST(StartupTest, WindowAndScaleFollowTheScreen) {
  struct Case {
    ScreenInfo screen;
    float winW, winH, picLeft, picTop, picW, picH;
    float scale;
    std::u16string background;
    float tickerFont;
  } cases[] = {
      {{1024, 768, 32}, 15360, 11520, 0, 0, 15360, 11520, 1.0f, u"table green 1024x768", 9},
      {{1280, 1024, 32}, 15600, 11940, 120, 300, 15360, 11520, 1.0f, u"table green 1024x768", 9},
      {{800, 600, 32}, 12000, 9000, 0, 0, 12000, 9000, 0.78125f, u"table green 800x600", 8},
      {{1152, 768, 32}, 15600, 11520, 120, 0, 15360, 11520, 1.0f, u"table green 1024x768", 9},
      {{1024, 600, 32}, 15360, 9000, 0, 0, 15360, 9000, 0.78125f, u"table green 800x600", 8},
      {{1280, 1024, 16}, 15600, 11940, 120, 300, 15360, 11520, 1.0f, u"table 16-bit 1024x768", 9},
      {{800, 600, 16}, 12000, 9000, 0, 0, 12000, 9000, 0.78125f, u"table 16-bit 800x600", 8},
  };
  for (const auto& k : cases) {
    Startup s{k.screen};
    ASSERT_TRUE(s.Run(Line()));
    MainForm& t = s.T();
    SCOPED_TRACE(std::to_string(k.screen.widthPx) + "x" + std::to_string(k.screen.heightPx) + "x" +
                 std::to_string(k.screen.bitsPerPixel));
    EXPECT_EQ(t.Width(), k.winW);
    EXPECT_EQ(t.Height(), k.winH);
    EXPECT_EQ(t.Left(), 0);
    EXPECT_EQ(t.Top(), 0);
    EXPECT_EQ(t.Pic1.Left(), k.picLeft);
    EXPECT_EQ(t.Pic1.Top(), k.picTop);
    EXPECT_EQ(t.Pic1.Width(), k.picW);
    EXPECT_EQ(t.Pic1.Height(), k.picH);
    EXPECT_EQ(s.c->layout.g_dScaleX, k.scale);
    EXPECT_EQ(s.c->layout.g_dScaleY, k.scale);
    EXPECT_EQ(t.Pic1.GetPicture().designName, k.background);
    EXPECT_EQ(t.Sysmsg(0).GetFont().size, k.tickerFont);
    EXPECT_EQ(t.Sysmsg(1).GetFont().size, k.tickerFont);
    EXPECT_EQ(s.c->core.g_iColourDepth, k.screen.bitsPerPixel);
  }
}

TEST(StartupTest, ShowsTheTableHandsTheScreenOverAndInstallsItsProcedure) {
  Startup s;
  ASSERT_TRUE(s.Run(Line()));
  MainForm& t = s.T();
  EXPECT_TRUE(t.Visible());
  // Restored at step 23, minimised again when the table shows.
  EXPECT_EQ(s.LobbyCommands(), (std::vector<int64_t>{SC_RESTORE, SC_MINIMIZE}));
  EXPECT_EQ(t.Sysmsg(1).ListCount(), 1);
  EXPECT_EQ(t.Sysmsg(1).List(0), u"正在连接服务器...");
  EXPECT_EQ(t.Location.Caption(), u"新手房");
  EXPECT_EQ(s.c->core.g_iTurnSeconds, 20);  // the first showing ends the boss-key state
  EXPECT_NE(s.c->core.g_iOldWndProc, 0);
  EXPECT_TRUE(s.c->forms.MainForm().cardImage0.Exists(26));
  // The table window is findable by its caption.
  EXPECT_NE(s.lobbyDir->FindWindowA(u"Quonvale"), 0);
}

TEST(StartupTest, LoginFrameBytes) {
  struct Case {
    std::string user;
    std::vector<std::pair<int, uint8_t>> bytes;
  } cases[] = {
      {"ab12", {{16, 0x61}, {17, 0x62}, {18, 0x31}, {19, 0x32}, {20, 0}, {32, 'p'}, {33, 'w'}, {34, 0}}},
      // A name over 16 characters runs into the credential, which overwrites it.
      {"abcdefghijklmnopQRST", {{31, 'p'}, {32, 'p'}, {33, 'w'}, {34, 'S'}, {35, 'T'}, {36, 0}}},
      // The euro sign's single-byte code in code page 936.
      {"a€b", {{16, 0x61}, {17, 0x80}, {18, 0x62}, {19, 0}}},
  };
  for (const auto& k : cases) {
    Startup s;
    ASSERT_TRUE(s.Run(Line(k.user)));
    const Frame& f = s.c->login.g_aLoginFrame;
    EXPECT_EQ(f[3], MSG_LOGIN);
    EXPECT_EQ(f[14], 1);
    EXPECT_EQ(f[8] | f[9] | f[10] | f[11], 0);
    for (auto [at, v] : k.bytes) EXPECT_EQ(f[at], v) << k.user << " byte " << at;
  }
}

TEST(StartupTest, CommandLines) {
  // Line() names "Alt Lobby" in field 12; the lobby that runs is
  // "Dravik山庄" unless the alternative launch names the other.
  struct Case {
    std::string line;
    bool starts;
    std::u16string lobbyTitle;
    std::u16string caption;
    int16_t spectator;
    std::u16string restored;  // on the error path: the window handed the screen, "" for none
  } cases[] = {
      {Line(), true, u"Dravik山庄", u"Quonvale", 0, u""},
      {Line("ab12", "3", "1"), true, u"Alt Lobby", u"Alt Table", 0, u""},
      {"  " + Line() + "  ", true, u"Dravik山庄", u"Quonvale", 0, u""},
      {Line("ab12", "3", "0", "40000"), true, u"Dravik山庄", u"Quonvale", 0, u""},
      {Line() + "extra$", true, u"Dravik山庄", u"Quonvale", 0, u""},
      {Line() + "2", true, u"Dravik山庄", u"Quonvale", -1, u""},  // watching
      {Line("a€"), true, u"Dravik山庄", u"Quonvale", 0, u""},    // the euro sign has a single-byte code
      // Faults before field 12 come before the lobby's title is known.
      {"ab12$pw$127.0.0.1$4000$room$", false, u"", u"", 0, u""},  // too few fields
      {Line("ab12", "x"), false, u"", u"", 0, u""},                // not a number
      {Line("ab12", "3", "0", "70000"), false, u"", u"", 0, u""},  // port out of range
      // Faults after it hand the screen to the window field 12 names.
      {"ab12$pw$127.0.0.1$4000$r$3$$$$$0$Alt Lobby$Alt Table$x$7$", false, u"", u"", 0, u"Alt Lobby"},
      {"ab12$pw$127.0.0.1$4000$r$3$$$$$0$Alt Lobby$Alt Table$1$x$", false, u"", u"", 0, u"Alt Lobby"},
      {"ab12$pw$127.0.0.1$4000$r$3$$$$$0$Alt Lobby$Alt Table$1$", false, u"", u"", 0, u"Alt Lobby"},
      {Line() + "seat", false, u"", u"", 0, u"Alt Lobby"},  // watching, the seat no number
      // Faults of the login frame come after the lobby title is settled.
      {Line("中文"), false, u"", u"", 0, u"Dravik山庄"},                 // no single-byte code
      {Line(std::string(257, 'u')), false, u"", u"", 0, u"Dravik山庄"},  // past the login frame
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.line);
    Startup s{ScreenInfo{}, k.starts && k.lobbyTitle == u"Alt Lobby" ? u"Alt Lobby" : u"Dravik山庄"};
    HWND other = s.lobbyDir->Add(s.lobby == s.lobbyDir->FindWindowA(u"Alt Lobby") ? u"Dravik山庄" : u"Alt Lobby");
    EXPECT_EQ(s.Run(k.line), k.starts);
    auto restores = [&](HWND w) {
      for (const auto& m : s.lobbyDir->Get(w)->received)
        if (m.msg == WM_SYSCOMMAND && m.wParam == SC_RESTORE) return true;
      return false;
    };
    if (!k.starts) {
      // The error path ends without a message, handing the screen back
      // once the lobby's title is known.
      for (HWND w : {s.lobby, other}) {
        const std::u16string& title = s.lobbyDir->Get(w)->title;
        EXPECT_EQ(restores(w), title == k.restored) << TextToUtf8(title);
      }
      EXPECT_TRUE(s.c->msgbox.Shown().empty());
      continue;
    }
    EXPECT_EQ(s.c->lobby.g_sLobbyTitle, k.lobbyTitle);
    EXPECT_EQ(s.T().Caption(), k.caption);
    EXPECT_EQ(s.c->launch.g_bSpectator, k.spectator);
  }
}

TEST(StartupTest, RoomTitleFont) {
  struct Case {
    ScreenInfo screen;
    std::string title;
    float size;
  } cases[] = {
      {{800, 600, 32}, "12345678901", 8},   // the smaller scale: 10, less 2 for over ten characters
      {{800, 600, 32}, "1234567890", 10},
      {{1280, 1024, 32}, "一二三四五六七八九十一", 10},  // full scale: the design size (12) less 2
      {{1280, 1024, 32}, "一二三", 12},
  };
  for (const auto& k : cases) {
    Startup s{k.screen};
    std::string line = Line();
    line.replace(line.find("新手房"), std::string("新手房").size(), k.title);
    ASSERT_TRUE(s.Run(line));
    EXPECT_EQ(s.T().Location.GetFont().size, k.size) << k.title;
    EXPECT_EQ(TextToUtf8(s.T().Location.Caption()), k.title);
  }
}

// A lobby directory whose next look-up fails with the exception given.
struct FailingDirectory : FakeWindowDirectory {
  std::function<void()> fail;
  HWND FindWindowA(const std::u16string& title) override {
    if (auto f = std::exchange(fail, nullptr)) f();
    return FakeWindowDirectory::FindWindowA(title);
  }
};

TEST(StartupTest, EveryKindOfRunTimeErrorTakesTheFailurePath) {
  struct Case {
    std::function<void()> fail;
    int number;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, 7},
      {[] { throw std::length_error("too long"); }, 7},
      {[] { std::vector<int>().at(3); }, 9},
      {[] { throw std::runtime_error("other"); }, 5},
      {[] { Raise(kErrTypeMismatch); }, 13},
  };
  for (const auto& k : cases) {
    Startup s;
    auto dir = std::make_unique<FailingDirectory>();
    HWND lobby = dir->Add(u"Dravik山庄");
    dir->fail = k.fail;
    FailingDirectory* raw = dir.get();
    s.c->windows = std::move(dir);
    s.c->process.SetCommandLine(Line());
    try {
      s.c->forms.MainForm();
      ADD_FAILURE() << "the start-up went on after error " << k.number;
    } catch (const ProcessEnded& e) {
      EXPECT_NE(e.reason.find("run-time error " + std::to_string(k.number) + " "), std::string::npos) << e.reason;
    }
    // The lobby gets the screen back.
    ASSERT_FALSE(raw->Get(lobby)->received.empty()) << k.number;
    EXPECT_EQ(raw->Get(lobby)->received.back().wParam, SC_RESTORE) << k.number;
  }
}

TEST(StartupTest, RefusalsAndTheMissingLobby) {
  {  // no command line: the box, and the lobby is not touched
    Startup s;
    EXPECT_FALSE(s.Run("   "));
    ASSERT_EQ(s.c->msgbox.Shown().size(), 1u);
    EXPECT_EQ(s.c->msgbox.Shown()[0].text, u"本游戏需从游戏大厅中启动！");
    EXPECT_EQ(s.c->msgbox.Shown()[0].title, u"警告");
    EXPECT_TRUE(s.LobbyCommands().empty());
  }
  {  // a second instance
    Startup first;
    ASSERT_TRUE(first.Run(Line()));
    Startup second;
    second.c->process.SetInstanceLockPath((first.dir / "instance.lock").string());
    EXPECT_FALSE(second.Run(Line()));
    ASSERT_EQ(second.c->msgbox.Shown().size(), 1u);
    EXPECT_EQ(second.c->msgbox.Shown()[0].text, u"Quonvale已经运行！");
    EXPECT_EQ(second.c->msgbox.Shown()[0].title, u"警告");
    // The lobby's title is not known yet at this point: the hand-over finds
    // no title and does nothing.
    EXPECT_TRUE(second.LobbyCommands().empty());
    EXPECT_TRUE(first.T().Visible());
  }
  {  // no lobby window: the start-up ends at its hand-over
    Startup s{ScreenInfo{}, u""};
    EXPECT_FALSE(s.Run(Line()));
  }
}

TEST(StartupTest, VideoSettingFile) {
  struct Case {
    const char* file;  // nullptr: no file
  } cases[] = {{nullptr}, {"[vidiosetting]\nvidiovalue=0\n"}, {"[vidiosetting]\n"}, {"[vidiosetting]\nvidiovalue=abc\n"}};
  for (const auto& k : cases) {
    Startup s;
    if (k.file) std::ofstream(s.dir / "vidiosetting.ini") << k.file;
    EXPECT_TRUE(s.Run(Line())) << (k.file ? k.file : "none");
    EXPECT_EQ(s.c->core.g_bVideoOn, 0);
    if (!k.file) {
      std::ifstream in(s.dir / "vidiosetting.ini");
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_NE(text.find("[vidiosetting]"), std::string::npos);
      EXPECT_NE(text.find("vidiovalue=1"), std::string::npos);
    }
  }
}

TEST(StartupTest, ConnectionModes) {
  Startup direct;
  ASSERT_TRUE(direct.Run(Line("ab12", "0")));
  EXPECT_TRUE(direct.T().TimerBong.Enabled());
  EXPECT_TRUE(direct.c->sched.g_aTaskEnabled[TASK_LOGIN]);
  EXPECT_EQ(direct.c->Winsock1.State(), Winsock::sckConnecting);

  Startup none;
  ASSERT_TRUE(none.Run(Line("ab12", "3")));
  EXPECT_FALSE(none.T().TimerBong.Enabled());
  EXPECT_FALSE(none.c->sched.g_aTaskEnabled[TASK_LOGIN]);
  EXPECT_EQ(none.c->Winsock1.State(), Winsock::sckClosed);
  EXPECT_TRUE(none.T().Visible());
}

TEST(StartupTest, TheTableShowsAndTicksWhileTheServerNameIsLookedUp) {
  Startup s;
  test::StandInNameServer dns{s.c->loop};
  test::LoopbackPeer server;
  ASSERT_TRUE(s.c->resolver.UseNameServers(dns.Address()));
  dns.Add("table.test", {"127.0.0.1"}, test::StandInNameServer::Mode::Hold);
  s.c->loop.SetRealPollMicros(1000);
  std::string line = Line("ab12", "0", "0", std::to_string(server.Port()));
  line.replace(line.find("127.0.0.1"), 9, "table.test");
  ASSERT_TRUE(s.Run(line));
  // The start-up did not wait for the name: the table shows and the lobby
  // has had the screen back and handed it over.
  EXPECT_TRUE(s.T().Visible());
  EXPECT_EQ(s.LobbyCommands(), (std::vector<int64_t>{SC_RESTORE, SC_MINIMIZE}));
  EXPECT_EQ(s.c->Winsock1.State(), Winsock::sckConnecting);

  // The main tick runs while the name server keeps the answer.
  const int64_t deadline = s.c->loop.NowMicros() + 60'000'000;
  ASSERT_TRUE(s.c->loop.RunUntil([&] { return dns.Held() >= 2; }, deadline));
  int fired = 0;
  auto tick = s.T().TimerBong.onTimer;
  s.T().TimerBong.onTimer = [&] {
    ++fired;
    tick();
  };
  s.c->loop.RunFor(2000);
  EXPECT_GE(fired, 10);
  EXPECT_EQ(s.c->Winsock1.State(), Winsock::sckConnecting);
  EXPECT_FALSE(server.TryAccept());

  // The answer comes: the client connects and logs in.
  dns.Release();
  std::vector<uint8_t> login;
  ASSERT_TRUE(s.c->loop.RunUntil(
      [&] {
        if (server.TryAccept()) {
          auto got = server.ReadAvailable();
          login.insert(login.end(), got.begin(), got.end());
        }
        return login.size() >= kFrameSize;
      },
      s.c->loop.NowMicros() + 600'000'000));
  EXPECT_EQ(login[3], MSG_LOGIN);
  EXPECT_EQ(login[16], 'a');
}

TEST(StartupTest, UnloadEndsTheProcessAndPutsTheProcedureBack) {
  Startup s;
  ASSERT_TRUE(s.Run(Line()));
  s.c->forms.Talk();
  EXPECT_THROW(s.T().Unload(), ProcessEnded);
  EXPECT_FALSE(s.c->forms.IsLoaded(u"Talk"));
  EXPECT_EQ(s.lobbyDir->FindWindowA(u"Quonvale"), 0);
}

TEST(StartupTest, ResizeHidesBubblesWhenMinimisedAndMinimisesTheLobbyWhenShown) {
  Startup s;
  ASSERT_TRUE(s.Run(Line()));
  auto bubble = s.c->forms.NewSpeakBox();
  Window& b = s.c->desktop.Load(std::move(bubble));
  b.SetCaption(u"speakbox");
  b.Show();
  s.T().SetWindowState(vbMinimized);
  EXPECT_FALSE(b.Visible());
  size_t before = s.LobbyCommands().size();
  s.c->core.g_iTurnSeconds = 1;
  s.T().SetWindowState(vbNormal);
  EXPECT_EQ(s.LobbyCommands().size(), before + 1);
  EXPECT_EQ(s.LobbyCommands().back(), SC_MINIMIZE);
  EXPECT_EQ(s.c->core.g_iTurnSeconds, 20);
  // The lobby gone: the next restore ends the process.
  s.lobbyDir->Remove(s.lobby);
  s.T().SetWindowState(vbMinimized);
  EXPECT_THROW(s.T().SetWindowState(vbNormal), ProcessEnded);
}

}  // namespace
}  // namespace qv
