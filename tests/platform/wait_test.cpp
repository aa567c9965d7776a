/*
 * Tests a wait that returns 1 when its time has run out and 0 when the event ended it early. Time
 * is measured on the steady clock, apart from the program's replaceable clock.
 */
#include "platform/wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/event.h"
#include "tests/support/thread_state.h"
#include "tests/support/wait_until.h"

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
    // The casts give both list items one type; the null pointer stands for a wait without an
    // event.
    for (const platform::Event* e : {static_cast<const platform::Event*>(&stop),
                                     static_cast<const platform::Event*>(nullptr)}) {
        auto start = steady_clock::now();
        EXPECT_EQ(WaitForDelay(250, e), 1);
        EXPECT_GE(Elapsed(start), 250ms);
    }
    // Zero and negative delays count as run out at once.
    EXPECT_EQ(WaitForDelay(0, &stop), 1);
    EXPECT_EQ(WaitForDelay(-5, nullptr), 1);
}

TEST(WaitForDelay, EndsWithinAStepOnceTheEventIsSet) {
    platform::Event stop(true);
    auto start = steady_clock::now();
    EXPECT_EQ(WaitForDelay(10000, &stop), 0);
    EXPECT_LT(Elapsed(start), 2000ms);  // not the 10 s

    stop.Reset();
    // Taken before the thread starts, so that the setter watches the waiting thread and not
    // itself.
    const pid_t self = testsupport::ThisThreadId();
    std::thread setter([&] {
        // Setting the event once the waiter sleeps tests the wake-up, not a check made on entry.
        testsupport::WaitUntil([&] { return testsupport::ThreadSleeps(self); });
        stop.Set();
    });
    start = steady_clock::now();
    EXPECT_EQ(WaitForDelay(20000, &stop), 0);
    EXPECT_LT(Elapsed(start), 5000ms);
    setter.join();
}

}  // namespace
