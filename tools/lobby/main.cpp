// lobby: plays the lobby program for the table client.
//
//   lobby [OPTIONS] [-- [NAME=VALUE ...] [ARG ...]]      (lobby --help)
//
// Registers the lobby window, starts the client with a fifteen-field line
// built from the options, prints every message the table posts and every
// restore or minimise it asks for, sends the table the lobby's messages on
// request, and ends when the client ends, with the client's exit status.
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "lobby.h"
#include "lobby_options.h"
#include "platform/os/runtime_folder.h"
#include "platform/os/unix_window_directory.h"

namespace {

// quonvale is built at the top of the build folder, two above this program.
std::string DefaultClient() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "quonvale";
  return (self.parent_path() / ".." / ".." / "quonvale").lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
  qv::tools::LobbyOptions options;
  try {
    options = qv::tools::ParseLobbyOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const qv::tools::UsageError& e) {
    std::cerr << "lobby: " << e.what() << "\n(lobby --help lists the options)\n";
    return 2;
  }
  if (options.help) {
    std::cout << qv::tools::kLobbyUsage;
    return 0;
  }
  std::string client = options.client.empty() ? DefaultClient() : options.client;

  std::signal(SIGPIPE, SIG_IGN);  // a closed output must not end the lobby before its client
  qv::EventLoop loop{qv::Clock::Real()};
  if (options.windowsFolder.empty()) {
    qv::RuntimeFolder folder = qv::PrivateRuntimeFolder();
    if (folder.path.empty()) {
      std::cerr << "lobby: " << folder.problem << "\n";
      return 1;
    }
    options.windowsFolder = folder.path + "/quonvale-windows";
  }
  qv::UnixWindowDirectory windows{loop, options.windowsFolder};
  qv::tools::Lobby lobby{loop, windows, std::move(options), client, std::cout, std::cerr};
  return lobby.Run();
}
