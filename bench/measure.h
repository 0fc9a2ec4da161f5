// What the measures read: the process's CPU time and the wall clock.
#pragma once

#include <poll.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>

namespace qv::bench {

// User and system time of this process so far, in seconds.
inline double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  auto s = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
  return s(ru.ru_utime) + s(ru.ru_stime);
}

inline double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The bare timer the measures compare with: wakes every 50 ms and does
// nothing else, for `seconds`.
inline void BareTimer(double seconds) {
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  const double end = WallSeconds() + seconds;
  while (WallSeconds() < end) {
    next.tv_nsec += 50'000'000;
    if (next.tv_nsec >= 1'000'000'000) next.tv_nsec -= 1'000'000'000, ++next.tv_sec;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    int ms = static_cast<int>((next.tv_sec - now.tv_sec) * 1000 + (next.tv_nsec - now.tv_nsec) / 1'000'000);
    poll(nullptr, 0, ms > 0 ? ms : 0);
  }
}

}  // namespace qv::bench
