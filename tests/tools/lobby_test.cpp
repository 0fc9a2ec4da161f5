#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/launch_args.h"
#include "lobby_process.h"
#include "lobby_options.h"
#include "platform/loop/errors.h"
#include "platform/loop/event_loop.h"
#include "platform/text/gbk.h"
#include "platform/os/unix_window_directory.h"

extern char** environ;

namespace qv::tools {
namespace {

// ---------------------------------------------------------------------------
// The line built from the options, read back by the client's own parser.

std::string Describe(const LaunchArgs& a) {
  std::ostringstream s;
  s << "user=" << TextToUtf8(a.userName) << "|password=" << TextToUtf8(a.password)
    << "|server=" << TextToUtf8(a.serverHost) << ":" << a.serverPort << "|room=" << TextToUtf8(a.roomTitle)
    << "|mode=" << a.proxyType << "|proxy=" << TextToUtf8(a.proxyHost) << ":" << a.proxyPort << " "
    << TextToUtf8(a.proxyUser) << "/" << TextToUtf8(a.proxyPassword) << "|alt=" << a.altLaunch
    << "|lobby=" << TextToUtf8(a.lobbyTitle) << "|caption=" << TextToUtf8(a.windowCaption)
    << "|props=" << a.propSwitch << "|plugin=" << a.pluginArg << "|watching=" << a.spectator
    << "|seat=" << a.seatValue;
  return s.str();
}

TEST(LobbyLineTest, OptionsMakeALineTheClientReadsBack) {
  const std::string plain =
      "user=player|password=|server=127.0.0.1:4000|room=Room 1|mode=0|proxy=:0 /|alt=0"
      "|lobby=Dravik山庄|caption=Quonvale|props=0|plugin=0|watching=0|seat=0";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string parsed;
  } cases[] = {
      {"defaults, empty proxy fields", {}, plain},
      {"direct",
       {"--user", "alice", "--password", "s3cret", "--server", "127.0.0.9", "--port", "40000", "--room", "欢乐场",
        "--props", "1", "--plugin-arg", "7"},
       "user=alice|password=s3cret|server=127.0.0.9:40000|room=欢乐场|mode=0|proxy=:0 /|alt=0"
       "|lobby=Dravik山庄|caption=Quonvale|props=1|plugin=7|watching=0|seat=0"},
      {"SOCKS5",
       {"--mode", "5", "--proxy-host", "127.0.0.2", "--proxy-port", "1080", "--proxy-user", "bob",
        "--proxy-password", "pw"},
       "user=player|password=|server=127.0.0.1:4000|room=Room 1|mode=5|proxy=127.0.0.2:1080 bob/pw|alt=0"
       "|lobby=Dravik山庄|caption=Quonvale|props=0|plugin=0|watching=0|seat=0"},
      {"alternative launch",
       {"--alt", "--lobby-title", "Hall 2", "--caption", "桌子 9"},
       "user=player|password=|server=127.0.0.1:4000|room=Room 1|mode=0|proxy=:0 /|alt=1"
       "|lobby=Hall 2|caption=桌子 9|props=0|plugin=0|watching=0|seat=0"},
      {"watching", {"--watch", "2"}, plain.substr(0, plain.find("|watching")) + "|watching=1|seat=2"},
      {"blanks inside fields",
       {"--user", "al ice", "--password", " p  w", "--room", "Big  Room ", "--proxy-user", "a b"},
       "user=al ice|password= p  w|server=127.0.0.1:4000|room=Big  Room |mode=0|proxy=:0 a b/|alt=0"
       "|lobby=Dravik山庄|caption=Quonvale|props=0|plugin=0|watching=0|seat=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string line = BuildLaunchLine(ParseLobbyOptions(c.args));
    try {
      EXPECT_EQ(Describe(ParseLaunchLine(Utf8ToText(line))), c.parsed) << line;
    } catch (const RuntimeError& e) {
      ADD_FAILURE() << line << ": " << e.description;
    }
  }
  // The layout itself: empty proxy fields stay empty, and a watching line
  // ends in the seat value.
  EXPECT_EQ(BuildLaunchLine(ParseLobbyOptions({})), "player$$127.0.0.1$4000$Room 1$0$$$$$0$Dravik山庄$Quonvale$0$0$");
  EXPECT_EQ(BuildLaunchLine(ParseLobbyOptions({"--watch", "3"})),
            "player$$127.0.0.1$4000$Room 1$0$$$$$0$Dravik山庄$Quonvale$0$0$3");
  EXPECT_EQ(BuildLaunchLine(ParseLobbyOptions({"--user", "x", "--line", " a$b "})), " a$b ");
}

TEST(LobbyLineTest, TitlesFollowTheAlternativeLaunchOnly) {
  LobbyOptions given = ParseLobbyOptions({"--lobby-title", "Hall 2", "--caption", "T"});
  EXPECT_EQ(LobbyTitle(given), "Dravik山庄");
  EXPECT_EQ(TableCaption(given), "Quonvale");
  given.alt = true;
  EXPECT_EQ(LobbyTitle(given), "Hall 2");
  EXPECT_EQ(TableCaption(given), "T");
}

TEST(LobbyOptionsTest, CommandsEnvironmentAndFaults) {
  LobbyOptions o = ParseLobbyOptions({"--after", "250", "in-game?", "--after", "0", "quit", "--timeout", "1.5", "--",
                                      "A=1", "B_2=x=y", "arg", "C=3"});
  ASSERT_EQ(o.after.size(), 2u);
  EXPECT_EQ(o.after[0], std::make_pair(250, LobbyCommand::InGame));
  EXPECT_EQ(o.after[1], std::make_pair(0, LobbyCommand::Quit));
  EXPECT_EQ(o.timeoutSeconds, 1.5);
  using Env = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(o.env, (Env{{"A", "1"}, {"B_2", "x=y"}}));
  EXPECT_EQ(o.clientArgs, (std::vector<std::string>{"arg", "C=3"}));

  struct Case {
    std::vector<std::string> args;
    const char* says;
  } faults[] = {
      {{"--room", "a$b"}, "--room: a field cannot hold \"$\""},
      {{"--user", "x", "--port"}, "--port needs a value"},
      {{"--after", "soon", "connect"}, "not a number of milliseconds"},
      {{"--after", "10", "dance"}, "unknown command \"dance\""},
      {{"--timeout", "0"}, "not a number of seconds"},
      {{"--watch", ""}, "seat value"},
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
  };
  for (const auto& f : faults) {
    try {
      ParseLobbyOptions(f.args);
      ADD_FAILURE() << f.says;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(f.says), std::string::npos) << e.what();
    }
  }
}

// ---------------------------------------------------------------------------
// The lobby as a process, against fake_table.

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

bool FolderEmpty(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_empty(path, ec) || ec;
}

TEST(LobbyProcessTest, PlaysTheLobbyForTheTableAndEndsWithIt) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool askOnInput;  // else the question is scheduled
    const char* title;
    const char* caption;
  } cases[] = {
      {"usual titles, asked on standard input", {"--user", "alice", "--room", "Room  7", "--props", "1"}, true,
       "Dravik山庄", "Quonvale"},
      {"alternative launch, asked on a schedule",
       {"--user", "alice", "--room", "Room  7", "--props", "1", "--alt", "--lobby-title", "Hall 2", "--caption",
        "桌子 9", "--after", "300", "in-game?", "--after", "1500", "in-game?", "--after", "6000", "in-game?"},
       false, "Hall 2", "桌子 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string windows = dir / "windows";
    std::vector<std::string> args{"--windows-folder", windows, "--client", QV_FAKE_TABLE_PROGRAM, "--timeout", "30"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--", "QV_FAKE_ARGV=" + (dir / "argv"), "QV_FAKE_WINDOWS=" + windows,
                             "QV_FAKE_EXIT=3"});
    LobbyProcess lobby{args};
    ASSERT_GT(lobby.pid(), 0);
    std::string title = c.title, caption = c.caption;
    if (c.askOnInput) {
      ASSERT_TRUE(lobby.WaitFor("SC_MINIMIZE")) << lobby.output();
      lobby.Type("\n  bogus\nin-game?\n");
    }
    EXPECT_EQ(lobby.Wait(), 3) << lobby.output();
    EXPECT_TRUE(InOrder(lobby.output(), {"[lobby] lobby window \"" + title + "\" registered\n",
                                         "[lobby] <- HALLMSG_CONNECT(22)\n", "[lobby] <- HALLMSG_CONNECTED(771)\n",
                                         "[lobby] <- WM_SYSCOMMAND SC_MINIMIZE: window minimised\n"}));
    EXPECT_TRUE(InOrder(lobby.output(), {"[lobby] -> HALLMSG_IN_GAME(1125) to \"" + caption + "\"\n",
                                         "[lobby] <- HALLMSG_LEAVE(1024)\n",
                                         "[lobby] <- WM_SYSCOMMAND SC_RESTORE: window normal\n",
                                         "[lobby] client exited with status 3\n"}));
    if (c.askOnInput) {
      EXPECT_NE(lobby.output().find("[lobby] unknown command \"bogus\""), std::string::npos) << lobby.output();
    }

    // The line arrives as one argument, blanks and all: the line the lobby
    // printed.
    std::vector<std::string> argv = Lines(dir / "argv");
    ASSERT_EQ(argv.size(), 1u) << lobby.output();
    EXPECT_NE(lobby.output().find("[lobby] line: " + argv[0] + "\n"), std::string::npos) << argv[0];
    LaunchArgs got = ParseLaunchLine(Utf8ToText(argv[0]));
    EXPECT_EQ(got.userName, u"alice");
    EXPECT_EQ(got.roomTitle, u"Room  7");
    EXPECT_EQ(got.propSwitch, 1);
    EXPECT_TRUE(FolderEmpty(windows)) << "an endpoint was left behind";
  }
}

TEST(LobbyProcessTest, ArgumentsAfterTheLineAndTheRawLine) {
  TempDir dir;
  LobbyProcess lobby{{"--windows-folder", dir / "windows", "--client", QV_FAKE_TABLE_PROGRAM, "--line", "no fields",
                      "--", "QV_FAKE_ARGV=" + (dir / "argv"), "QV_FAKE_MODE=exit", "QV_FAKE_EXIT=0", "a  b", "c=d"}};
  EXPECT_EQ(lobby.Wait(), 0) << lobby.output();
  EXPECT_EQ(Lines(dir / "argv"), (std::vector<std::string>{"no fields", "a  b", "c=d"}));
  EXPECT_NE(lobby.output().find("[lobby] client exited with status 0\n"), std::string::npos) << lobby.output();
}

TEST(LobbyProcessTest, QuitClosesTheWindowAndSignalsReachTheClient) {
  TempDir dir;
  std::string windows = dir / "windows";
  LobbyProcess lobby{{"--windows-folder", windows, "--client", QV_FAKE_TABLE_PROGRAM, "--timeout", "30", "--",
                      "QV_FAKE_WINDOWS=" + windows}};
  ASSERT_TRUE(lobby.WaitFor("SC_MINIMIZE")) << lobby.output();
  EventLoop loop{Clock::Real()};
  UnixWindowDirectory look{loop, windows};
  EXPECT_NE(look.FindWindowA(u"Dravik山庄"), 0);

  lobby.Type("quit\n");
  ASSERT_TRUE(lobby.WaitFor("[lobby] lobby window closed; waiting for the client to end\n")) << lobby.output();
  EXPECT_EQ(look.FindWindowA(u"Dravik山庄"), 0);
  EXPECT_NE(look.FindWindowA(u"Quonvale"), 0);  // the client runs on

  ::kill(lobby.pid(), SIGTERM);
  EXPECT_EQ(lobby.Wait(), 128 + SIGTERM) << lobby.output();
  EXPECT_TRUE(InOrder(lobby.output(),
                      {"[lobby] SIGTERM: passed on to the client\n", "[lobby] client ended by SIGTERM\n"}));
}

TEST(LobbyProcessTest, TimeLimitStopsTheClient) {
  struct Case {
    const char* mode;
    const char* seconds;
    bool needsKill;
  } cases[] = {
      // Limits long enough for the client to have started and minimised the
      // lobby on a loaded machine.
      {"answer", "3", false},
      {"stubborn", "4", true},  // time for the client to start ignoring SIGTERM
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    std::string windows = dir / "windows";
    int64_t start = NowMs();
    LobbyProcess lobby{{"--windows-folder", windows, "--client", QV_FAKE_TABLE_PROGRAM, "--timeout", c.seconds, "--",
                        "QV_FAKE_WINDOWS=" + windows, std::string("QV_FAKE_MODE=") + c.mode}};
    EXPECT_EQ(lobby.Wait(), 124) << lobby.output();
    EXPECT_GE(NowMs() - start, std::atof(c.seconds) * 1000);
    const std::string& out = lobby.output();
    std::string limit = std::string("[lobby] no end after ") + c.seconds + " s: SIGTERM to the client\n";
    ASSERT_TRUE(InOrder(out, {"SC_MINIMIZE", limit}));
    EXPECT_EQ(out.find("[lobby] client still running: SIGKILL\n") != std::string::npos, c.needsKill) << out;
    EXPECT_NE(out.find(c.needsKill ? "[lobby] client ended by SIGKILL\n" : "[lobby] client ended by SIGTERM\n"),
              std::string::npos)
        << out;
  }
}

TEST(LobbyProcessTest, StartFaultsAreReported) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool takeTheTitle;  // another lobby window has the title already
    int status;
    std::string says;
  } cases[] = {
      {"missing client", {"--client", "/nonexistent/quonvale"}, false, 127,
       "lobby: cannot start the client /nonexistent/quonvale: No such file or directory (give its path with "
       "--client)\n"},
      {"title taken", {"--client", QV_FAKE_TABLE_PROGRAM}, true, 2,
       "lobby: cannot register the lobby window \"Dravik山庄\""},
      {"bad option", {"--port"}, false, 2, "lobby: --port needs a value\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string windows = dir / "windows";
    EventLoop loop{Clock::Real()};
    UnixWindowDirectory other{loop, windows};
    if (c.takeTheTitle) {
      ASSERT_NE(other.RegisterWindow(u"Dravik山庄", nullptr), 0);
    }
    std::vector<std::string> args{"--windows-folder", windows};
    args.insert(args.end(), c.args.begin(), c.args.end());
    LobbyProcess lobby{args};
    EXPECT_EQ(lobby.Wait(), c.status) << lobby.output();
    EXPECT_NE(lobby.output().find(c.says), std::string::npos) << lobby.output();
    EXPECT_EQ(lobby.output().find("client started"), std::string::npos) << lobby.output();
    if (c.takeTheTitle) {
      EXPECT_NE(other.FindWindowA(u"Dravik山庄"), 0);  // still the other one's
    } else {
      EXPECT_TRUE(FolderEmpty(windows)) << "an endpoint was left behind";
    }
  }
}

}  // namespace
}  // namespace qv::tools
