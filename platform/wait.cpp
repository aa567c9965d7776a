#include "platform/wait.h"

#include <chrono>
#include <thread>

#include "platform/event.h"

int WaitForDelay(std::int64_t milliseconds, const platform::Event* stopEvent) {
    using namespace std::chrono;
    // Real time, not the program's clock: a test clock standing still must not
    // turn a retry pause into a hang.
    constexpr std::int64_t kLongest = 10LL * 365 * 24 * 3600 * 1000;  // keeps the deadline in range
    std::int64_t ms = milliseconds < 0 ? 0 : (milliseconds > kLongest ? kLongest : milliseconds);
    auto deadline = steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
        if (stopEvent) {
            // The event wakes the wait at once when it is set.
            if (stopEvent->Wait(left.count() > 0 ? left : std::chrono::milliseconds(0))) return 0;
        } else if (left.count() > 0) {
            std::this_thread::sleep_for(left);
        }
        if (steady_clock::now() >= deadline) return 1;
    }
}
