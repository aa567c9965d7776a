#pragma once
// The thread of one worker run: started once, joined once it ended by
// itself, or left to run out on its own when its worker was killed (the
// reaper joins it later; engine/worker_reaper.h). It counts itself among
// its engine's live threads until its last step. A run takes a thread that
// ended an earlier run and waits for the next (a few seconds at most), so a
// queue of short downloads does not start and end a thread for each.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CWorkerThread {
public:
    CWorkerThread() = default;
    // Waits for a run that is still returning, unless the caller is its
    // thread (the last owner of a worker left to run out).
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs body on a thread (one that waits for work, else a new one),
    // counted in alive until its last step; false when none could be made.
    // The body's captures are let go before the run ends.
    bool Start(std::function<void()> body, std::shared_ptr<std::atomic<int>> alive);
    // Waits for a run that ended by itself (never for the caller's own).
    void Join();
    void Detach();
    // True once the run has done its last step; a join then returns at once.
    bool Ended() const;

private:
    struct Run {
        std::mutex mutex;
        std::condition_variable done;
        bool ended = false;
        std::thread::id thread;
    };
    std::shared_ptr<Run> run_;
};
