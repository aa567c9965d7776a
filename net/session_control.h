#pragma once
// What every wait of a session obeys: its settings, the stop event, the
// time-out and the deadline, and how a failed socket call is reported.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <utility>

class CLog;
class CTrafficLimiter;
namespace platform {
class Event;
}

// The platform's error result of a socket call, and of a failed socket().
inline constexpr int kSocketError = -1;

// The last socket error of this thread: errno of the failing call, or a number
// the session sets itself (10022 after a failed host look-up).
int GetLastSocketError();
void SetLastSocketError(int error);

// What a session is given by its owner.
struct SessionSettings {
    CLog* log = nullptr;
    platform::Event* stopEvent = nullptr;
    unsigned timeout = 0;  // milliseconds
    // Monotonic milliseconds by which every wait ends as a time-out (0: none),
    // besides the time-out of each wait: a peer that sends a byte now and then
    // cannot stretch a reply head for ever.
    std::int64_t deadlineMs = 0;
    // Called before a wait that blocks, for data or for the traffic
    // allowance: the moment to write out what was gathered for the disk.
    std::function<void()> beforeBlockingWait;
    // When set, gets the last receive time as every receive and Reset set
    // it: the download's view of its current connection's silence.
    std::atomic<std::time_t>* receiveClock = nullptr;
    // The traffic allowance that every receive drains; null is the program's.
    CTrafficLimiter* traffic = nullptr;
};

// The settings of a session with a log, a stop event and a time-out.
SessionSettings SessionSettingsOf(CLog* log, platform::Event* stopEvent, unsigned timeoutSeconds);

class CSessionControl {
public:
    explicit CSessionControl(SessionSettings settings) : settings_(std::move(settings)) {}

    bool CanContinue();
    int CheckOk(int ok, const char* place);

    // ---- the settings a session runs with; the owner changes them between
    // requests, never while the session waits.
    const SessionSettings& Settings() const { return settings_; }
    // Milliseconds every wait may last.
    void SetTimeout(unsigned milliseconds) { settings_.timeout = milliseconds; }
    void SetStopEvent(platform::Event* stop) { settings_.stopEvent = stop; }
    void SetDeadline(std::int64_t monotonicMs) { settings_.deadlineMs = monotonicMs; }
    void SetBeforeBlockingWait(std::function<void()> call) { settings_.beforeBlockingWait = std::move(call); }
    void SetReceiveClock(std::atomic<std::time_t>* clock) { settings_.receiveClock = clock; }

    // 0 running, 1 a read timed out, 2 the stop event was seen.
    int StopReason() const { return stopReason_; }
    static std::int64_t MonotonicMs();

protected:
    SessionSettings settings_;
    int stopReason_ = 0;

    bool StopSet() const;
    CTrafficLimiter& Traffic() const;
    // Milliseconds a wait that began at startMs may last: the time-out,
    // cut short by the deadline.
    std::int64_t WaitLimit(std::int64_t startMs) const;
};
