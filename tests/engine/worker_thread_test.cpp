// The threads of worker runs: a run's thread is taken again by later runs,
// a join returns only once the run let go of what its body held, and a run
// that holds the last owner of its own thread ends without waiting for itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/worker_thread.h"
#include "tests/support/wait_until.h"

namespace {

TEST(WorkerThreadTest, RunsOneAfterAnotherShareAThreadAndAJoinSeesTheBodyLetGo) {
    // The runs each thread made (a new thread starts at 0; an id may be a
    // thread's that ended, so ids alone would not tell).
    static thread_local int runsHere = 0;
    int most = 0;
    std::mutex mutex;
    auto alive = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 200; ++i) {
        auto held = std::make_shared<int>(i);
        CWorkerThread thread;
        EXPECT_FALSE(thread.Ended());
        ASSERT_TRUE(thread.Start([held, &most, &mutex] {
            std::lock_guard<std::mutex> lock(mutex);
            most = std::max(most, ++runsHere);
        }, alive));
        thread.Join();
        EXPECT_TRUE(thread.Ended());
        EXPECT_EQ(held.use_count(), 1) << "run " << i << " still holds its body's captures";
    }
    EXPECT_EQ(alive->load(), 0);
    // Each run joined before the next start, so a thread or two that take
    // turns make them all (a next start may come before the last thread went
    // back to waiting); a thread for each run would make one.
    EXPECT_GE(most, 10);
}

TEST(WorkerThreadTest, ARunThatOwnsItsThreadEndsWithoutWaitingForItself) {
    struct Owner {
        CWorkerThread thread;
    };
    auto alive = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 50; ++i) {
        auto owner = std::make_shared<Owner>();
        std::weak_ptr<Owner> seen = owner;
        // The body holds the only owner once this one is gone: letting go of
        // it destroys the thread object on its own thread.
        ASSERT_TRUE(owner->thread.Start([owner] { std::this_thread::yield(); }, alive));
        owner.reset();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return seen.expired() && alive->load() == 0; }))
            << "run " << i;
    }
}

}  // namespace
