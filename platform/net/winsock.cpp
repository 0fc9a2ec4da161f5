#include "platform/net/winsock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/loop/errors.h"

namespace qv {

namespace {
std::string Narrow(const std::u16string& s) {
  // Host names are plain ASCII; anything else cannot name a host.
  std::string out;
  for (char16_t ch : s) out += ch < 0x80 ? static_cast<char>(ch) : '?';
  return out;
}
}  // namespace

Winsock::Winsock(EventLoop& loop)
    : loop_(loop), ownResolver_(std::make_unique<Resolver>(loop)), resolver_(ownResolver_.get()) {}

Winsock::~Winsock() { Teardown(); }

void Winsock::Teardown() {
  if (lookup_) resolver_->Cancel(lookup_);
  lookup_ = 0;
  if (watch_) loop_.UnwatchFd(watch_);
  watch_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Winsock::Connect() {
  if (state_ != sckClosed) Raise(40020, "the socket control is not closed");
  Teardown();
  in_.clear();
  out_.clear();
  outPos_ = 0;
  addrs_.clear();
  nextAddr_ = 0;
  ++generation_;

  std::string host = Narrow(RemoteHost);
  while (!host.empty() && host.back() == ' ') host.pop_back();
  while (!host.empty() && host.front() == ' ') host.erase(host.begin());
  state_ = sckConnecting;
  if (RemotePort <= 0 || RemotePort > 65535) host.clear();  // no lookup can help
  lookup_ = resolver_->Lookup(host, [this](int error, std::vector<std::string> addresses) {
    lookup_ = 0;
    Resolved(error, addresses);
  });
}

void Winsock::Resolved(int error, const std::vector<std::string>& addresses) {
  if (state_ != sckConnecting) return;
  if (error == 0) {
    for (const std::string& text : addresses) {
      sockaddr_storage ss{};
      socklen_t len = 0;
      auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
      if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(RemotePort));
        len = sizeof *v4;
      } else if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(RemotePort));
        len = sizeof *v6;
      } else {
        continue;
      }
      auto* p = reinterpret_cast<const uint8_t*>(&ss);
      addrs_.emplace_back(p, p + len);
    }
  }
  if (addrs_.empty()) {
    // Reported through State, as a failed connection is.
    Fail(EHOSTUNREACH);
    return;
  }
  TryNextAddress();
}

void Winsock::TryNextAddress() {
  Teardown();
  while (nextAddr_ < addrs_.size()) {
    const auto& a = addrs_[nextAddr_++];
    auto* sa = reinterpret_cast<const sockaddr*>(a.data());
    int fd = ::socket(sa->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int rc = ::connect(fd, sa, static_cast<socklen_t>(a.size()));
    if (rc != 0 && errno != EINPROGRESS) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    state_ = sckConnecting;
    watch_ = loop_.WatchFd(fd_, POLLOUT, [this](short revents) { OnReady(revents); });
    return;
  }
  uint64_t gen = generation_;
  loop_.Post([this, gen] {
    if (gen == generation_ && state_ == sckConnecting) Fail(ECONNREFUSED);
  });
}

void Winsock::Fail(int err) {
  Teardown();
  state_ = sckError;
  if (onError) onError(err);
}

void Winsock::UpdateWatch() {
  if (!watch_) return;
  short ev = POLLIN;
  if (PendingSend() > 0) ev |= POLLOUT;
  loop_.SetFdEvents(watch_, ev);
}

void Winsock::OnReady(short revents) {
  const uint64_t gen = generation_;
  if (state_ == sckConnecting) {
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0 || (revents & (POLLERR | POLLNVAL))) {
      if (nextAddr_ < addrs_.size()) {
        TryNextAddress();
      } else {
        Fail(err ? err : ECONNREFUSED);
      }
      return;
    }
    state_ = sckConnected;
    UpdateWatch();
    return;
  }
  if (state_ != sckConnected) return;

  if (revents & POLLOUT) {
    Flush();
    if (gen != generation_ || state_ != sckConnected) return;
  }
  if (!(revents & (POLLIN | POLLHUP | POLLERR))) return;

  bool eof = false;
  int error = 0;
  size_t before = in_.size();
  uint8_t buf[16384];
  for (;;) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      in_.insert(in_.end(), buf, buf + n);
      continue;
    }
    if (n == 0) {
      eof = true;
    } else if (errno == EINTR) {
      continue;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = errno;
    }
    break;
  }
  size_t arrived = in_.size() - before;
  if (arrived > 0 && onDataArrival) {
    onDataArrival(static_cast<int32_t>(in_.size()));
    if (gen != generation_ || state_ != sckConnected) return;  // closed inside the event
  }
  if (eof || error) {
    if (watch_) loop_.UnwatchFd(watch_);
    watch_ = 0;
    if (eof && !error) {
      state_ = sckClosing;
      if (onClose) onClose();
    } else {
      Fail(error);
    }
  }
}

void Winsock::Flush() {
  while (outPos_ < out_.size()) {
    ssize_t n = ::send(fd_, out_.data() + outPos_, out_.size() - outPos_, MSG_NOSIGNAL);
    if (n > 0) {
      outPos_ += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The connection broke under the write; the data that could not go out
    // is lost with it.
    Fail(errno);
    return;
  }
  if (outPos_ == out_.size()) {
    out_.clear();
    outPos_ = 0;
  }
  UpdateWatch();
}

void Winsock::SendData(const uint8_t* data, size_t size) {
  if (state_ != sckConnected) Raise(40006, "wrong protocol or connection state for the requested transaction");
  out_.insert(out_.end(), data, data + size);
  Flush();
}

std::vector<uint8_t> Winsock::GetData() {
  std::vector<uint8_t> out;
  out.swap(in_);
  return out;
}

void Winsock::Close() {
  Teardown();
  ++generation_;
  state_ = sckClosed;
  in_.clear();
  out_.clear();
  outPos_ = 0;
}

}  // namespace qv
