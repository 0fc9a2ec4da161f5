#include "table_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qv::tools {

namespace {
constexpr int64_t kPaceMicros = 50'000;  // at most one frame per 50 ms
}

TableServer::TableServer(EventLoop& loop, Script script, std::ostream* log)
    : loop_(loop), script_(std::move(script)), log_(log), pace_(loop, 10) {
  pace_.onTimer = [this] { Advance(); };
}

TableServer::~TableServer() {
  CloseConnection();
  StopListening();
}

void TableServer::Print(const std::string& line) {
  if (log_) *log_ << "[server] " << line << std::endl;
}

int TableServer::Listen(int port) {
  port_ = port;
  return StartListening() ? port_ : -1;
}

bool TableServer::StartListening() {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port_));
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0) {
    ::close(listen_);
    listen_ = -1;
    return false;
  }
  socklen_t len = sizeof a;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  listenWatch_ = loop_.WatchFd(listen_, POLLIN, [this](short) { OnAccept(); });
  return true;
}

void TableServer::StopListening() {
  if (listenWatch_) loop_.UnwatchFd(listenWatch_);
  listenWatch_ = 0;
  if (listen_ >= 0) ::close(listen_);
  listen_ = -1;
}

void TableServer::OnAccept() {
  int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  if (conn_ >= 0) {  // one client at a time: a new connection replaces the old
    Print("client connected again");
    CloseConnection();
  } else {
    Print("client connected");
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  conn_ = fd;
  clientLeft_ = false;
  partial_.clear();
  stepStarted_ = loop_.NowMicros();
  connWatch_ = loop_.WatchFd(conn_, POLLIN, [this](short) { OnReadable(); });
}

void TableServer::CloseConnection() {
  if (connWatch_) loop_.UnwatchFd(connWatch_);
  connWatch_ = 0;
  if (conn_ >= 0) ::close(conn_);
  conn_ = -1;
}

void TableServer::OnReadable() {
  uint8_t buf[4096];
  for (;;) {
    ssize_t n = ::recv(conn_, buf, sizeof buf, 0);
    if (n > 0) {
      partial_.insert(partial_.end(), buf, buf + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      Print("client closed the connection");
      clientLeft_ = true;
      CloseConnection();
    }
    break;
  }
  while (partial_.size() >= kFrameSize) {
    Frame f;
    std::copy_n(partial_.begin(), kFrameSize, f.begin());
    partial_.erase(partial_.begin(), partial_.begin() + kFrameSize);
    received_.push_back(f);
    Print("<- " + Describe(f));
    if (std::find(script_.ignored.begin(), script_.ignored.end(), f[kFrameMsgNo]) == script_.ignored.end())
      pending_.push_back(f);
  }
  Advance();
}

void TableServer::Fail(const std::string& why) {
  if (!failure_.empty()) return;
  failure_ = why;
  Print("FAILED: " + why);
  pace_.SetEnabled(false);
}

void TableServer::Advance() {
  while (!finished_ && failure_.empty() && step_ < script_.steps.size()) {
    const Step& s = script_.steps[step_];
    int64_t now = loop_.NowMicros();
    if (s.verb == Step::Verb::Expect) {
      if (!pending_.empty()) {
        Frame f = pending_.front();
        pending_.erase(pending_.begin());
        std::string diff = Mismatch(s, f);
        if (!diff.empty()) return Fail(Where(s) + ": " + diff);
      } else if (conn_ >= 0 && now - stepStarted_ > int64_t{s.withinMs} * 1000) {
        return Fail(Where(s) + ": no " + MessageName(s.msgNo) + " within " +
                    std::to_string(s.withinMs) + " ms");
      } else {
        return;  // waits for the client
      }
    } else if (s.verb == Step::Verb::Send) {
      if (conn_ < 0) return;
      if (now - lastSend_ < kPaceMicros) return;
      Frame f = BuildFrame(s);
      ::send(conn_, f.data(), f.size(), MSG_NOSIGNAL);
      lastSend_ = now;
      Print("-> " + Describe(f));
    } else if (s.verb == Step::Verb::Wait) {
      if (now - stepStarted_ < int64_t{s.waitMs} * 1000) return;
    } else if (s.verb == Step::Verb::Close) {
      Print("closing the connection");
      CloseConnection();
    } else if (s.verb == Step::Verb::Hold) {
      if (!clientLeft_) return;
    } else if (s.verb == Step::Verb::Say) {
      Print(s.said);
    } else if (s.verb == Step::Verb::Down) {
      Print("no longer listening");
      StopListening();
    } else if (s.verb == Step::Verb::Up) {
      if (listen_ < 0 && !StartListening()) return Fail(Where(s) + ": cannot listen again");
      Print("listening again on 127.0.0.1:" + std::to_string(port_));
    }
    ++step_;
    stepStarted_ = loop_.NowMicros();
  }
  if (step_ >= script_.steps.size() && !finished_ && failure_.empty()) {
    finished_ = true;
    Print("script done");
  }
}

}  // namespace qv::tools
