// The stand-in lobby: owns the lobby window, starts the client, prints what
// passes between them and ends with the client.
//
// Everything runs on one event loop: the lobby window's datagrams, commands
// on standard input, the scheduled commands and the time limit, and a
// signalfd that brings the client's end (SIGCHLD) and the signals to pass on
// (SIGINT, SIGTERM, SIGHUP).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <signal.h>

#include "lobby_options.h"
#include "platform/loop/event_loop.h"
#include "platform/loop/timer.h"
#include "platform/os/window_directory.h"

namespace qv::tools {

// "HALLMSG_LEAVE(1024)"; other numbers as "message N".
std::string LobbyMessageName(uint32_t msg);

class Lobby {
 public:
  Lobby(EventLoop& loop, WindowDirectory& windows, LobbyOptions options, std::string clientPath, std::ostream& out,
        std::ostream& err);
  ~Lobby();
  Lobby(const Lobby&) = delete;
  Lobby& operator=(const Lobby&) = delete;

  // Registers the lobby window, starts the client and runs until it has
  // ended. Returns the lobby's exit status: the client's, 128 + N when
  // signal N ended it, 124 after the time limit, 127 when it could not be
  // started, 2 when the lobby window could not be registered.
  int Run();

  enum class Show { Normal, Minimized };
  Show WindowState() const { return show_; }

 private:
  int64_t OnMessage(const WindowMessage& m);
  void Do(LobbyCommand command);
  void CloseWindow();
  void OnSignals();
  void OnInput(short revents);
  void OnTimeout();
  void ClientEnded(int waitStatus);
  bool StartClient();
  void Print(const std::string& text);

  EventLoop& loop_;
  WindowDirectory& windows_;
  LobbyOptions options_;
  std::string clientPath_;
  std::ostream& out_;
  std::ostream& err_;

  HWND window_ = 0;
  Show show_ = Show::Normal;
  pid_t client_ = -1;
  bool ended_ = false;
  int status_ = 0;
  bool timedOut_ = false;

  sigset_t oldMask_{};
  bool maskSet_ = false;
  int signalFd_ = -1;
  EventLoop::WatchId signalWatch_ = 0;
  EventLoop::WatchId inputWatch_ = 0;
  std::string input_;
  std::vector<std::unique_ptr<Timer>> scheduled_;
  std::unique_ptr<Timer> timeout_;
  std::unique_ptr<Timer> kill_;
};

}  // namespace qv::tools
