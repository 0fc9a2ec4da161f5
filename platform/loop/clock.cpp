#include "platform/loop/clock.h"

#include <cmath>
#include <ctime>

namespace qv {

namespace {
int64_t MonotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
}  // namespace

Clock Clock::Real() {
  Clock c;
  c.virtual_ = false;
  c.originMonotonic_ = MonotonicMicros();
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  std::tm local{};
  time_t secs = wall.tv_sec;
  localtime_r(&secs, &local);
  c.midnightOffset_ = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + wall.tv_nsec / 1e9;
  // The counter counts milliseconds since boot, like the platform's.
  c.counterOrigin_ = static_cast<uint32_t>(c.originMonotonic_ / 1000);
  return c;
}

Clock Clock::Virtual(double secondsSinceMidnightAtStart, uint32_t counterAtStart) {
  Clock c;
  c.virtual_ = true;
  c.midnightOffset_ = secondsSinceMidnightAtStart;
  c.counterOrigin_ = counterAtStart;
  return c;
}

int64_t Clock::NowMicros() const {
  return virtual_ ? virtualNow_ : MonotonicMicros() - originMonotonic_;
}

int32_t Clock::TimeGetTime() const {
  uint32_t ms = counterOrigin_ + static_cast<uint32_t>(NowMicros() / 1000);
  return static_cast<int32_t>(ms);
}

float Clock::SecondsSinceMidnight() const {
  double s = std::fmod(midnightOffset_ + NowMicros() / 1e6, 86400.0);
  return static_cast<float>(s);
}

LocalDateTime Clock::LocalNow() const {
  std::tm t{};
  if (virtual_) {
    const double seconds = midnightOffset_ + NowMicros() / 1e6;
    const auto whole = static_cast<int64_t>(std::floor(seconds));
    const int64_t days = whole / 86400;
    const int64_t inDay = whole % 86400;
    // The calendar moves on by whole days from the first one.
    std::tm first{};
    first.tm_year = startYear_ - 1900;
    first.tm_mon = startMonth_ - 1;
    first.tm_mday = startDay_ + static_cast<int>(days);
    first.tm_hour = 12;
    time_t noon = timegm(&first);
    gmtime_r(&noon, &t);
    t.tm_hour = static_cast<int>(inDay / 3600);
    t.tm_min = static_cast<int>(inDay / 60 % 60);
    t.tm_sec = static_cast<int>(inDay % 60);
  } else {
    time_t now = time(nullptr);
    localtime_r(&now, &t);
  }
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

void Clock::SetLocalDate(int year, int month, int day) {
  if (!virtual_) return;
  startYear_ = year;
  startMonth_ = month;
  startDay_ = day;
}

void Clock::AdvanceTo(int64_t micros) {
  if (virtual_ && micros > virtualNow_) virtualNow_ = micros;
}

}  // namespace qv
