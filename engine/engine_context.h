#pragma once
// What the downloads of one engine share: the traffic limiter their sessions
// drain, the count of running workers and the rounds of row update notices.
// A record hands its context to its worker at launch, and the worker to its
// sessions, so nothing of a run is found in globals; the program has one
// context (ProgramEngine), and a test or a second engine may make its own.
// The document, the user interface and the sound player are reached through
// their slots (engine/download_document.h, engine/user_interface.h), which
// keep a worker that was cut loose from calling into one that has gone.

#include <atomic>
#include <cstdint>

#include "net/traffic.h"

class CEngineContext {
public:
    // traffic: the limiter of this engine's sessions (not owned).
    explicit CEngineContext(CTrafficLimiter& traffic) : traffic_(traffic) {}
    CEngineContext(const CEngineContext&) = delete;
    CEngineContext& operator=(const CEngineContext&) = delete;

    CTrafficLimiter& Traffic() const { return traffic_; }
    // Workers started and not yet ended or killed: kept as a number, so that
    // asking costs nothing however long the queue.
    int Running() const { return running_.load(); }
    void CountRunning(int delta);
    // How many workers have started: a download that started and ended
    // between two looks at Running still moves it on.
    std::uint64_t Started() const { return started_.load(); }
    // Rounds of row update notices. A download whose notice its row refused
    // posts no more until the next round, so a transfer's blocks cost no
    // look-up of a row that takes no notice; a round begins when a row may
    // take notices again (a budget given) or a change of its would be seen
    // (a row painted).
    std::uint64_t NoticeRound() const { return noticeRound_.load(std::memory_order_relaxed); }
    void BeginNoticeRound() { noticeRound_.fetch_add(1); }

private:
    CTrafficLimiter& traffic_;
    std::atomic<int> running_{0};
    std::atomic<std::uint64_t> started_{0};
    std::atomic<std::uint64_t> noticeRound_{1};  // 0 is no round: a record holds none back at first
};

// The program's engine, on the program's traffic limiter.
CEngineContext& ProgramEngine();
