#include "engine/worker_thread.h"

#include <exception>

#include "engine/worker_reaper.h"

CWorkerThread::~CWorkerThread() {
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

bool CWorkerThread::Start(std::function<void()> body, std::shared_ptr<std::atomic<int>> alive) {
    alive->fetch_add(1);
    try {
        // body holds its worker, and so this object, until it returns.
        thread_ = std::thread([this, body = std::move(body), alive] {
            body();
            ended_ = true;
            alive->fetch_sub(1);
            worker_reaper::ThreadEnded();
        });
    } catch (const std::exception&) {
        alive->fetch_sub(1);
        return false;
    }
    return true;
}

void CWorkerThread::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void CWorkerThread::Detach() {
    if (thread_.joinable()) thread_.detach();
}
