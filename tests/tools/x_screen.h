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
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lobby_process.h"
#include "tests/support/xvfb.h"

namespace qv::tools {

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

// The pixels of the X window `xid` on `display`, `width` x `height` (the
// model window's size in pixels), read through `file`; empty when the X
// server cannot give them or they are not that size.
inline Shot GrabWindow(const std::string& display, const std::string& xid, int32_t width, int32_t height,
                       const std::string& file) {
  Shot s;
  if (!XTool(display, "import -window " + xid + " -depth 8 rgb:" + file)) return s;
  s.rgb = ReadFile(file);
  s.width = width;
  s.height = height;
  if (s.rgb.size() != static_cast<size_t>(s.width) * s.height * 3) s = {};
  return s;
}

// A window manager (openbox) on the X server, stopped with the test.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display) : display_(display) {
    std::string env = "DISPLAY=" + display;
    std::vector<char*> argv = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0) envs.emplace_back(*e);
    envs.push_back(env);
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawnp(&pid_, "openbox", &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    // Running once it has named itself on the root window.
    for (int64_t deadline = NowMs() + 20000; pid_ > 0 && NowMs() < deadline; ::usleep(50000))
      if (XTool(display, "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'")) {
        running_ = true;
        break;
      }
  }
  ~WindowManager() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() const { return running_; }

 private:
  std::string display_;
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace qv::tools
