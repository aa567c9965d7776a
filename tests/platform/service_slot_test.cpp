#include "platform/service_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

TEST(ServiceSlot, SetWaitsForTheReferencesOfTheOldServiceOnly) {
    platform::ServiceSlot<int> slot;
    int first = 1, second = 2;
    slot.Set(&first);
    auto held = std::make_unique<platform::ServiceSlot<int>::Ref>(slot);
    {
        platform::ServiceSlot<int>::Ref nested(slot);  // a second reference never waits
        EXPECT_EQ(nested.Get(), &first);
    }
    std::atomic<bool> set{false};
    auto setter = std::async(std::launch::async, [&] {
        slot.Set(&second);
        set = true;
    });
    // Wait (bounded) until the new service is in force; the setter still waits.
    testsupport::WaitUntil([&] { return platform::ServiceSlot<int>::Ref(slot).Get() == &second; });
    {
        platform::ServiceSlot<int>::Ref now(slot);
        EXPECT_EQ(now.Get(), &second);  // a reference taken meanwhile does not hold the setter up
    }
    EXPECT_FALSE(set.load());
    EXPECT_EQ(held->Get(), &first);
    held.reset();
    EXPECT_EQ(setter.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(set.load());
}

}  // namespace
