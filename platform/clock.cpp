#include "platform/clock.h"

#include <chrono>

namespace platform {
namespace {

class SystemClock : public Clock {
public:
    std::time_t Now() const override { return std::time(nullptr); }
    std::int64_t MonotonicMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

SystemClock& TheSystemClock() {
    static SystemClock clock;
    return clock;
}

std::atomic<Clock*> g_installed{nullptr};

}  // namespace

Clock& GetClock() {
    Clock* c = g_installed.load(std::memory_order_acquire);
    return c ? *c : TheSystemClock();
}

void SetClock(Clock* clock) { g_installed.store(clock, std::memory_order_release); }

void ManualClock::AdvanceMs(std::int64_t ms) {
    mono_ += ms;
    // Calendar time moves by whole seconds; the part below a second is carried
    // so that ten steps of 100 ms move it by exactly one second.
    std::int64_t rem = msRemainder_.load();
    std::int64_t seconds = 0;
    std::int64_t next = 0;
    do {
        std::int64_t total = rem + ms;
        seconds = total / 1000;
        next = total % 1000;
        if (next < 0) {  // floor division for steps backwards
            next += 1000;
            seconds -= 1;
        }
    } while (!msRemainder_.compare_exchange_weak(rem, next));
    now_ += static_cast<std::time_t>(seconds);
}

}  // namespace platform
