#pragma once
// The log a worker's sessions and procedures write to: the download's own log
// for as long as the worker is not killed. The kill marks the run killed under
// the download log's lock, so a line is either in before the kill or dropped.

#include <atomic>
#include <mutex>
#include <string>

#include "log/log.h"

class CWorkerLog : public CLog {
public:
    CWorkerLog(CDownloadLog& target, const std::atomic<bool>& killed) : target_(target), killed_(killed) {}

    void AddText(const std::string& text, int kind = kindError) override {
        std::lock_guard<CLog> lock(target_);
        if (killed_.load()) return;
        target_.AddText(text, kind);
    }

    std::string ErrorReason() override { return target_.ErrorReason(); }
    void SetErrorReason(const std::string& reason) override {
        std::lock_guard<CLog> lock(target_);
        if (killed_.load()) return;
        target_.SetErrorReason(reason);
    }

private:
    CDownloadLog& target_;
    const std::atomic<bool>& killed_;
};
