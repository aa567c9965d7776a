#pragma once
// The scheduler tick of the queue document, once a second: the traffic
// allowance of the mode, the kill deadlines, the start of waiting downloads
// while slots are free, the exit rules, the saves of a changed queue, the
// finished downloads that leave, the completion sound and the tray icon.
// Runs on the document's thread only.

#include <cstdint>
#include <ctime>

#include "queue/tick_watch.h"

class CHalvoDoc;

class CScheduler {
public:
    explicit CScheduler(CHalvoDoc& doc);
    CScheduler(const CScheduler&) = delete;
    CScheduler& operator=(const CScheduler&) = delete;

    int TimerProcess();
    // The next tick looks over every download again (settings changed).
    void LookAgain() { tickWatch_.LookAgain(); }

    int GetTrafficMode() const { return trafficMode_; }
    // Takes effect at once: a limited mode starts with one second's worth.
    void SetTrafficMode(int mode);
    // Bytes received during the last tick (the status bar's speed).
    std::int64_t GetLastTickBytes() const { return lastTickBytes_; }

private:
    std::int64_t TrafficLimit() const;
    void ExitRule(const char* traceText);

    CHalvoDoc& doc_;
    int trafficMode_ = 2;
    std::time_t lastActiveTime_ = 0;
    int previousActiveCount_ = 0;
    TickWatch tickWatch_;
    std::int64_t totalAtPreviousTick_ = 0;
    std::int64_t lastTickBytes_ = 0;
};
