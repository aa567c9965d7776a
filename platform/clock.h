#pragma once
// The program's clock. Everything that compares times (deadlines, exit rules,
// rate computations, log line times) asks Clock(), so tests can replace it.

#include <atomic>
#include <cstdint>
#include <ctime>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Calendar time in seconds (time_t).
    virtual std::time_t Now() const = 0;
    // Monotonic milliseconds since an arbitrary start.
    virtual std::int64_t MonotonicMs() const = 0;
};

// The clock in force: the system clock unless a test installed another.
Clock& GetClock();
// Installs clock (nullptr restores the system clock). The caller keeps ownership.
void SetClock(Clock* clock);

// A clock that stands still until the test moves it.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::time_t start = 1700000000, std::int64_t monoStart = 1000000)
        : now_(start), mono_(monoStart) {}
    std::time_t Now() const override { return now_.load(); }
    std::int64_t MonotonicMs() const override { return mono_.load(); }
    void AdvanceSeconds(std::int64_t s) { now_ += s; mono_ += s * 1000; }
    void AdvanceMs(std::int64_t ms);

private:
    std::atomic<std::time_t> now_;
    std::atomic<std::int64_t> mono_;
    std::atomic<std::int64_t> msRemainder_{0};
};

// Installs a clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) { SetClock(&c); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace platform
