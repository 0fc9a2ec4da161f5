// The stand-in server's scripts as text, read from the tree's script folder
// (QV_TABLE_SCRIPTS, set for the tests that run the server).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace qv::tools {

inline std::string ReadTableScript(const std::string& name) {
  std::ifstream in(std::string(QV_TABLE_SCRIPTS) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qv::tools
