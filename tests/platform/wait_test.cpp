#include "platform/wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/event.h"

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

milliseconds Elapsed(steady_clock::time_point start) {
    return duration_cast<milliseconds>(steady_clock::now() - start);
}

TEST(WaitForDelay, RunsItsTimeWhenTheEventStaysClear) {
    platform::Event stop;
    // A test clock standing still must not stop the wait from ending.
    platform::ManualClock frozen;
    platform::ScopedClock scoped(frozen);
    for (const platform::Event* e : {static_cast<const platform::Event*>(&stop),
                                     static_cast<const platform::Event*>(nullptr)}) {
        auto start = steady_clock::now();
        EXPECT_EQ(WaitForDelay(250, e), 1);
        EXPECT_GE(Elapsed(start), 250ms);
    }
    EXPECT_EQ(WaitForDelay(0, &stop), 1);
    EXPECT_EQ(WaitForDelay(-5, nullptr), 1);
}

TEST(WaitForDelay, EndsWithinAStepOnceTheEventIsSet) {
    platform::Event stop(true);
    auto start = steady_clock::now();
    EXPECT_EQ(WaitForDelay(10000, &stop), 0);
    EXPECT_LT(Elapsed(start), 100ms);

    stop.Reset();
    std::thread setter([&] {
        std::this_thread::sleep_for(150ms);
        stop.Set();
    });
    start = steady_clock::now();
    EXPECT_EQ(WaitForDelay(20000, &stop), 0);
    EXPECT_LT(Elapsed(start), 5000ms);
    setter.join();
}

}  // namespace
