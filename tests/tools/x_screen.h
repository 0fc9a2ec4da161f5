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

}  // namespace qv::tools
