#include "engine/worker_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/worker_reaper.h"
#include "platform/signal_stack.h"

namespace {

// Threads that ran a worker wait a while for the next one: a queue of short
// downloads then starts no thread, and ends none, for each of them.
class WorkerThreads {
public:
    bool Run(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!idle_.empty()) {
                Idle* idle = idle_.back();
                idle_.pop_back();
                idle->task = std::move(task);
                idle->wake.notify_one();
                return true;
            }
        }
        try {
            std::thread([this, task = std::move(task)]() mutable { Loop(std::move(task)); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

private:
    static constexpr auto kIdleTime = std::chrono::seconds(5);
    static constexpr std::size_t kMostIdle = 64;

    struct Idle {
        std::function<void()> task;
        std::condition_variable wake;
    };

    void Loop(std::function<void()> task) {
        // One for the thread's life: each run would else set and take its own.
        platform::SignalStackScope signalStack;
        Idle self;
        for (;;) {
            task();
            task = nullptr;
            std::unique_lock<std::mutex> lock(mutex_);
            if (idle_.size() >= kMostIdle) return;
            idle_.push_back(&self);
            if (!self.wake.wait_for(lock, kIdleTime, [&] { return static_cast<bool>(self.task); })) {
                idle_.erase(std::find(idle_.begin(), idle_.end(), &self));
                return;
            }
            task = std::move(self.task);
            self.task = nullptr;
        }
    }

    std::mutex mutex_;
    std::vector<Idle*> idle_;  // each waits for its task
};

// Never destroyed: an idle thread may still wait on it when the process ends.
WorkerThreads& Threads() {
    static WorkerThreads* threads = new WorkerThreads;
    return *threads;
}

}  // namespace

CWorkerThread::~CWorkerThread() { Join(); }

bool CWorkerThread::Start(std::function<void()> body, std::shared_ptr<std::atomic<int>> alive) {
    auto run = std::make_shared<Run>();
    run_ = run;
    alive->fetch_add(1);
    // body holds its worker, and so this object, until it is let go here;
    // run outlives both, so the end is told after them.
    const bool started = Threads().Run([run, alive, body = std::move(body)]() mutable {
        {
            std::lock_guard<std::mutex> lock(run->mutex);
            run->thread = std::this_thread::get_id();
        }
        body();
        body = nullptr;
        alive->fetch_sub(1);
        {
            std::lock_guard<std::mutex> lock(run->mutex);
            run->ended = true;
        }
        run->done.notify_all();
        worker_reaper::ThreadEnded();
    });
    if (!started) {
        alive->fetch_sub(1);
        run_.reset();
    }
    return started;
}

void CWorkerThread::Join() {
    const std::shared_ptr<Run> run = run_;
    if (!run) return;
    std::unique_lock<std::mutex> lock(run->mutex);
    // Never waits for itself: the last owner of a worker may be its own run.
    if (run->thread == std::this_thread::get_id()) return;
    run->done.wait(lock, [&] { return run->ended; });
}

void CWorkerThread::Detach() { run_.reset(); }

bool CWorkerThread::Ended() const {
    const std::shared_ptr<Run> run = run_;
    if (!run) return false;
    std::lock_guard<std::mutex> lock(run->mutex);
    return run->ended;
}
