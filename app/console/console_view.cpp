/*
 * Wakes the main loop through a flag kept under a mutex, so a wake posted while nobody waits still
 * ends the next WaitFor at once.
 */
#include "app/console/console_view.h"

void ConsoleView::PostExitCommand() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        exitPosted_ = true;
        woken_ = true;
    }
    cv_.notify_all();
}

bool ConsoleView::ExitPosted() {
    std::lock_guard<std::mutex> lock(mutex_);
    return exitPosted_;
}

void ConsoleView::Wake() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

bool ConsoleView::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool woken = cv_.wait_for(lock, timeout, [&] { return woken_; });
    // Several wakes before this point count as one.
    woken_ = false;
    return woken;
}
