// The stand-in lobby starts the real client, which connects to the stand-in
// game server on loopback and logs in; all three are real programs or run on
// threads of their own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lobby_process.h"
#include "support/microsocks.h"
#include "end_to_end.h"
#include "table_server.h"

namespace qv::tools {
namespace {

TEST_F(EndToEnd, LobbyStartsTheClientWhichLogsInAndEndsThroughItsUnload) {
  std::ofstream(app + "/dialect.ini") << "[default]\r\nnum=1\r\n[dialect2]\r\nnum=1\r\n1=21\r\n";
  std::ofstream(app + "/alice_dialect.ini") << "[default]\nnum=3\n[dialect2]\nnum=5\n1=10\n2=11\n3=21\n";
  ServerThread server{"ignore KEEP_ALIVE\nexpect LOGIN within=20000\nsend LOGIN b15=1\nhold\n"};
  LobbyProcess lobby({"--client", QV_CLIENT_PROGRAM, "--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                      "--user", "alice", "--password", "secret", "--timeout", "40", "--",
                      "QUONVALE_APP_PATH=" + app});
  ASSERT_TRUE(server.WaitForFrames(1)) << lobby.output();
  ASSERT_TRUE(lobby.WaitFor("<- HALLMSG_CONNECTED(771)")) << lobby.output();
  EXPECT_TRUE(InOrder(lobby.output(), {"client started", "<- WM_SYSCOMMAND SC_RESTORE", "<- WM_SYSCOMMAND SC_MINIMIZE",
                                       "<- HALLMSG_CONNECT(22)", "<- HALLMSG_CONNECTED(771)"}));

  // Exactly one login frame, byte for byte.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<Frame> got = server.Received();
  ASSERT_EQ(got.size(), 1u);
  Frame expect{};
  expect[3] = 18;
  expect[14] = 1;
  expect[11] = 21;  // the dialect of entry 3 of the per-user file
  const std::string user = "alice", credential = "secret";
  for (size_t i = 0; i < user.size(); ++i) expect[16 + i] = static_cast<uint8_t>(user[i]);
  for (size_t i = 0; i < credential.size(); ++i) expect[32 + i] = static_cast<uint8_t>(credential[i]);
  EXPECT_EQ(got[0], expect);
  EXPECT_EQ(server.Failure(), "");

  // A close from outside unloads the table window, which ends the process
  // with its own exit, not by the signal.
  size_t at = lobby.output().find("(pid ");
  ASSERT_NE(at, std::string::npos);
  pid_t client = static_cast<pid_t>(std::atoi(lobby.output().c_str() + at + 5));
  ASSERT_GT(client, 0);
  ::kill(client, SIGTERM);
  EXPECT_EQ(lobby.Wait(), std::optional<int>(0)) << lobby.output();
  EXPECT_NE(lobby.output().find("client exited with status 0"), std::string::npos) << lobby.output();
}

// A TERM at any moment after the start, while the libraries' own threads
// still run and later, unloads the table window, which ends the program. The
// same on a screen, and the window manager's close, are CloseFromOutside's.
TEST_F(EndToEnd, ATermAtAnyMomentEndsTheProgramThroughTheTableWindowsUnload) {
  for (int afterMs : {1000, 5000, 12000}) {
    const std::string label = "TERM at " + std::to_string(afterMs) + " ms";
    ExpectACloseFromOutsideToUnload(label, afterMs, {"QUONVALE_APP_PATH=" + app},
                                    [](LobbyProcess&, pid_t client) { ::kill(client, SIGTERM); });
  }
}

TEST_F(EndToEnd, TheClientEndsWhenTheLinkIsDownAndTheLobbyIsGone) {
  ServerThread server{"expect LOGIN within=20000\nsend LOGIN b15=1\nwait 300\nclose\n"};
  LobbyProcess lobby({"--client", QV_CLIENT_PROGRAM, "--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                      "--user", "bob", "--timeout", "40", "--", "QUONVALE_APP_PATH=" + app});
  ASSERT_TRUE(server.WaitForFrames(1)) << lobby.output();
  ASSERT_TRUE(lobby.WaitFor("<- HALLMSG_CONNECTED(771)")) << lobby.output();
  lobby.Type("quit\n");
  EXPECT_EQ(lobby.Wait(), std::optional<int>(0)) << lobby.output();
  // A first connection with a dialect.ini missing: Mandarin.
  EXPECT_EQ(server.Received()[0][11], 10);
}

TEST_F(EndToEnd, TheLobbyHearsOfEachDealOnce) {
  // Two deals of 8 cards (the second joins the first: no ready in between).
  const std::string deal = "send DEAL u32be8=0x3C010904 b15=8 u32le16=0x0B000401 u32le20=0x0C000502 "
                           "u32le24=0x0D000704 u32le28=0x0E000808 u32le32=0x15000501 u32le36=0x16000601 "
                           "u32le40=0x1E000B01 u32le44=0x1F000C01 u32le88=0x27001001 u32le92=0x28001101\n";
  ServerThread server{"ignore KEEP_ALIVE\nexpect LOGIN within=20000\nsend LOGIN b15=1\nwait 300\n" + deal +
                      "wait 1000\n" + deal + "hold\n"};
  LobbyProcess lobby({"--client", QV_CLIENT_PROGRAM, "--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                      "--user", "alice", "--timeout", "40", "--", "QUONVALE_APP_PATH=" + app});
  const std::string notice = "<- HALLMSG_HAND_STARTED(1127)";
  const int64_t deadline = NowMs() + 30000;
  while (lobby.Count(notice, 20) < 2 && NowMs() < deadline) {
  }
  EXPECT_EQ(lobby.Count(notice, 500), 2u) << lobby.output();
  EXPECT_EQ(server.Failure(), "");
  // The server holds the link: the client ends with its window's unload.
  size_t at = lobby.output().find("(pid ");
  ASSERT_NE(at, std::string::npos);
  ::kill(static_cast<pid_t>(std::atoi(lobby.output().c_str() + at + 5)), SIGTERM);
  EXPECT_EQ(lobby.Wait(), std::optional<int>(0)) << lobby.output();
}

TEST_F(EndToEnd, ThePropsPluginStartsBesideTheTableAndHearsTheLeave) {
  // The client looks for the plug-in under its working folder, which it
  // takes from the lobby, which takes it from here.
  std::filesystem::create_directories(tmp / "plugin/tools");
  std::filesystem::copy_file(std::string(QV_PROP_PLUGIN_DIR) + "/PropDll.so", tmp / "plugin/tools/PropDll.so");
  std::ofstream(tmp / "plugin/tools/PropDll.txt") << "journal journal.txt\n";
  ServerThread server{"ignore KEEP_ALIVE\nexpect LOGIN within=20000\nsend LOGIN b15=1\nwait 300\n"
                      "send PLAYER_INFO b255=0\nexpect PLAYER_STATE within=20000\nhold\n"};
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path());
  LobbyProcess lobby({"--client", QV_CLIENT_PROGRAM, "--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                      "--user", "alice", "--password", "secret", "--props", "1", "--plugin-arg", "42", "--timeout",
                      "40", "--", "QUONVALE_APP_PATH=" + app});
  std::filesystem::current_path(here);
  auto journal = [&] {
    std::ifstream in(tmp / "plugin/tools/journal.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  auto waitJournal = [&](const std::string& text) {
    const int64_t deadline = NowMs() + 20000;
    while (journal().find(text) == std::string::npos && NowMs() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return journal().find(text) != std::string::npos;
  };
  ASSERT_TRUE(waitJournal("GetBaoInfo")) << lobby.output() << journal();
  EXPECT_NE(journal().find("Initdll alice secret DLL window davuvurazu self 1 42 1 6"), std::string::npos)
      << journal();
  lobby.Type("leave\n");
  ASSERT_TRUE(waitJournal("InitExit 0")) << lobby.output() << journal();
  EXPECT_TRUE(InOrder(journal(), {"create", "Initdll", "GetBaoInfo 0", "InitExit 0"})) << journal();
  // Left and disconnected, the table waits for the lobby; a close from
  // outside ends it.
  ASSERT_TRUE(lobby.WaitFor("-> HALLMSG_LEAVE")) << lobby.output();
  const size_t at = lobby.output().find("(pid ");
  ASSERT_NE(at, std::string::npos);
  const pid_t client = static_cast<pid_t>(std::atoi(lobby.output().c_str() + at + 5));
  ASSERT_GT(client, 0);
  ::kill(client, SIGTERM);
  EXPECT_EQ(lobby.Wait(), std::optional<int>(0)) << lobby.output();
}

TEST(MainJob, TheDemoPlaysAWholeHand) {
  // scripts/demo.sh on this build: the server program plays hand.txt, the
  // lobby program starts the client, leaves and quits.
  const std::string command = std::string("bash ") + QV_SOURCE_DIR "/scripts/demo.sh " + QV_BUILD_DIR + " 2>&1";
  FILE* run = ::popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string output;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, run)) output.append(buf, n);
  const int status = ::pclose(run);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("[server] script done"), std::string::npos) << output;
  EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
  EXPECT_NE(output.find("HALLMSG_HAND_STARTED"), std::string::npos) << output;
  // The lobby's leave followed the server's word that the hand was over.
  const size_t over = output.find("[server] the hand is over");
  ASSERT_NE(over, std::string::npos) << output;
  EXPECT_NE(output.find("-> HALLMSG_LEAVE", over), std::string::npos) << output;
  // The sound library's own complaints stay off the terminal (this machine
  // may have no sound card); a missing sound output is said in one line.
  EXPECT_EQ(output.find("ALSA lib"), std::string::npos) << output;
  const size_t noSound = output.find("no sound output");
  if (noSound != std::string::npos) {
    EXPECT_EQ(output.find("no sound output", noSound + 1), std::string::npos) << output;
  }
}

TEST_F(EndToEnd, ANoticeFromTheServerReachesTheTerminalWithItsControlCharactersEscaped) {
  // The server closes the table with a text holding a colour sequence, a
  // bell, a line end and a tab: the printed notice is one line that shows
  // them, and the terminal obeys none of them.
  ServerThread server{
      "ignore KEEP_ALIVE\nexpect LOGIN within=20000\nsend LOGIN b15=1\n"
      "send PLAYER_INFO seat=1 text16=\"alice\" text168=\"alice\" b226=1\n"
      "send TABLE_CLOSED hex16=6261641b5b33316d726564070a0921\nhold\n"};
  LobbyProcess lobby({"--client", QV_CLIENT_PROGRAM, "--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                      "--user", "alice", "--timeout", "60", "--", "QUONVALE_APP_PATH=" + app});
  ASSERT_TRUE(lobby.WaitFor("[notice] ", 40'000)) << lobby.output();
  ASSERT_TRUE(lobby.WaitFor("!\n", 5'000)) << lobby.output();
  EXPECT_NE(lobby.output().find("[notice] bad\\x1B[31mred\\x07\\x0A\\x09!\n"), std::string::npos) << lobby.output();
  EXPECT_EQ(lobby.output().find('\x1B'), std::string::npos) << lobby.output();
  EXPECT_EQ(lobby.output().find('\a'), std::string::npos) << lobby.output();
  const size_t at = lobby.output().find("(pid ");
  ASSERT_NE(at, std::string::npos);
  ::kill(static_cast<pid_t>(std::atoi(lobby.output().c_str() + at + 5)), SIGTERM);
  lobby.Wait();
}

TEST_F(EndToEnd, WithoutALineTheClientRefusesToStart) {
  LobbyProcess lobby({"--client", QV_CLIENT_PROGRAM, "--line", "   ", "--timeout", "40"});
  EXPECT_EQ(lobby.Wait(), std::optional<int>(0)) << lobby.output();
  EXPECT_NE(lobby.output().find("本游戏需从游戏大厅中启动！"), std::string::npos) << lobby.output();
}

TEST_F(EndToEnd, TheClientLogsInThroughARealSocks5Proxy) {
  test::Microsocks proxy("user", "secret");
  ASSERT_TRUE(proxy.Ready());
  ServerThread server{"ignore KEEP_ALIVE\nexpect LOGIN within=20000\nsend LOGIN b15=1\nwait 1000\nclose\n"};
  LobbyProcess lobby({"--client", QV_CLIENT_PROGRAM, "--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                      "--user", "carol", "--password", "pw", "--mode", "5", "--proxy-host", "127.0.0.1",
                      "--proxy-port", std::to_string(proxy.Port()), "--proxy-user", "user", "--proxy-password",
                      "secret", "--timeout", "40", "--", "QUONVALE_APP_PATH=" + app});
  ASSERT_TRUE(server.WaitForFrames(1)) << lobby.output();
  ASSERT_TRUE(lobby.WaitFor("<- HALLMSG_CONNECTED(771)")) << lobby.output();
  Frame got = server.Received()[0];
  EXPECT_EQ(got[3], MSG_LOGIN);
  EXPECT_EQ(got[16], 'c');
  EXPECT_EQ(FrameU32BE(got, 8), 0u);  // no dialect on the proxy path
  EXPECT_EQ(lobby.output().find("请求代理失败"), std::string::npos) << lobby.output();
  // The lobby goes; the link goes down and the client ends.
  lobby.Type("quit\n");
  EXPECT_EQ(lobby.Wait(), std::optional<int>(0)) << lobby.output();
}

TEST_F(EndToEnd, AServerThatStaysDownGetsTheNoticeAfterTwentyOneAttempts) {
  ServerThread server{"ignore KEEP_ALIVE\nexpect LOGIN within=20000\nsend LOGIN b15=1\nwait 300\nclose\ndown\nhold\n"};
  LobbyProcess lobby({"--client", QV_CLIENT_PROGRAM, "--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                      "--user", "dave", "--timeout", "120", "--", "QUONVALE_APP_PATH=" + app});
  ASSERT_TRUE(server.WaitForFrames(1)) << lobby.output();
  const int64_t broke = NowMs() + 300;  // the server closes 0.3 s after the login
  ASSERT_TRUE(lobby.WaitFor("[notice] 重连失败，请检查您的网络！", 90'000)) << lobby.output();
  const double after = static_cast<double>(NowMs() - broke) / 1000.0;
  EXPECT_GE(after, 65.0);
  EXPECT_LE(after, 70.0);
  // The notice waits for the player; a close from outside ends the client.
  size_t at = lobby.output().find("(pid ");
  ASSERT_NE(at, std::string::npos);
  pid_t client = static_cast<pid_t>(std::atoi(lobby.output().c_str() + at + 5));
  ASSERT_GT(client, 0);
  ::kill(client, SIGTERM);
  EXPECT_EQ(lobby.Wait(), std::optional<int>(0)) << lobby.output();
}

}  // namespace
}  // namespace qv::tools

namespace qv::tools {
namespace {

// The output after the first occurrence of `mark`.
std::string After(const std::string& output, const std::string& mark) {
  size_t at = output.find(mark);
  return at == std::string::npos ? std::string() : output.substr(at + mark.size());
}

TEST_F(EndToEnd, ARefusedLoginHandsTheLobbyBackAndEnds) {
  ServerThread server{"expect LOGIN within=20000\nsend LOGIN b15=0\nhold\n"};
  LobbyProcess lobby({"--client", QV_CLIENT_PROGRAM, "--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                      "--user", "alice", "--timeout", "40", "--", "QUONVALE_APP_PATH=" + app});
  EXPECT_EQ(lobby.Wait(), std::optional<int>(0)) << lobby.output();
  const std::string after = After(lobby.output(), "<- HALLMSG_CONNECTED(771)");
  EXPECT_TRUE(InOrder(after, {"<- HALLMSG_CONNECT(22)", "<- WM_SYSCOMMAND SC_RESTORE", "client exited with status 0"}))
      << lobby.output();
}

TEST_F(EndToEnd, TheOwnAccountRemovedEndsWithoutARestore) {
  ServerThread server{
      "ignore KEEP_ALIVE\nexpect LOGIN within=20000\nsend LOGIN b15=1\n"
      "send PLAYER_INFO seat=1 text16=\"alice\" text168=\"alice\" b226=1\n"
      "send PLAYER_REMOVED text16=\"alice\"\nhold\n"};
  LobbyProcess lobby({"--client", QV_CLIENT_PROGRAM, "--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                      "--user", "alice", "--timeout", "40", "--", "QUONVALE_APP_PATH=" + app});
  EXPECT_EQ(lobby.Wait(), std::optional<int>(0)) << lobby.output();
  const std::string after = After(lobby.output(), "<- HALLMSG_CONNECTED(771)");
  EXPECT_NE(after.find("client exited with status 0"), std::string::npos) << lobby.output();
  EXPECT_EQ(after.find("SC_RESTORE"), std::string::npos) << lobby.output();
}

}  // namespace
}  // namespace qv::tools
