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

}  // namespace qv::tools
