#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(Clock, ManualClockReplacesAndRestoresSystemClock) {
    platform::ManualClock manual(1000, 5000);
    {
        platform::ScopedClock scoped(manual);
        EXPECT_EQ(platform::GetClock().Now(), 1000);
        EXPECT_EQ(platform::GetClock().MonotonicMs(), 5000);
        manual.AdvanceSeconds(3);
        EXPECT_EQ(platform::GetClock().Now(), 1003);
        EXPECT_EQ(platform::GetClock().MonotonicMs(), 8000);
    }
    std::time_t sys = platform::GetClock().Now();
    EXPECT_LE(std::abs(sys - std::time(nullptr)), 2);
    std::int64_t a = platform::GetClock().MonotonicMs();
    EXPECT_GE(platform::GetClock().MonotonicMs(), a);
}

TEST(Clock, AdvanceMsCarriesPartsOfSecondsIntoCalendarTime) {
    platform::ManualClock c(100, 0);
    for (int i = 0; i < 9; ++i) c.AdvanceMs(100);
    EXPECT_EQ(c.Now(), 100);
    EXPECT_EQ(c.MonotonicMs(), 900);
    c.AdvanceMs(100);
    EXPECT_EQ(c.Now(), 101);
    c.AdvanceMs(2500);
    EXPECT_EQ(c.Now(), 103);
    EXPECT_EQ(c.MonotonicMs(), 3500);
    c.AdvanceMs(-600);  // 102.9 s
    EXPECT_EQ(c.Now(), 102);
    c.AdvanceMs(100);
    EXPECT_EQ(c.Now(), 103);
}

}  // namespace
