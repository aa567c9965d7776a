#pragma once
// Traffic metering: the receive allowance that every session drains and the
// scheduler tick refills, and the received/sent totals. A CTrafficLimiter is
// given to the sessions it meters (SessionSettings); the program has one,
// which the free functions below reach.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>

namespace platform {
class Event;
}

// What GetTrafficAllowance reports while the allowance is unlimited (-1).
inline constexpr std::int64_t kUnlimitedTraffic = 0x77777777;

class CTrafficLimiter {
public:
    CTrafficLimiter();
    CTrafficLimiter(const CTrafficLimiter&) = delete;
    CTrafficLimiter& operator=(const CTrafficLimiter&) = delete;

    void SetAllowance(std::int64_t bytes);  // -1: unlimited
    std::int64_t Allowance() const;
    // Adds delta (negative for bytes consumed); no effect while unlimited.
    void AddAllowance(std::int64_t delta);
    // As WaitForTrafficAllowance below.
    bool WaitForAllowance(std::int64_t size, const platform::Event* stop, std::int64_t* seen = nullptr);

    std::int64_t TotalReceived() const { return received_.load(); }
    std::int64_t TotalSent() const { return sent_.load(); }
    std::time_t LastReceiveTime() const { return lastReceive_.load(); }
    std::time_t LastSendTime() const { return lastSend_.load(); }
    // Each returns the time it recorded.
    std::time_t CountReceived(std::int64_t n);
    std::time_t CountSent(std::int64_t n);
    void ResetTotals();

private:
    // Changes of the allowance take mutex_, so a wait on changed_ sees them;
    // a look that needs no wait (the usual case, and always while the
    // allowance is unlimited) reads it without the lock: a block costs none.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<std::int64_t> bytes_{-1};
    std::atomic<std::int64_t> received_{0};
    std::atomic<std::int64_t> sent_{0};
    std::atomic<std::time_t> lastReceive_;
    std::atomic<std::time_t> lastSend_;
};

// The program's limiter: the one the scheduler tick refills and the
// sessions use unless given another.
CTrafficLimiter& ProgramTraffic();

// The program's limiter, by function.
void SetTrafficAllowance(std::int64_t bytes);  // -1: unlimited
std::int64_t GetTrafficAllowance();
// Adds delta (negative for bytes consumed); no effect while unlimited.
void AddTrafficAllowance(std::int64_t delta);

// Blocks until the allowance is at least size. Returns false as soon as stop
// is set (checked at least every 50 ms); a null stop waits for the refill only.
// On success a non-null seen gets the allowance the wait ended on (as
// GetTrafficAllowance reports it), saving a second look-up.
bool WaitForTrafficAllowance(std::int64_t size, const platform::Event* stop,
                             std::int64_t* seen = nullptr);

// Totals of all sessions since start (or the last ResetTrafficTotals).
std::int64_t GetTotalBytesReceived();
std::int64_t GetTotalBytesSent();
std::time_t GetLastReceiveTime();
std::time_t GetLastSendTime();

// Called by sessions for every counted receive and every send; each returns
// the time it recorded, for the session's own last-receive/last-send time.
std::time_t CountReceivedBytes(std::int64_t n);
std::time_t CountSentBytes(std::int64_t n);

// Zeroes the totals and sets both times to now (program start, tests).
void ResetTrafficTotals();
