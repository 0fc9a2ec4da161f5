#include "platform/os/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace qv {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's writing end for the handler. A signal handler reaches nothing
// but the process's own static data, so this one descriptor (and the earlier
// actions, put back when the handler goes) is the process's, not a client's.
volatile sig_atomic_t g_endWriteFd = -1;
struct sigaction g_earlier[3];

void OnEndSignal(int signo) {
  const int saved = errno;
  const int fd = g_endWriteFd;
  if (fd >= 0) {
    const uint8_t b = static_cast<uint8_t>(signo);
    // A full pipe already holds a wake-up; the byte may be dropped.
    [[maybe_unused]] ssize_t n = ::write(fd, &b, 1);
  }
  errno = saved;
}

}  // namespace

EndSignals::EndSignals() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readFd_ = fds[0];
  g_endWriteFd = fds[1];
  struct sigaction act {};
  act.sa_handler = OnEndSignal;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART;
  sigset_t open;
  sigemptyset(&open);
  for (size_t i = 0; i < 3; ++i) {
    ::sigaction(kSignals[i], &act, &g_earlier[i]);
    sigaddset(&open, kSignals[i]);
  }
  ::pthread_sigmask(SIG_UNBLOCK, &open, nullptr);
}

void EndSignals::Watch(EventLoop& loop, std::function<void(int signo)> onEnd) {
  if (readFd_ < 0 || loop_) return;
  loop_ = &loop;
  onEnd_ = std::move(onEnd);
  watch_ = loop.WatchFd(readFd_, POLLIN, [this](short) {
    uint8_t buf[64];
    int signo = 0;
    ssize_t n;
    while ((n = ::read(readFd_, buf, sizeof buf)) > 0) signo = buf[n - 1];
    if (signo != 0 && onEnd_) onEnd_(signo);
  });
}

void EndSignals::Unwatch() {
  if (loop_) loop_->UnwatchFd(watch_);
  loop_ = nullptr;
}

EndSignals::~EndSignals() {
  if (readFd_ < 0) return;
  Unwatch();
  for (size_t i = 0; i < 3; ++i) ::sigaction(kSignals[i], &g_earlier[i], nullptr);
  const int w = g_endWriteFd;
  g_endWriteFd = -1;
  ::close(w);
  ::close(readFd_);
}

}  // namespace qv
