// fake_table: a tiny table client for the lobby's tests.
//
// Reads its line the way the client does (the arguments joined with blanks),
// writes its arguments one a line to $QV_FAKE_ARGV, and then, by
// $QV_FAKE_MODE:
//   answer (default)  registers the table window under its caption in the
//                     window folder $QV_FAKE_WINDOWS, posts HALLMSG_CONNECT
//                     and HALLMSG_CONNECTED to the lobby window, sends it
//                     SC_MINIMIZE, and waits for the lobby's HALLMSG_IN_GAME;
//                     it answers HALLMSG_LEAVE, sends SC_RESTORE and exits
//                     with $QV_FAKE_EXIT;
//   stubborn          the same, ignoring SIGTERM;
//   exit              exits with $QV_FAKE_EXIT at once.
// Exits 90 on a line it cannot read, 91 when there is no lobby window, 92
// when nothing came for 30 s.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/launch_args.h"
#include "core/lobby_link.h"
#include "platform/loop/errors.h"
#include "platform/loop/event_loop.h"
#include "platform/text/gbk.h"
#include "platform/os/unix_window_directory.h"

namespace {

std::string Env(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  if (std::string path = Env("QV_FAKE_ARGV"); !path.empty()) {
    std::ofstream out(path);
    for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
  }
  int code = std::atoi(Env("QV_FAKE_EXIT", "0").c_str());
  std::string mode = Env("QV_FAKE_MODE", "answer");
  if (mode == "exit") return code;
  if (mode == "stubborn") std::signal(SIGTERM, SIG_IGN);

  qv::LaunchArgs args;
  try {
    args = qv::ParseLaunchLine(qv::Utf8ToText(line));
  } catch (const qv::RuntimeError&) {
    return 90;
  }
  std::u16string lobbyTitle = args.altLaunch ? args.lobbyTitle : u"Dravik山庄";
  std::u16string caption = args.altLaunch ? args.windowCaption : u"Quonvale";

  qv::EventLoop loop{qv::Clock::Real()};
  qv::UnixWindowDirectory windows{loop, Env("QV_FAKE_WINDOWS")};
  bool done = false;
  windows.RegisterWindow(caption, [&](const qv::WindowMessage& m) -> int64_t {
    if (m.msg == qv::HALLMSG_IN_GAME) {
      if (qv::HWND lobby = windows.FindWindowA(lobbyTitle)) {
        windows.PostMessageA(lobby, qv::HALLMSG_LEAVE, 0, 0);
        windows.SendMessageA(lobby, qv::WM_SYSCOMMAND, qv::SC_RESTORE, 0);
      }
      done = true;
    }
    return 0;
  });
  qv::HWND lobby = windows.FindWindowA(lobbyTitle);
  if (!lobby) return 91;
  windows.PostMessageA(lobby, qv::HALLMSG_CONNECT, 0, 0);
  windows.PostMessageA(lobby, qv::HALLMSG_CONNECTED, 0, 0);
  windows.SendMessageA(lobby, qv::WM_SYSCOMMAND, qv::SC_MINIMIZE, 0);
  if (!loop.RunUntil([&] { return done; }, loop.NowMicros() + 30'000'000)) return 92;
  return code;
}
