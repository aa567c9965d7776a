/*
 * Meters traffic for the whole process: a byte allowance that callers wait on and draw down, and
 * running totals with the times of the last receive and send. Waiting takes nothing from the
 * allowance; consumption is booked separately, as a negative delta to AddTrafficAllowance. The
 * allowance sits behind a mutex and a condition variable so that a raise can wake waiters, while
 * the totals are independent atomics updated without a lock.
 */
#include "net/traffic.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/clock.h"
#include "platform/event.h"

namespace {

struct Allowance {
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t bytes = -1;
};

Allowance& TheAllowance() {
    static Allowance a;
    return a;
}

struct Totals {
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> sent{0};
    std::atomic<std::time_t> lastReceive;
    std::atomic<std::time_t> lastSend;
    // lastSend copies lastReceive so that both start equal, which relies on lastReceive being
    // declared first.
    Totals() : lastReceive(platform::GetClock().Now()), lastSend(lastReceive.load()) {}
};

Totals& TheTotals() {
    static Totals t;
    return t;
}

// Turns -1 into a large number, so that a waiter's plain comparison with size passes while the
// allowance is unlimited.
std::int64_t Visible(std::int64_t bytes) { return bytes == -1 ? kUnlimitedTraffic : bytes; }

}  // namespace

void SetTrafficAllowance(std::int64_t bytes) {
    Allowance& a = TheAllowance();
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        a.bytes = bytes;
    }
    a.changed.notify_all();
}

std::int64_t GetTrafficAllowance() {
    Allowance& a = TheAllowance();
    std::lock_guard<std::mutex> lock(a.mutex);
    return Visible(a.bytes);
}

void AddTrafficAllowance(std::int64_t delta) {
    Allowance& a = TheAllowance();
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        if (a.bytes == -1) return;
        // Consumption may go below zero: an allowance of 1 with a delta of -2 lands on -1 and is
        // stored as -2.
        a.bytes += delta;
        // A negative result of consumption must not read as "unlimited".
        if (a.bytes == -1) a.bytes = -2;
    }
    // Lowering the allowance cannot satisfy a waiter, so it wakes none.
    if (delta > 0) a.changed.notify_all();
}

bool WaitForTrafficAllowance(std::int64_t size, const platform::Event* stop, std::int64_t* seen) {
    // The stop event has no link to the condition variable, so wait in short
    // slices and look at it between them.
    constexpr auto kSlice = std::chrono::milliseconds(20);
    Allowance& a = TheAllowance();
    std::unique_lock<std::mutex> lock(a.mutex);
    while (Visible(a.bytes) < size) {
        if (stop && stop->IsSet()) return false;
        // Gives up the mutex while asleep, so a refill can get in; the loop tests again after a
        // wake-up without cause.
        a.changed.wait_for(lock, kSlice);
    }
    if (seen) *seen = Visible(a.bytes);
    return true;
}

std::int64_t GetTotalBytesReceived() { return TheTotals().received.load(); }
std::int64_t GetTotalBytesSent() { return TheTotals().sent.load(); }
std::time_t GetLastReceiveTime() { return TheTotals().lastReceive.load(); }
std::time_t GetLastSendTime() { return TheTotals().lastSend.load(); }

namespace {

// Adds n bytes to one direction's total and dates it now.
std::time_t CountBytes(std::atomic<std::int64_t>& total, std::atomic<std::time_t>& last, std::int64_t n) {
    const std::time_t now = platform::GetClock().Now();
    total.fetch_add(n);
    last.store(now);
    // Hands back its own reading, since another thread may overwrite last right after the store.
    return now;
}

}  // namespace

std::time_t CountReceivedBytes(std::int64_t n) {
    Totals& t = TheTotals();
    return CountBytes(t.received, t.lastReceive, n);
}

std::time_t CountSentBytes(std::int64_t n) {
    Totals& t = TheTotals();
    return CountBytes(t.sent, t.lastSend, n);
}

void ResetTrafficTotals() {
    Totals& t = TheTotals();
    t.received.store(0);
    t.sent.store(0);
    const std::time_t now = platform::GetClock().Now();
    t.lastReceive.store(now);
    t.lastSend.store(now);
}
