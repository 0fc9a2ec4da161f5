#include "platform/os/unix_window_directory.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/text/gbk.h"
#include "platform/os/runtime_folder.h"

namespace qv {

namespace {

// One datagram: a message for a window, or the acknowledgement of a sent one.
struct Packet {
  uint32_t magic = 0x51564D53;  // "QVMS"
  uint32_t kind = 0;            // 0 posted, 1 sent (wants an answer), 2 answer
  uint32_t seq = 0;
  uint32_t msg = 0;
  int64_t wParam = 0;
  int64_t lParam = 0;
  int64_t result = 0;
};

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// "" when the user has no private folder: then no window is registered or
// found.
std::string DefaultFolder() {
  RuntimeFolder base = PrivateRuntimeFolder();
  return base.path.empty() ? std::string() : base.path + "/quonvale-windows";
}

// A datagram socket with an address of its own, so answers can reach it.
int AnswerSocket() {
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(sa_family_t));  // an abstract name of its own
  return fd;
}

}  // namespace

UnixWindowDirectory::UnixWindowDirectory(EventLoop& loop, std::string folder)
    : loop_(loop), folder_(folder.empty() ? DefaultFolder() : std::move(folder)) {
  if (!folder_.empty()) ::mkdir(folder_.c_str(), 0700);
}

UnixWindowDirectory::~UnixWindowDirectory() {
  while (!own_.empty()) UnregisterWindow(own_.begin()->first);
}

std::string UnixWindowDirectory::EndpointPath(const std::u16string& title) const {
  static const char* hex = "0123456789abcdef";
  std::string utf8 = TextToUtf8(title);
  std::string name;
  if (utf8.size() <= 40) {
    name = "t";
    for (unsigned char ch : utf8) {
      name += hex[ch >> 4];
      name += hex[ch & 15];
    }
  } else {  // a long title: its hash
    uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : utf8) h = (h ^ ch) * 1099511628211ull;
    name = "h";
    for (int i = 60; i >= 0; i -= 4) name += hex[(h >> i) & 15];
  }
  return folder_ + "/" + name;
}

HWND UnixWindowDirectory::RegisterWindow(const std::u16string& title, Handler handler) {
  if (folder_.empty()) return 0;
  std::string path = EndpointPath(title);
  sockaddr_un addr{};
  if (!MakeAddress(path, addr)) return 0;
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // Taken: by a live window (then this one is not findable) or by a stale
    // endpoint, which is replaced.
    if (errno == EADDRINUSE && FindWindowA(title) == 0) {
      ::unlink(path.c_str());
      if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return 0;
      }
    } else {
      ::close(fd);
      return 0;
    }
  }
  HWND h = next_;
  next_ += 4;
  Own& o = own_[h];
  o.fd = fd;
  o.path = path;
  o.handler = std::move(handler);
  o.watch = loop_.WatchFd(fd, POLLIN, [this, h](short) { OnDatagram(h); });
  return h;
}

void UnixWindowDirectory::UnregisterWindow(HWND hwnd) {
  auto it = own_.find(hwnd);
  if (it == own_.end()) return;
  loop_.UnwatchFd(it->second.watch);
  ::close(it->second.fd);
  ::unlink(it->second.path.c_str());
  own_.erase(it);
}

void UnixWindowDirectory::OnDatagram(HWND hwnd) {
  for (;;) {
    auto it = own_.find(hwnd);
    if (it == own_.end()) return;
    Packet p;
    sockaddr_un from{};
    socklen_t fromLen = sizeof from;
    ssize_t n = ::recvfrom(it->second.fd, &p, sizeof p, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) return;
    if (n != static_cast<ssize_t>(sizeof p) || p.magic != Packet{}.magic || p.kind > 1) continue;
    Handler handler = it->second.handler;
    int fd = it->second.fd;
    int64_t result = 0;
    WindowMessage m{p.msg, p.wParam, p.lParam, p.kind == 1};
    struct Answer {  // the sender hears back even when the handler ends the process
      int fd;
      Packet p;
      sockaddr_un from;
      socklen_t fromLen;
      int64_t* result;
      ~Answer() {
        if (p.kind != 1) return;
        p.kind = 2;
        p.result = *result;
        ::sendto(fd, &p, sizeof p, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), fromLen);
      }
    } answer{fd, p, from, fromLen, &result};
    if (handler) result = handler(m);
  }
}

HWND UnixWindowDirectory::FindWindowA(const std::u16string& title) {
  if (folder_.empty()) return 0;
  std::string path = EndpointPath(title);
  for (auto& [h, o] : own_)
    if (o.path == path) return h;
  sockaddr_un addr{};
  if (!MakeAddress(path, addr)) return 0;
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  int err = errno;
  ::close(fd);
  if (rc != 0) {
    if (err == ECONNREFUSED) ::unlink(path.c_str());  // its process is gone
    return 0;
  }
  for (auto& [h, p] : found_)
    if (p == path) return h;
  HWND h = next_;
  next_ += 4;
  found_[h] = path;
  return h;
}

bool UnixWindowDirectory::Deliver(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam, bool sent,
                                  int64_t* result) {
  std::string path;
  if (auto it = own_.find(hwnd); it != own_.end()) {
    path = it->second.path;
  } else if (auto f = found_.find(hwnd); f != found_.end()) {
    path = f->second;
  } else {
    return false;
  }
  sockaddr_un addr{};
  if (!MakeAddress(path, addr)) return false;
  int fd = AnswerSocket();
  if (fd < 0) return false;
  Packet p;
  p.kind = sent ? 1 : 0;
  p.seq = ++seq_;
  p.msg = msg;
  p.wParam = wParam;
  p.lParam = lParam;
  bool ok = ::sendto(fd, &p, sizeof p, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr) ==
            static_cast<ssize_t>(sizeof p);
  if (ok && sent) {
    ok = false;
    int left = sendTimeoutMs_;
    while (left > 0) {
      pollfd pf{fd, POLLIN, 0};
      int slice = left < 100 ? left : 100;
      if (::poll(&pf, 1, slice) > 0) {
        Packet a;
        if (::recv(fd, &a, sizeof a, 0) == static_cast<ssize_t>(sizeof a) && a.kind == 2 && a.seq == p.seq) {
          if (result) *result = a.result;
          ok = true;
          break;
        }
      } else {
        left -= slice;
      }
    }
  }
  ::close(fd);
  return ok;
}

bool UnixWindowDirectory::PostMessageA(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam) {
  return Deliver(hwnd, msg, wParam, lParam, false, nullptr);
}

int64_t UnixWindowDirectory::SendMessageA(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam) {
  // A window of this process handles it at once, as the platform does.
  if (auto it = own_.find(hwnd); it != own_.end()) {
    Handler h = it->second.handler;
    return h ? h(WindowMessage{msg, wParam, lParam, true}) : 0;
  }
  int64_t result = 0;
  Deliver(hwnd, msg, wParam, lParam, true, &result);
  return result;
}

}  // namespace qv
