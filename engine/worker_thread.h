#pragma once
// The thread of one worker run: started once, joined once it ended by
// itself, or left to run out on its own when its worker was killed (the
// reaper joins it later; engine/worker_reaper.h). It counts itself among
// its engine's live threads until its last step.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class CWorkerThread {
public:
    CWorkerThread() = default;
    // Waits for a thread that is still returning, unless the caller is that
    // thread (the last owner of a worker left to run out).
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs body on a new thread, counted in alive until its last step; false
    // when none could be made.
    bool Start(std::function<void()> body, std::shared_ptr<std::atomic<int>> alive);
    // Waits for a thread that ended by itself (never for the caller's own).
    void Join();
    void Detach();
    // True once the thread has done its last step; a join then returns at once.
    bool Ended() const { return ended_.load(); }

private:
    std::thread thread_;
    std::atomic<bool> ended_{false};
};
