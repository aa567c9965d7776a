/*
 * Holds killed workers until their threads have ended, then joins and releases them. Adopt clears
 * out finished ones before it adds another; JoinAll waits for the rest up to a limit, woken by
 * ThreadEnded. The list is guarded by g_mutex.
 */
#include "engine/worker_reaper.h"

#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/worker.h"

namespace worker_reaper {
namespace {

std::mutex g_mutex;
std::condition_variable g_ended;
std::vector<std::shared_ptr<CWorker>> g_held;

// Joins (outside the lock) and drops the workers whose threads have ended.
void JoinEnded(std::unique_lock<std::mutex>& lock) {
    std::vector<std::shared_ptr<CWorker>> ended;
    for (auto it = g_held.begin(); it != g_held.end();) {
        if ((*it)->Thread().Ended()) {
            ended.push_back(std::move(*it));
            it = g_held.erase(it);
        } else {
            ++it;
        }
    }
    // Join can block, and ending threads need g_mutex in ThreadEnded.
    lock.unlock();
    for (auto& w : ended) w->Thread().Join();
    ended.clear();  // the last owner: the worker goes here, not in its thread
    lock.lock();
}

}  // namespace

void Adopt(std::shared_ptr<CWorker> worker) {
    std::unique_lock<std::mutex> lock(g_mutex);
    JoinEnded(lock);
    g_held.push_back(std::move(worker));
}

bool JoinAll(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(g_mutex);
    const auto allEnded = [] {
        for (const auto& w : g_held)
            if (!w->Thread().Ended()) return false;
        return true;
    };
    g_ended.wait_for(lock, limit, allEnded);
    JoinEnded(lock);
    const bool all = g_held.empty();
    // Without this, the worker's destructor would join and wait past the limit.
    for (auto& w : g_held) w->Thread().Detach();
    g_held.clear();
    return all;
}

// Passing through the mutex keeps the notify from falling between JoinAll's check and its sleep,
// where it would be lost.
void ThreadEnded() {
    { std::lock_guard<std::mutex> lock(g_mutex); }
    g_ended.notify_all();
}

}  // namespace worker_reaper
