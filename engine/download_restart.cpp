// A row's counters over a restart: taken when the queue is saved, given back
// when it is read, so a finished row shows its size and percentage again and
// every row its attempts and its last known elapsed time.
#include "engine/download_record.h"
#include "engine/download_state.h"

CDownloadRecord::ShownCounters CDownloadRecord::GetShownCounters() const {
    ShownCounters c;
    c.totalSize = totalSize_.load();
    c.transferStartSize = transferStartSize_.load();
    c.elapsed = Elapsed();
    c.attempt = attempt_.load();
    c.resumeMode = resumeMode_.load();
    c.integrity = checksum_.Integrity();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    c.serverName = localFile_.Names().ServerNameLocked();
    c.lastError = log_.LastErrorLocked();
    return c;
}

void CDownloadRecord::RestoreShownCounters(const ShownCounters& c) {
    localFile_.Names().RestoreServerName(c.serverName);
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        log_.RestoreLastErrorLocked(c.lastError);
    }
    checksum_.RestoreIntegrity(c.integrity);
    // The local file counts (when it is the download's own), not what was stored of it.
    localFile_.Measure();
    const std::int64_t local = localSize_.load();
    const std::time_t now = Now();
    {
        RecordWrite write(*this);
        totalSize_ = c.totalSize;
        transferStartSize_ = c.transferStartSize <= local ? c.transferStartSize : -1;
        attempt_ = c.attempt < 0 ? 0 : c.attempt;
        if (c.resumeMode >= kResumeUnknown && c.resumeMode <= kResumeNo) resumeMode_ = c.resumeMode;
        // Elapsed() of a download that does not run: last activity less the start.
        const std::int64_t elapsed = c.elapsed < 0 ? 0 : c.elapsed;
        lastActivity_ = now;
        transferStartTime_ = now - static_cast<std::time_t>(elapsed);
    }
    UpdateView();
}
