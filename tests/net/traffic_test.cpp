#include "net/traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "tests/support/thread_state.h"
#include "tests/support/wait_until.h"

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
    using testsupport::ThreadSleeps;
    using testsupport::WaitUntil;
    // The wait looks at its stop at least every 50 ms. A thread woken late
    // on a loaded machine lengthens one try, not every one: the quickest of
    // a few tries shows how soon the wait sees its stop.
    SetTrafficAllowance(0);
    auto quickest = steady_clock::duration::max();
    for (int attempt = 0; attempt < 5 && quickest >= 100ms; ++attempt) {
        platform::Event stop;
        std::atomic<pid_t> waiterId{0};
        std::atomic<bool> ended{false};
        steady_clock::time_point returnedAt;
        std::thread waiter([&] {
            waiterId = testsupport::ThisThreadId();
            EXPECT_FALSE(WaitForTrafficAllowance(10, &stop));
            returnedAt = steady_clock::now();
            ended = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return waiterId != 0 && ThreadSleeps(waiterId); }));
        const auto stoppedAt = steady_clock::now();
        stop.Set();
        const bool seen = WaitUntil([&] { return ended.load(); }, 10s);
        if (!seen) AddTrafficAllowance(10);  // lets a wait that missed its stop go
        waiter.join();
        ASSERT_TRUE(seen) << "the stop did not end the wait";
        quickest = std::min(quickest, returnedAt - stoppedAt);
    }
    EXPECT_LT(quickest, 100ms);

    // A refill ends a wait that is under way.
    platform::Event stop;
    const pid_t self = testsupport::ThisThreadId();
    std::thread refill([&] {
        WaitUntil([&] { return ThreadSleeps(self); });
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
