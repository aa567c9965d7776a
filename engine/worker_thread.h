#pragma once
// The thread of one worker run: started once, joined once it ended by
// itself, or left to run out on its own when its worker was killed (the
// reaper joins it later; engine/worker_reaper.h). The process's count of
// threads not yet at their last step is kept here.

#include <atomic>
#include <functional>
#include <thread>

class CWorkerThread {
public:
    CWorkerThread() = default;
    // Waits for a thread that is still returning, unless the caller is that
    // thread (the last owner of a worker left to run out).
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs body on a new thread; false when none could be made.
    bool Start(std::function<void()> body);
    // Waits for a thread that ended by itself (never for the caller's own).
    void Join();
    void Detach();
    // True once the thread has done its last step; a join then returns at once.
    bool Ended() const { return ended_.load(); }
    // Worker threads started and not yet at their last step, killed ones too.
    static int Alive();

private:
    std::thread thread_;
    std::atomic<bool> ended_{false};
};
