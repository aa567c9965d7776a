#pragma once
// halvo-get's view of the queue: no selection and no tray; the exit command
// and every row update wake the main loop.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "queue/queue_view.h"

class ConsoleView : public IQueueView {
public:
    bool IsSelectionChanged() override { return false; }
    void ClearSelectionChanged() override {}
    bool IsRowSelected(int) override { return false; }
    bool IsRowFocused(int) override { return false; }
    void DeleteRow(int) override {}
    void SetRedraw(bool) override {}
    void InvalidateAll() override {}
    void SetTrayTooltip(const std::string&) override {}
    void SetTrayIcon(int) override {}
    void PostExitCommand() override;
    void PostSlotFreed() override { Wake(); }

    bool ExitPosted();
    // Any thread: something changed (a row, a signal).
    void Wake();
    // Waits until Wake or the time-out; true when woken.
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    bool exitPosted_ = false;
};
