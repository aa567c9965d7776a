// A row's counters over a restart: taken when the queue is saved, given back
// when it is read, so a finished row shows its size and percentage again and
// every row its attempts and its last known elapsed time; and the server's
// validator of the version the local file holds, which the queue keeps too.
#include "engine/download_record.h"
#include "engine/download_state.h"

DownloadCounters::ShownCounters CRecordView::GetShownCounters() const {
    const CDownloadRecord& r = R();
    DownloadCounters::ShownCounters c;
    c.totalSize = r.totalSize_.load();
    c.transferStartSize = r.transferStartSize_.load();
    c.elapsed = Elapsed();
    c.attempt = r.attempt_.load();
    c.resumeMode = r.resumeMode_.load();
    c.integrity = r.checksum_.Integrity();
    std::lock_guard<std::recursive_mutex> lock(r.mutex_);
    c.serverName = r.localFile_.Names().ServerNameLocked();
    c.lastError = r.log_.LastErrorLocked();
    return c;
}

void CRecordView::RestoreShownCounters(const DownloadCounters::ShownCounters& c) {
    CDownloadRecord& r = R();
    r.localFile_.Names().RestoreServerName(c.serverName);
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex_);
        r.log_.RestoreLastErrorLocked(c.lastError);
    }
    r.checksum_.RestoreIntegrity(c.integrity);
    // The local file counts (when it is the download's own), not what was stored of it.
    r.localFile_.Measure();
    const std::int64_t local = r.localSize_.load();
    const std::time_t now = r.Now();
    {
        RecordWrite write(r);
        r.totalSize_ = c.totalSize;
        r.transferStartSize_ = c.transferStartSize <= local ? c.transferStartSize : -1;
        r.attempt_ = c.attempt < 0 ? 0 : c.attempt;
        if (c.resumeMode >= kResumeUnknown && c.resumeMode <= kResumeNo) r.resumeMode_ = c.resumeMode;
        // Elapsed() of a download that does not run: last activity less the start.
        const std::int64_t elapsed = c.elapsed < 0 ? 0 : c.elapsed;
        r.lastActivity_ = now;
        r.transferStartTime_ = now - static_cast<std::time_t>(elapsed);
    }
    r.UpdateView();
}

std::string CRecordView::GetValidator() const {
    std::lock_guard<std::recursive_mutex> lock(R().mutex_);
    return validator_;
}

void CRecordView::SetValidator(const std::string& validator) {
    RecordWrite write(R());
    validator_ = validator;
}
