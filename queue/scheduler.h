#pragma once
// The scheduler tick of the queue document, once a second: the traffic
// allowance of the mode, the kill deadlines, the start of waiting downloads
// while slots are free, the exit rules, the saves of a changed queue, the
// finished downloads that leave, the completion sound and the tray icon.
// Runs on the document's thread only.

#include <atomic>
#include <cstdint>
#include <ctime>

#include "queue/tick_watch.h"

class CHalvoDoc;
class IQueueView;

class CScheduler {
public:
    explicit CScheduler(CHalvoDoc& doc);
    CScheduler(const CScheduler&) = delete;
    CScheduler& operator=(const CScheduler&) = delete;

    int TimerProcess();
    // Between ticks, after a worker ended (the view is told by
    // PostSlotFreed): the downloads waiting in the queue are started in its
    // order while fewer than MaxActive run. Nothing else of the tick (the
    // allowance, the exit rules, saving) runs here.
    void StartWaiting();
    // Any thread: a worker let go of its download.
    void NoteSlotFreed() { slotFreed_.store(true); }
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
    // The focused row's status and the share done of the downloads that run.
    void UpdateTrayTooltip(IQueueView& view);

    CHalvoDoc& doc_;
    int trafficMode_ = 2;
    std::time_t lastActiveTime_ = 0;
    int previousActiveCount_ = 0;
    std::uint64_t startedAtPreviousTick_ = 0;  // the engine's Started() at the last tick
    TickWatch tickWatch_;
    // StartWaiting: set by a worker's end; the queue's index up to which no
    // download waits (since the last tick, which goes back to the start).
    std::atomic<bool> slotFreed_{false};
    int waitingFrom_ = 0;
    std::int64_t totalAtPreviousTick_ = 0;
    std::int64_t lastTickBytes_ = 0;
};
