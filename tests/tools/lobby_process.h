// The lobby program run as a process by tests: its standard input, its
// output, its exit status.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace qv::tools {

using test::TempDir;

inline int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The lobby with a pipe on its standard input and one for its standard
// output and error together.
class LobbyProcess {
 public:
  explicit LobbyProcess(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> all{QV_LOBBY_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    if (::posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
    if (pid_ > 0) pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }
  ~LobbyProcess() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, pidFd_})
      if (fd >= 0) ::close(fd);
  }

  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }

  void Type(const std::string& text) { ASSERT_EQ(::write(in_, text.data(), text.size()), ssize_t(text.size())); }

  // Reads the output until it holds `text`, the lobby has ended, or the
  // time limit (20 s unless given).
  bool WaitFor(const std::string& text, int64_t limitMs = 20000) {
    int64_t deadline = NowMs() + limitMs;
    while (output_.find(text) == std::string::npos) {
      if (status_ || NowMs() >= deadline) return false;
      Pump(deadline);
    }
    return true;
  }

  // How many times the output holds `text`, after reading what has come for
  // `ms` milliseconds.
  size_t Count(const std::string& text, int ms = 0) {
    int64_t deadline = NowMs() + ms;
    do Pump(deadline);
    while (NowMs() < deadline && !status_);
    size_t n = 0;
    for (size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) ++n;
    return n;
  }

  // Waits (20 s at most) for the lobby to end; its exit status, 128 + N
  // when signal N ended it.
  std::optional<int> Wait() {
    int64_t deadline = NowMs() + 20000;
    while (!status_ && NowMs() < deadline) Pump(deadline);
    return status_;
  }

 private:
  void Pump(int64_t deadline) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {pidFd_, POLLIN, 0}};
    int left = static_cast<int>(deadline - NowMs());
    ::poll(fds, 2, left > 0 ? left : 0);
    Drain();
    if (fds[1].revents) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        Drain();
      }
    }
  }
  void Drain() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<size_t>(n));
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, pidFd_ = -1;
  std::string output_;
  std::optional<int> status_;
};

// Each text found after the one before it.
inline ::testing::AssertionResult InOrder(const std::string& output, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const auto& t : texts) {
    size_t found = output.find(t, at);
    if (found == std::string::npos) return ::testing::AssertionFailure() << "no \"" << t << "\" in order in:\n" << output;
    at = found + t.size();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qv::tools
