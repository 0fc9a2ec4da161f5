#include "platform/loop/clock.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Clock, TheVirtualClocksDateIsSetAndMovesOnAtMidnight) {
  Clock c = Clock::Virtual(23 * 3600 + 59 * 60 + 58.5);
  EXPECT_EQ(c.LocalNow(), (LocalDateTime{2000, 1, 1, 23, 59, 58}));
  c.SetLocalDate(2009, 2, 28);
  EXPECT_EQ(c.LocalNow(), (LocalDateTime{2009, 2, 28, 23, 59, 58}));
  c.AdvanceTo(1500000);
  EXPECT_EQ(c.LocalNow(), (LocalDateTime{2009, 3, 1, 0, 0, 0})) << "the next day, in a year without 29 February";
  c.AdvanceTo(int64_t{86400} * 1000000 * 366);
  EXPECT_EQ(c.LocalNow().year, 2010);
}

TEST(Clock, TheRealClockGivesAPlausibleLocalDate) {
  LocalDateTime now = Clock::Real().LocalNow();
  EXPECT_GE(now.year, 2024);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  EXPECT_TRUE(now.day >= 1 && now.day <= 31);
  EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);
}

}  // namespace
}  // namespace qv
