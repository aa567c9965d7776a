/*
 * Keeps a byte allowance that threads can wait on, and running totals of received and sent bytes
 * with the time of the last of each. Waiting only checks the allowance and takes nothing from it,
 * and counting bytes leaves it alone too, so a caller has to subtract what it used through
 * AddAllowance with a negative delta. The free functions at the end pass everything to one limiter
 * shared by the whole program.
 */
#include "net/traffic.h"

#include <chrono>

#include "platform/clock.h"
#include "platform/event.h"

namespace {

std::int64_t Visible(std::int64_t bytes) { return bytes == -1 ? kUnlimitedTraffic : bytes; }

}  // namespace

// Members are initialised in declaration order, so lastReceive_ has to be declared before
// lastSend_, which copies it.
CTrafficLimiter::CTrafficLimiter() : lastReceive_(platform::GetClock().Now()), lastSend_(lastReceive_.load()) {}

void CTrafficLimiter::SetAllowance(std::int64_t bytes) {
    {
        // Stored under the mutex so that the change cannot fall between a waiter's test and its
        // sleep, where the notification would be missed.
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_ = bytes;
    }
    changed_.notify_all();
}

std::int64_t CTrafficLimiter::Allowance() const { return Visible(bytes_.load()); }

void CTrafficLimiter::AddAllowance(std::int64_t delta) {
    if (bytes_.load() == -1) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Read again under the lock, since SetAllowance may have switched to unlimited after the
        // first test.
        const std::int64_t bytes = bytes_.load();
        if (bytes == -1) return;
        // A negative result of consumption must not read as "unlimited".
        bytes_ = bytes + delta == -1 ? -2 : bytes + delta;
    }
    // Only a rise can satisfy a waiter. With 5 left, a delta of -6 gives -1, which is stored as -2
    // and wakes nobody.
    if (delta > 0) changed_.notify_all();
}

bool CTrafficLimiter::WaitForAllowance(std::int64_t size, const platform::Event* stop, std::int64_t* seen) {
    // The stop event has no link to the condition variable, so wait in short
    // slices and look at it between them.
    constexpr auto kSlice = std::chrono::milliseconds(20);
    // Enough allowance returns true at once, without the lock and even when stop is already set.
    if (const std::int64_t now = Visible(bytes_.load()); now >= size) {
        if (seen) *seen = now;
        return true;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    while (Visible(bytes_.load()) < size) {
        if (stop && stop->IsSet()) return false;
        // Releases the mutex while asleep, so the allowance can change meanwhile.
        changed_.wait_for(lock, kSlice);
    }
    if (seen) *seen = Visible(bytes_.load());
    return true;
}

namespace {

// Adds n bytes to one direction's total and dates it now.
std::time_t CountBytes(std::atomic<std::int64_t>& total, std::atomic<std::time_t>& last, std::int64_t n) {
    const std::time_t now = platform::GetClock().Now();
    total.fetch_add(n);
    last.store(now);
    return now;
}

}  // namespace

std::time_t CTrafficLimiter::CountReceived(std::int64_t n) { return CountBytes(received_, lastReceive_, n); }

std::time_t CTrafficLimiter::CountSent(std::int64_t n) { return CountBytes(sent_, lastSend_, n); }

void CTrafficLimiter::ResetTotals() {
    received_.store(0);
    sent_.store(0);
    const std::time_t now = platform::GetClock().Now();
    lastReceive_.store(now);
    lastSend_.store(now);
}

CTrafficLimiter& ProgramTraffic() {
    // Built on first use, which the language makes safe between threads.
    static CTrafficLimiter limiter;
    return limiter;
}

void SetTrafficAllowance(std::int64_t bytes) { ProgramTraffic().SetAllowance(bytes); }
std::int64_t GetTrafficAllowance() { return ProgramTraffic().Allowance(); }
void AddTrafficAllowance(std::int64_t delta) { ProgramTraffic().AddAllowance(delta); }
bool WaitForTrafficAllowance(std::int64_t size, const platform::Event* stop, std::int64_t* seen) {
    return ProgramTraffic().WaitForAllowance(size, stop, seen);
}
std::int64_t GetTotalBytesReceived() { return ProgramTraffic().TotalReceived(); }
std::int64_t GetTotalBytesSent() { return ProgramTraffic().TotalSent(); }
std::time_t GetLastReceiveTime() { return ProgramTraffic().LastReceiveTime(); }
std::time_t GetLastSendTime() { return ProgramTraffic().LastSendTime(); }
std::time_t CountReceivedBytes(std::int64_t n) { return ProgramTraffic().CountReceived(n); }
std::time_t CountSentBytes(std::int64_t n) { return ProgramTraffic().CountSent(n); }
void ResetTrafficTotals() { ProgramTraffic().ResetTotals(); }
