#include "platform/service_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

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

// References taken on many threads while services come and go: once Set
// returns, no reference sees the service it replaced (its owner may destroy
// it then), also with no lock between the readers and the setter.
TEST(ServiceSlot, NoReferenceSeesAServiceAfterItsSetReturned) {
    struct Service {
        std::atomic<bool> gone{false};
    };
    constexpr int kServices = 2000;
    std::vector<Service> services(kServices);
    platform::ServiceSlot<Service> slot;
    slot.Set(&services[0]);
    std::atomic<bool> done{false};
    std::atomic<int> seenGone{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                platform::ServiceSlot<Service>::Ref ref(slot);
                if (Service* s = ref.Get(); s && s->gone.load()) seenGone.fetch_add(1);
            }
        });
    }
    for (int i = 1; i < kServices; ++i) {
        slot.Set(&services[i]);
        services[i - 1].gone = true;  // what its owner's destruction would be
    }
    done = true;
    for (std::thread& r : readers) r.join();
    EXPECT_EQ(seenGone.load(), 0);
}

}  // namespace
