#pragma once
// Program-wide traffic metering: the receive allowance that every session
// drains and the scheduler tick refills, and the received/sent totals.

#include <cstdint>
#include <ctime>

namespace platform {
class Event;
}

// What GetTrafficAllowance reports while the allowance is unlimited (-1).
inline constexpr std::int64_t kUnlimitedTraffic = 0x77777777;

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
