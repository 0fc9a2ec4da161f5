// A scripted SOCKS5 proxy for tests, on the client's own event loop: it
// accepts connections on a loopback port, cuts the client's bytes into the
// handshake's requests and answers each with its scripted answer, one
// segment per 20 ms so that each arrives on its own. It does what a real
// proxy will not: split or malformed answers, bytes behind a reply, no
// answer, a close in mid-handshake. After an accepted CONNECT it can relay
// to a game server on loopback, or keep what the client sends.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/loop/event_loop.h"
#include "platform/loop/timer.h"

namespace qv::test {

class ScriptedSocks5Peer {
 public:
  struct Answer {
    std::vector<std::vector<uint8_t>> segments;  // sent one by one
    bool closeAfter = false;                     // then the connection closes
    int delayMs = 0;                             // before the first segment
  };

  explicit ScriptedSocks5Peer(EventLoop& loop) : loop_(loop), pace_(loop, 20, false) {
    pace_.onTimer = [this] { SendNext(); };
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 8);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listenWatch_ = loop_.WatchFd(listen_, POLLIN, [this](short) { OnAccept(); });
  }
  ~ScriptedSocks5Peer() {
    CloseConnection();
    loop_.UnwatchFd(listenWatch_);
    ::close(listen_);
  }
  ScriptedSocks5Peer(const ScriptedSocks5Peer&) = delete;
  ScriptedSocks5Peer& operator=(const ScriptedSocks5Peer&) = delete;

  int Port() const { return port_; }
  // Every scripted segment so far has gone out.
  bool Drained() const { return queue_.empty(); }

  // The answers to the requests of each connection, in order; a request
  // beyond them gets none.
  std::vector<Answer> answers;
  // Answers for the connections in turn (the first connection's, the
  // second's, ...); a connection beyond them takes `answers`.
  std::vector<std::vector<Answer>> answersByConnection;
  // After an accepted CONNECT reply: relay both ways to 127.0.0.1:relayPort
  // (0: keep the client's bytes in `afterHandshake`).
  int relayPort = 0;

  // What the client sent: every request whole, by connection.
  std::vector<std::vector<uint8_t>> requests;
  std::vector<uint8_t> afterHandshake;
  int connections = 0;
  int greetings = 0;
  bool clientClosed = false;

 private:
  void OnAccept() {
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    CloseConnection();  // one client at a time
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    conn_ = fd;
    ++connections;
    answered_ = 0;
    sawGreeting_ = false;
    handshakeDone_ = false;
    relaying_ = false;
    pending_.clear();
    connWatch_ = loop_.WatchFd(conn_, POLLIN, [this](short) { OnReadable(); });
  }

  void CloseConnection() {
    pace_.SetEnabled(false);
    queue_.clear();
    if (connWatch_) loop_.UnwatchFd(connWatch_);
    connWatch_ = 0;
    if (conn_ >= 0) ::close(conn_);
    conn_ = -1;
    if (relayWatch_) loop_.UnwatchFd(relayWatch_);
    relayWatch_ = 0;
    if (relay_ >= 0) ::close(relay_);
    relay_ = -1;
  }

  static void SendAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
      ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) return;
      p += k;
      n -= static_cast<size_t>(k);
    }
  }

  void OnReadable() {
    uint8_t buf[65536];
    for (;;) {
      ssize_t n = ::recv(conn_, buf, sizeof buf, 0);
      if (n > 0) {
        if (handshakeDone_) {
          afterHandshake.insert(afterHandshake.end(), buf, buf + n);
          if (relaying_) SendAll(relay_, buf, static_cast<size_t>(n));
        } else {
          pending_.insert(pending_.end(), buf, buf + n);
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        clientClosed = true;
        CloseConnection();
        return;
      }
      break;
    }
    while (!handshakeDone_ && CutRequest()) {
    }
  }

  // The length of the request at the head of pending_, or 0 while it is
  // not whole.
  size_t RequestLength() const {
    const auto& p = pending_;
    if (p.size() < 2) return 0;
    if (p[0] == 1) {  // user name and password
      if (p.size() < 2u + p[1] + 1u) return 0;
      return 3u + p[1] + p[2u + p[1]];
    }
    if (!sawGreeting_) return 2u + p[1];
    if (p.size() < 5) return 0;
    switch (p[3]) {
      case 1: return 10;
      case 3: return 7u + p[4];
      case 4: return 22;
      default: return p.size();
    }
  }

  bool CutRequest() {
    size_t len = RequestLength();
    if (len == 0 || pending_.size() < len) return false;
    std::vector<uint8_t> req(pending_.begin(), pending_.begin() + static_cast<long>(len));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(len));
    bool isConnect = sawGreeting_ && req[0] == 5;
    if (!sawGreeting_ && req[0] == 5) {
      sawGreeting_ = true;
      ++greetings;
    }
    requests.push_back(req);
    const std::vector<Answer>& script =
        static_cast<size_t>(connections) <= answersByConnection.size() ? answersByConnection[connections - 1] : answers;
    if (answered_ < script.size()) {
      const Answer& a = script[answered_];
      for (int waited = 0; waited < a.delayMs; waited += 20) queue_.push_back({{}, false});
      for (const auto& s : a.segments) queue_.push_back({s, false});
      if (a.closeAfter) queue_.push_back({{}, true});
      std::vector<uint8_t> whole;
      for (const auto& s : a.segments) whole.insert(whole.end(), s.begin(), s.end());
      if (isConnect && !a.closeAfter && whole.size() >= 2 && whole[0] == 5 && whole[1] == 0) {
        // The client's bytes from here on belong to the game server.
        handshakeDone_ = true;
        afterHandshake = pending_;
        pending_.clear();
        if (relayPort) StartRelay();
      }
      pace_.SetEnabled(true);
    }
    ++answered_;
    return true;
  }

  void SendNext() {
    if (queue_.empty() || conn_ < 0) {
      pace_.SetEnabled(false);
      return;
    }
    auto [bytes, close] = queue_.front();
    queue_.pop_front();
    if (close) {
      CloseConnection();
      return;
    }
    if (!bytes.empty()) SendAll(conn_, bytes.data(), bytes.size());
    if (queue_.empty()) pace_.SetEnabled(false);
  }

  void StartRelay() {
    relay_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(relayPort));
    if (::connect(relay_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    relaying_ = true;
    if (!afterHandshake.empty()) SendAll(relay_, afterHandshake.data(), afterHandshake.size());
    relayWatch_ = loop_.WatchFd(relay_, POLLIN, [this](short) {
      uint8_t buf[65536];
      ssize_t n = ::recv(relay_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        SendAll(conn_, buf, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        CloseConnection();
      }
    });
  }

  EventLoop& loop_;
  Timer pace_;
  int listen_ = -1;
  int conn_ = -1;
  int relay_ = -1;
  int port_ = 0;
  EventLoop::WatchId listenWatch_ = 0, connWatch_ = 0, relayWatch_ = 0;
  std::vector<uint8_t> pending_;
  std::deque<std::pair<std::vector<uint8_t>, bool>> queue_;
  size_t answered_ = 0;
  bool sawGreeting_ = false;
  bool handshakeDone_ = false;
  bool relaying_ = false;
};

}  // namespace qv::test
