#include "platform/event.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <thread>

#include "tests/support/thread_state.h"
#include "tests/support/wait_until.h"

using namespace std::chrono_literals;

namespace {

bool FdReadable(const platform::Event& e) {
    pollfd p{e.Fd(), POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(Event, StateAndDescriptorFollowSetAndReset) {
    platform::Event e;
    ASSERT_GE(e.Fd(), 0);
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(FdReadable(e));
    EXPECT_FALSE(e.Wait(20ms));

    // Setting twice must leave one token, so that one Reset clears it.
    e.Set();
    e.Set();
    EXPECT_TRUE(e.IsSet());
    EXPECT_TRUE(FdReadable(e));
    EXPECT_TRUE(e.Wait(0ms));
    EXPECT_TRUE(FdReadable(e)) << "a wait must not consume the event";

    e.Reset();
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(FdReadable(e));
    e.Reset();
    EXPECT_FALSE(FdReadable(e));

    platform::Event initially(true);
    EXPECT_TRUE(initially.IsSet());
    EXPECT_TRUE(FdReadable(initially));
}

TEST(Event, SetFromAnotherThreadWakesWaitAndPoll) {
    platform::Event e;
    // Each setter sets the event once this thread sleeps in the wait.
    const pid_t self = testsupport::ThisThreadId();
    const auto setOnceWaiting = [&] {
        testsupport::WaitUntil([&] { return testsupport::ThreadSleeps(self); });
        e.Set();
    };
    std::thread setter(setOnceWaiting);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(e.Wait(5000ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    setter.join();

    e.Reset();
    std::thread setter2(setOnceWaiting);
    pollfd p{e.Fd(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 5000), 1);
    setter2.join();
}

}  // namespace
