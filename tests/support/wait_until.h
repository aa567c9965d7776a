#pragma once
// The one bounded wait of the tests: for a condition that another thread or
// process brings about. It ends as soon as the condition holds; the time-out
// is generous, so only a fault reaches it, never a slow or loaded machine.

#include <algorithm>
#include <chrono>
#include <thread>

namespace testsupport {

inline constexpr std::chrono::milliseconds kWaitTimeout{20000};

// Looks at condition until it holds (true) or timeout has passed (false). The
// pause between looks grows from 1 ms to 50 ms: a quick condition is seen at
// once, and a slow one (a window, another process) is not asked in a spin.
template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds timeout = kWaitTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

}  // namespace testsupport
