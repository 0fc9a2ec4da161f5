// A screen for the display tests: an X server of their own (Xvfb), the X
// tools run on it, and window pixels read back from it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lobby_process.h"

namespace qv::tools {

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

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a command of the X tools on `display`; true when it succeeded.
inline bool XTool(const std::string& display, const std::string& command) {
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

}  // namespace qv::tools
