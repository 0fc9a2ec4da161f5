// The fixture of the end-to-end runs: the stand-in game server on a thread
// of its own, beside the real lobby and client processes.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lobby_process.h"
#include "table_server.h"

namespace qv::tools {

// The game server on a thread of its own.
class ServerThread {
 public:
  explicit ServerThread(const std::string& script) {
    std::atomic<int> port{0};
    thread_ = std::thread([this, script, &port] {
      EventLoop loop{Clock::Real()};
      TableServer server{loop, ParseScript(script), nullptr};
      port = server.Listen();
      while (!stop_) {
        loop.PumpOnce(loop.NowMicros() + 10'000);
        std::lock_guard<std::mutex> lock(mutex_);
        received_ = server.Received();
        failed_ = server.Failure();
      }
    });
    while (port == 0) std::this_thread::yield();
    port_ = port;
  }
  ~ServerThread() {
    stop_ = true;
    thread_.join();
  }
  int Port() const { return port_; }
  std::vector<Frame> Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  std::string Failure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
  }
  bool WaitForFrames(size_t n) {
    int64_t deadline = NowMs() + 20000;
    while (Received().size() < n && NowMs() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Received().size() >= n;
  }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int port_ = 0;
  std::mutex mutex_;
  std::vector<Frame> received_;
  std::string failed_;
};

struct EndToEnd : ::testing::Test {
  TempDir tmp;
  std::string app;
  void SetUp() override {
    // A private window folder (the lobby and the client find each other
    // there) and a program folder of this run's own.
    std::string run = tmp / "run";
    ::mkdir(run.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    app = tmp / "app";
    ::mkdir(app.c_str(), 0755);
  }
};

// Whether process `pid` catches signal `sig` (its handler is set), as the
// kernel reports it in /proc/<pid>/status.
inline bool Catches(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
  return false;
}

// A close from outside: the client started through the lobby with ENV (after
// the lobby's own arguments) is closed by CLOSE(lobby, pid) AFTER_MS from its
// start, which must unload the table window and end the program with its
// unload's line and exit status 0. Until the program's first step has set
// its handler of TERM (before that the program's libraries are still being
// loaded, which a loaded machine and the sanitizers stretch past a second)
// the kernel's default ends it: the close waits for the handler first.
inline void ExpectACloseFromOutsideToUnload(const std::string& label, int afterMs, const std::vector<std::string>& env,
                                            const std::function<void(LobbyProcess&, pid_t)>& close) {
  ServerThread server{"ignore KEEP_ALIVE\nexpect LOGIN within=60000\nsend LOGIN b15=1\nhold\n"};
  std::vector<std::string> args = {"--client", QV_CLIENT_PROGRAM, "--server", "127.0.0.1", "--port",
                                   std::to_string(server.Port()), "--user", "alice", "--timeout", "90", "--"};
  args.insert(args.end(), env.begin(), env.end());
  LobbyProcess lobby(args);
  ASSERT_TRUE(lobby.WaitFor("(pid ")) << label << lobby.output();
  const int64_t started = NowMs();
  const size_t at = lobby.output().find("(pid ");
  const pid_t client = static_cast<pid_t>(std::atoi(lobby.output().c_str() + at + 5));
  ASSERT_GT(client, 0) << label;
  while (!Catches(client, SIGTERM) && NowMs() - started < 60000)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(Catches(client, SIGTERM)) << label << ": the client never set its handler\n" << lobby.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int64_t>(0, afterMs - (NowMs() - started))));
  close(lobby, client);
  EXPECT_EQ(lobby.Wait(), std::optional<int>(0)) << label << "\n" << lobby.output();
  EXPECT_NE(lobby.output().find("quonvale: the table window was unloaded (exit 0)"), std::string::npos)
      << label << "\n" << lobby.output();
  EXPECT_NE(lobby.output().find("client exited with status 0"), std::string::npos) << label << "\n"
                                                                                  << lobby.output();
}

}  // namespace qv::tools
