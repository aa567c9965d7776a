#include "engine/worker_thread.h"

#include <exception>

#include "engine/worker_reaper.h"

namespace {

std::atomic<int> g_alive{0};

}  // namespace

CWorkerThread::~CWorkerThread() {
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

int CWorkerThread::Alive() { return g_alive.load(); }

bool CWorkerThread::Start(std::function<void()> body) {
    g_alive.fetch_add(1);
    try {
        // body holds its worker, and so this object, until it returns.
        thread_ = std::thread([this, body = std::move(body)] {
            body();
            ended_ = true;
            g_alive.fetch_sub(1);
            worker_reaper::ThreadEnded();
        });
    } catch (const std::exception&) {
        g_alive.fetch_sub(1);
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
