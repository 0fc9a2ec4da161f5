// A plain TCP peer on the loopback address for tests: listens, accepts one
// connection, and reads or writes with blocking calls and a time limit.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

class LoopbackPeer {
 public:
  explicit LoopbackPeer(bool ipv6 = false) {
    listen_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (ipv6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_addr = in6addr_loopback;
      ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ::listen(listen_, 4);
    sockaddr_storage got{};
    socklen_t len = sizeof got;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&got), &len);
    port_ = ntohs(got.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&got)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&got)->sin_port);
  }
  ~LoopbackPeer() {
    if (conn_ >= 0) ::close(conn_);
    if (listen_ >= 0) ::close(listen_);
  }
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  int Port() const { return port_; }

  // Accepts the pending connection if there is one (non-blocking).
  bool TryAccept() {
    if (conn_ >= 0) return true;
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    conn_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    int one = 1;
    ::setsockopt(conn_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return conn_ >= 0;
  }
  bool Accept(int timeoutMs = 60000) {
    if (conn_ >= 0) return true;
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    return TryAccept();
  }
  bool Connected() const { return conn_ >= 0; }

  void Send(const std::vector<uint8_t>& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
      ssize_t n = ::send(conn_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += static_cast<size_t>(n);
    }
  }

  // Reads what is there within the time limit, up to `max` bytes.
  std::vector<uint8_t> Read(size_t max, int timeoutMs = 60000) {
    std::vector<uint8_t> out;
    while (out.size() < max) {
      pollfd p{conn_, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) break;
      uint8_t buf[65536];
      size_t want = std::min(sizeof buf, max - out.size());
      ssize_t n = ::recv(conn_, buf, want, 0);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }
  // What has arrived by now, without waiting.
  std::vector<uint8_t> ReadAvailable() { return Read(1 << 24, 0); }

  void CloseConnection() {
    if (conn_ >= 0) ::close(conn_);
    conn_ = -1;
  }
  void CloseListener() {
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
  }

 private:
  int listen_ = -1;
  int conn_ = -1;
  int port_ = 0;
};

}  // namespace qv::test
