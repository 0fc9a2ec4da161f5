// A stand-in name server on 127.0.0.1 for tests: a UDP socket served by the
// test's own event loop. Each name answers at once with its addresses (A and
// AAAA records as asked), is held until the test releases it, or is never
// answered; any other name is answered "no such name".
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/loop/event_loop.h"

namespace qv::test {

class StandInNameServer {
 public:
  enum class Mode { Answer, Hold, Never };

  explicit StandInNameServer(EventLoop& loop) : loop_(loop) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    watch_ = loop_.WatchFd(fd_, POLLIN, [this](short) { Serve(); });
  }
  ~StandInNameServer() {
    loop_.UnwatchFd(watch_);
    ::close(fd_);
  }
  StandInNameServer(const StandInNameServer&) = delete;
  StandInNameServer& operator=(const StandInNameServer&) = delete;

  // "127.0.0.1:port", for Resolver::UseNameServers.
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  void Add(const std::string& name, std::vector<std::string> addresses, Mode mode = Mode::Answer) {
    names_[Lower(name)] = Entry{std::move(addresses), mode};
  }
  void SetMode(const std::string& name, Mode mode) { names_[Lower(name)].mode = mode; }

  // Answers every held query now.
  void Release() {
    auto held = std::move(held_);
    held_.clear();
    for (auto& h : held) Reply(h.query, h.from);
  }

  int Queries() const { return queries_; }
  size_t Held() const { return held_.size(); }

 private:
  struct Entry {
    std::vector<std::string> addresses;
    Mode mode = Mode::Answer;
  };
  struct HeldQuery {
    std::vector<uint8_t> query;
    sockaddr_in from;
  };

  static std::string Lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  }

  // The question's name, type and the offset past the question; false when
  // the query does not parse.
  static bool Question(const std::vector<uint8_t>& q, std::string& name, uint16_t& type, size_t& end) {
    size_t at = 12;
    name.clear();
    while (at < q.size() && q[at] != 0) {
      size_t n = q[at];
      if (n > 63 || at + 1 + n > q.size()) return false;
      if (!name.empty()) name += '.';
      name.append(reinterpret_cast<const char*>(&q[at + 1]), n);
      at += 1 + n;
    }
    if (at + 5 > q.size()) return false;
    type = static_cast<uint16_t>(q[at + 1] << 8 | q[at + 2]);
    end = at + 5;
    return true;
  }

  void Serve() {
    for (;;) {
      uint8_t buf[1500];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n <= 0) return;
      ++queries_;
      std::vector<uint8_t> q(buf, buf + n);
      std::string name;
      uint16_t type = 0;
      size_t end = 0;
      if (!Question(q, name, type, end)) continue;
      auto it = names_.find(Lower(name));
      Mode mode = it == names_.end() ? Mode::Answer : it->second.mode;
      if (mode == Mode::Never) continue;
      if (mode == Mode::Hold) {
        held_.push_back(HeldQuery{q, from});
        continue;
      }
      Reply(q, from);
    }
  }

  void Reply(const std::vector<uint8_t>& q, const sockaddr_in& from) {
    std::string name;
    uint16_t type = 0;
    size_t end = 0;
    Question(q, name, type, end);
    auto it = names_.find(Lower(name));
    std::vector<uint8_t> r(q.begin(), q.begin() + static_cast<long>(end));
    r[2] = static_cast<uint8_t>(0x80 | (q[2] & 0x79));  // a response, the query's opcode and RD
    r[3] = it == names_.end() ? 0x83 : 0x80;               // RA; no such name when unknown
    r[8] = r[9] = r[10] = r[11] = 0;                       // no authority or additional records
    uint16_t count = 0;
    if (it != names_.end()) {
      for (const std::string& text : it->second.addresses) {
        uint8_t addr[16];
        size_t size = 0;
        if (type == 1 && ::inet_pton(AF_INET, text.c_str(), addr) == 1) size = 4;
        if (type == 28 && ::inet_pton(AF_INET6, text.c_str(), addr) == 1) size = 16;
        if (size == 0) continue;
        uint8_t rr[] = {0xC0, 12, 0, static_cast<uint8_t>(type), 0, 1, 0, 0, 0, 60, 0, static_cast<uint8_t>(size)};
        r.insert(r.end(), rr, rr + sizeof rr);
        r.insert(r.end(), addr, addr + size);
        ++count;
      }
    }
    r[6] = static_cast<uint8_t>(count >> 8);
    r[7] = static_cast<uint8_t>(count);
    ::sendto(fd_, r.data(), r.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
  }

  EventLoop& loop_;
  int fd_ = -1;
  int port_ = 0;
  EventLoop::WatchId watch_ = 0;
  std::map<std::string, Entry> names_;
  std::vector<HeldQuery> held_;
  int queries_ = 0;
};

}  // namespace qv::test
