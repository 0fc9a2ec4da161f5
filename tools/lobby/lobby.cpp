#include "lobby.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/lobby_link.h"
#include "platform/text/gbk.h"

extern char** environ;

namespace qv::tools {

namespace {

constexpr int kKillAfterMs = 2000;  // from SIGTERM to SIGKILL at the time limit

std::string SignalName(int sig) {
  const char* abbrev = sigabbrev_np(sig);
  return abbrev ? std::string("SIG") + abbrev : "signal " + std::to_string(sig);
}

std::string Hex(int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

std::string LobbyMessageName(uint32_t msg) {
  const char* name = nullptr;
  switch (msg) {
    case HALLMSG_CONNECT: name = "HALLMSG_CONNECT"; break;
    case HALLMSG_CONNECTED: name = "HALLMSG_CONNECTED"; break;
    case HALLMSG_LEAVE: name = "HALLMSG_LEAVE"; break;
    case HALLMSG_IN_GAME: name = "HALLMSG_IN_GAME"; break;
    case HALLMSG_STILL_CONNECTED: name = "HALLMSG_STILL_CONNECTED"; break;
    case HALLMSG_HAND_STARTED: name = "HALLMSG_HAND_STARTED"; break;
    default: return "message " + std::to_string(msg);
  }
  return std::string(name) + "(" + std::to_string(msg) + ")";
}

Lobby::Lobby(EventLoop& loop, WindowDirectory& windows, LobbyOptions options, std::string clientPath,
             std::ostream& out, std::ostream& err)
    : loop_(loop),
      windows_(windows),
      options_(std::move(options)),
      clientPath_(std::move(clientPath)),
      out_(out),
      err_(err) {}

Lobby::~Lobby() {
  scheduled_.clear();
  timeout_.reset();
  kill_.reset();
  if (inputWatch_) loop_.UnwatchFd(inputWatch_);
  if (signalWatch_) loop_.UnwatchFd(signalWatch_);
  if (window_) windows_.UnregisterWindow(window_);
  if (signalFd_ >= 0) ::close(signalFd_);
  if (maskSet_) ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
}

void Lobby::Print(const std::string& text) { out_ << "[lobby] " << text << std::endl; }

int Lobby::Run() {
  // The client's end and the signals to pass on arrive through the loop, so
  // they are blocked from before the client starts.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCHLD);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  ::sigprocmask(SIG_BLOCK, &set, &oldMask_);
  maskSet_ = true;
  signalFd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signalFd_ < 0) {
    err_ << "lobby: signalfd: " << std::strerror(errno) << "\n";
    return 2;
  }

  std::string title = LobbyTitle(options_);
  window_ = windows_.RegisterWindow(Utf8ToText(title), [this](const WindowMessage& m) { return OnMessage(m); });
  if (!window_) {
    err_ << "lobby: cannot register the lobby window \"" << title
         << "\": another lobby holds that title, or the window folder cannot be used\n";
    return 2;
  }
  Print("lobby window \"" + title + "\" registered");
  Print("line: " + BuildLaunchLine(options_));
  if (!StartClient()) return 127;

  signalWatch_ = loop_.WatchFd(signalFd_, POLLIN, [this](short) { OnSignals(); });
  inputWatch_ = loop_.WatchFd(STDIN_FILENO, POLLIN, [this](short revents) { OnInput(revents); });
  for (const auto& [ms, command] : options_.after) {
    auto t = std::make_unique<Timer>(loop_, ms > 0 ? ms : 1);
    Timer* raw = t.get();
    LobbyCommand c = command;
    t->onTimer = [this, raw, c] {
      raw->SetEnabled(false);
      Do(c);
    };
    scheduled_.push_back(std::move(t));
  }
  if (options_.timeoutSeconds > 0) {
    timeout_ = std::make_unique<Timer>(loop_, static_cast<int32_t>(options_.timeoutSeconds * 1000 + 0.5));
    timeout_->onTimer = [this] { OnTimeout(); };
  }

  loop_.RunUntil([this] { return ended_; });
  return status_;
}

bool Lobby::StartClient() {
  std::vector<std::string> args{clientPath_, BuildLaunchLine(options_)};
  args.insert(args.end(), options_.clientArgs.begin(), options_.clientArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The lobby's environment, with the given variables set.
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : options_.env)
      if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : options_.env) env.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The commands on standard input are the lobby's; the client reads
  // nothing there. It runs in a process group of its own, so a Ctrl-C at the
  // terminal reaches it once, passed on by the lobby (and so does the hang-up
  // of a closed terminal, which would miss a background group).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGCHLD, SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, clientPath_.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    err_ << "lobby: cannot start the client " << clientPath_ << ": " << std::strerror(rc)
         << " (give its path with --client)\n";
    return false;
  }
  client_ = pid;
  Print("client started: " + clientPath_ + " (pid " + std::to_string(pid) + ")");
  return true;
}

int64_t Lobby::OnMessage(const WindowMessage& m) {
  if (m.msg == WM_SYSCOMMAND) {
    if (m.wParam == SC_MINIMIZE) {
      show_ = Show::Minimized;
      Print("<- WM_SYSCOMMAND SC_MINIMIZE: window minimised");
    } else if (m.wParam == SC_RESTORE) {
      show_ = Show::Normal;
      Print("<- WM_SYSCOMMAND SC_RESTORE: window normal");
    } else {
      Print("<- WM_SYSCOMMAND " + Hex(m.wParam) + ": ignored");
    }
    return 0;
  }
  std::string line = "<- " + LobbyMessageName(m.msg);
  if (m.wParam != 0 || m.lParam != 0)
    line += " wParam=" + std::to_string(m.wParam) + " lParam=" + std::to_string(m.lParam);
  Print(line);
  return 0;
}

void Lobby::Do(LobbyCommand command) {
  uint32_t msg = 0;
  switch (command) {
    case LobbyCommand::Connect: msg = HALLMSG_CONNECT; break;
    case LobbyCommand::Connected: msg = HALLMSG_CONNECTED; break;
    case LobbyCommand::Leave: msg = HALLMSG_LEAVE; break;
    case LobbyCommand::InGame: msg = HALLMSG_IN_GAME; break;
    case LobbyCommand::Quit: CloseWindow(); return;
  }
  if (!window_) return;  // the lobby has closed its window
  std::string caption = TableCaption(options_);
  std::string name = LobbyMessageName(msg);
  HWND table = windows_.FindWindowA(Utf8ToText(caption));
  if (table == 0) {
    Print("-> " + name + ": no window \"" + caption + "\"");
  } else if (windows_.PostMessageA(table, msg, 0, 0)) {
    Print("-> " + name + " to \"" + caption + "\"");
  } else {
    Print("-> " + name + ": could not be posted to \"" + caption + "\"");
  }
}

void Lobby::CloseWindow() {
  if (!window_) return;
  windows_.UnregisterWindow(window_);
  window_ = 0;
  for (auto& t : scheduled_) t->SetEnabled(false);
  if (inputWatch_) loop_.UnwatchFd(inputWatch_);
  inputWatch_ = 0;
  Print("lobby window closed; waiting for the client to end");
}

void Lobby::OnInput(short revents) {
  char buf[4096];
  ssize_t n = (revents & POLLNVAL) ? -1 : ::read(STDIN_FILENO, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  bool atEnd = n <= 0;
  if (n > 0) input_.append(buf, static_cast<size_t>(n));
  if (atEnd && !input_.empty()) input_ += '\n';  // a last line without its line end
  size_t nl;
  while (inputWatch_ && (nl = input_.find('\n')) != std::string::npos) {
    std::string word = Trim(input_.substr(0, nl));
    input_.erase(0, nl + 1);
    if (word.empty()) continue;
    LobbyCommand c;
    if (ParseLobbyCommand(word, &c)) {
      Do(c);
    } else {
      Print("unknown command \"" + word + "\": connect, connected?, leave, in-game? or quit");
    }
  }
  if (atEnd && inputWatch_) {
    loop_.UnwatchFd(inputWatch_);
    inputWatch_ = 0;
  }
}

void Lobby::OnSignals() {
  signalfd_siginfo info;
  while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    int sig = static_cast<int>(info.ssi_signo);
    if ((sig == SIGINT || sig == SIGTERM || sig == SIGHUP) && !ended_) {
      Print(SignalName(sig) + ": passed on to the client");
      ::kill(client_, sig);
    }
  }
  // SIGCHLD may stand for several; the client's end is read here whatever came.
  int st = 0;
  if (!ended_ && ::waitpid(client_, &st, WNOHANG) == client_) ClientEnded(st);
}

void Lobby::OnTimeout() {
  timeout_->SetEnabled(false);
  if (ended_) return;
  std::ostringstream s;
  s << options_.timeoutSeconds;
  Print("no end after " + s.str() + " s: SIGTERM to the client");
  timedOut_ = true;
  ::kill(client_, SIGTERM);
  kill_ = std::make_unique<Timer>(loop_, kKillAfterMs);
  kill_->onTimer = [this] {
    kill_->SetEnabled(false);
    if (ended_) return;
    Print("client still running: SIGKILL");
    ::kill(client_, SIGKILL);
  };
}

void Lobby::ClientEnded(int waitStatus) {
  ended_ = true;
  if (WIFEXITED(waitStatus)) {
    status_ = WEXITSTATUS(waitStatus);
    Print("client exited with status " + std::to_string(status_));
  } else {
    int sig = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    status_ = 128 + sig;
    Print("client ended by " + SignalName(sig));
  }
  if (timedOut_) status_ = 124;
  for (auto& t : scheduled_) t->SetEnabled(false);
  if (timeout_) timeout_->SetEnabled(false);
  if (kill_) kill_->SetEnabled(false);
}

}  // namespace qv::tools
