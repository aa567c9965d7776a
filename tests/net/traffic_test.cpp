#include "net/traffic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/event.h"

namespace {

using namespace std::chrono;

// The allowance is program-wide: every test leaves it unlimited.
struct TrafficAllowance : ::testing::Test {
    void TearDown() override { SetTrafficAllowance(-1); }
};

TEST_F(TrafficAllowance, UnlimitedReadsAsFixedValueAndIgnoresChanges) {
    SetTrafficAllowance(-1);
    EXPECT_EQ(GetTrafficAllowance(), 2004318071);
    AddTrafficAllowance(-500);
    AddTrafficAllowance(100);
    EXPECT_EQ(GetTrafficAllowance(), 2004318071);

    SetTrafficAllowance(1000);
    AddTrafficAllowance(-300);
    AddTrafficAllowance(50);
    EXPECT_EQ(GetTrafficAllowance(), 750);
}

TEST_F(TrafficAllowance, OverdrawnAllowanceNeverTurnsUnlimited) {
    SetTrafficAllowance(998);
    AddTrafficAllowance(-999);  // two sessions draining at once can overdraw
    EXPECT_LT(GetTrafficAllowance(), 0);
    EXPECT_NE(GetTrafficAllowance(), 2004318071);
}

TEST_F(TrafficAllowance, WaitEndsOnStopOrRefill) {
    SetTrafficAllowance(0);
    platform::Event stop;
    steady_clock::time_point stoppedAt;
    std::thread setter([&] {
        std::this_thread::sleep_for(100ms);
        stoppedAt = steady_clock::now();
        stop.Set();
    });
    EXPECT_FALSE(WaitForTrafficAllowance(10, &stop));
    const auto returnedAt = steady_clock::now();
    setter.join();
    EXPECT_GE(returnedAt, stoppedAt);
    EXPECT_LT(returnedAt - stoppedAt, 100ms);

    stop.Reset();
    std::thread refill([] {
        std::this_thread::sleep_for(50ms);
        AddTrafficAllowance(10);
    });
    EXPECT_TRUE(WaitForTrafficAllowance(10, &stop));
    refill.join();
}

TEST(TrafficTotals, ConcurrentCountsAreNotLost) {
    ResetTrafficTotals();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 10000; ++i) {
                CountReceivedBytes(3);
                CountSentBytes(1);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(GetTotalBytesReceived(), 8 * 10000 * 3);
    EXPECT_EQ(GetTotalBytesSent(), 8 * 10000);
    CountReceivedBytes(5000000000LL);  // totals are 64-bit
    EXPECT_EQ(GetTotalBytesReceived(), 240000 + 5000000000LL);
    ResetTrafficTotals();
    EXPECT_EQ(GetTotalBytesReceived(), 0);
}

}  // namespace
