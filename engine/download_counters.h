#pragma once
// The counters of one download's transfer, as its row and the queue file show
// them: sizes, times, attempt and resume mode. Atomics, so the row reads them
// without a lock; the record writes them under the record lock. A part of
// CDownloadRecord.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>

#include "engine/download_snapshot.h"
#include "engine/download_state.h"

class DownloadCounters {
public:
    std::int64_t GetLocalSize() const { return localSize_.load(); }
    std::int64_t GetTotalSize() const { return totalSize_.load(); }
    std::int64_t GetTransferStartSize() const { return transferStartSize_.load(); }
    int GetAttempt() const { return attempt_.load(); }
    int GetResumeMode() const { return resumeMode_.load(); }

    // What the row shows of a download that does not run, kept over a
    // restart (the queue file stores it; engine/download_restart.cpp).
    struct ShownCounters {
        std::int64_t totalSize = 0;
        std::int64_t transferStartSize = -1;
        std::int64_t elapsed = 0;
        int attempt = 0;
        int resumeMode = kResumeUnknown;
        std::string serverName;
        std::string lastError;  // the row's reason of its failure
        int integrity = kIntegrityNone;
        bool operator==(const ShownCounters&) const = default;
    };

protected:
    std::atomic<int> attempt_{0};
    std::atomic<int> resumeMode_{kResumeUnknown};
    std::atomic<std::int64_t> localSize_{0};
    std::atomic<std::int64_t> totalSize_{0};
    // -1 until a transfer of the run began.
    std::atomic<std::int64_t> transferStartSize_{-1};
    std::atomic<std::time_t> lastActivity_{0};
    std::atomic<std::time_t> transferStartTime_{0};
    // The last receive of the current connection (its silence).
    std::atomic<std::time_t> lastReceive_{0};
};
