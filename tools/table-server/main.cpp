// table-server: plays the game server on a loopback port from a script.
//
//   table-server SCRIPT [--port N] [--port-file FILE]
//
// Prints every frame both ways; exits 0 when the script ran to its end, 1
// when the client did something else, 2 on a bad script or port.
#include <fstream>
#include <iostream>
#include <string>

#include "table_server.h"

int main(int argc, char** argv) {
  std::string scriptPath, portFile;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (a == "--port-file" && i + 1 < argc) {
      portFile = argv[++i];
    } else if (scriptPath.empty()) {
      scriptPath = a;
    } else {
      std::cerr << "usage: table-server SCRIPT [--port N] [--port-file FILE]\n";
      return 2;
    }
  }
  if (scriptPath.empty()) {
    std::cerr << "usage: table-server SCRIPT [--port N] [--port-file FILE]\n";
    return 2;
  }
  qv::tools::Script script;
  try {
    script = qv::tools::LoadScript(scriptPath);
  } catch (const std::exception& e) {
    std::cerr << "table-server: " << e.what() << "\n";
    return 2;
  }

  qv::EventLoop loop{qv::Clock::Real()};
  qv::tools::TableServer server{loop, std::move(script), &std::cout};
  int bound = server.Listen(port);
  if (bound < 0) {
    std::cerr << "table-server: cannot listen on port " << port << "\n";
    return 2;
  }
  std::cout << "[server] listening on 127.0.0.1:" << bound << std::endl;
  if (!portFile.empty()) std::ofstream(portFile) << bound << "\n";
  loop.RunUntil([&] { return server.Finished() || server.Failed(); });
  return server.Failed() ? 1 : 0;
}
