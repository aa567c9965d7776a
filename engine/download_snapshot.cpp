// The row's snapshot of a download: its counters, state, name and last error;
// and the transfer's summary line in the row's units.
#include "engine/download_record.h"

#include <algorithm>

#include "engine/download_document.h"
#include "settings/size_text.h"
#include "text/format.h"

namespace {

constexpr std::int64_t kQuietAfter = 30;  // seconds without data before the row says so

}  // namespace

// The cast is unchecked: a CRecordView must be the base part of a CDownloadRecord, never an object
// of its own.
const CDownloadRecord& CRecordView::R() const { return static_cast<const CDownloadRecord&>(*this); }
CDownloadRecord& CRecordView::R() { return static_cast<CDownloadRecord&>(*this); }

// The clock runs while the download is active and stands at its last activity afterwards, so the
// elapsed time of an ended download stops growing.
std::time_t CRecordView::DisplayNow() const {
    const CDownloadRecord& r = R();
    return r.IsActive() ? r.Now() : r.lastActivity_.load();
}

std::int64_t CRecordView::Elapsed() const {
    const CDownloadRecord& r = R();
    const std::time_t start = r.transferStartTime_.load();
    const std::time_t now = DisplayNow();
    // A time before the start counts as the start: start 1000 and now 990 give 0, not -10.
    return (now > start ? now : start) - start;
}

// Record lock held by the caller. The parse is kept, so repeated looks at a row do not parse the
// text again.
std::string CRecordView::UrlFileNameLocked() const {
    const CDownloadRecord& r = R();
    return r.KeptParsedLocked().GetFileName();
}

std::string CRecordView::ShownFileName() const {
    const CDownloadRecord& r = R();
    std::lock_guard<std::recursive_mutex> lock(r.mutex_);
    // The name the server gave is the one the file has.
    const std::string& server = r.localFile_.Names().ServerNameLocked();
    return r.localFile_.ShownNameLocked(server.empty() ? UrlFileNameLocked() : server);
}

// The counters are loaded one by one without the record lock, so they may stem from slightly
// different moments. GetGeneral is called before the lock is taken, since it may ask the document.
DownloadSnapshot CRecordView::Snapshot() const {
    const CDownloadRecord& r = R();
    DownloadSnapshot s;
    s.state = r.state_.load();
    s.resumeMode = r.resumeMode_.load();
    s.attempt = r.attempt_.load();
    s.tryCount = r.GetGeneral().TryCount;
    s.totalSize = r.totalSize_.load();
    s.localSize = r.localSize_.load();
    s.transferStartSize = r.transferStartSize_.load();
    s.elapsed = Elapsed();
    s.active = r.IsActive();
    if (s.active && r.workers_.connection.load()) {
        const std::int64_t quiet = r.Now() - r.lastReceive_.load();
        // 30 seconds of silence leave quiet at -1; 31 set it to 31.
        if (quiet > kQuietAfter) s.quiet = quiet;
    }
    s.integrity = r.checksum_.Integrity();
    {
        // One lock covers all the texts, so name, address and error belong together, and the
        // reference to the server's name stays valid while it is used.
        std::lock_guard<std::recursive_mutex> lock(r.mutex_);
        const std::string& server = r.localFile_.Names().ServerNameLocked();
        s.fileName = r.localFile_.ShownNameLocked(server.empty() ? UrlFileNameLocked() : server);
        s.url = r.url_.Url;
        s.info = r.url_.Info;
        s.lastError = r.log_.LastErrorLocked();
    }
    return s;
}

void CRecordView::LogSummary(CLog& log) const {
    const CDownloadRecord& r = R();
    const std::time_t start = r.transferStartTime_.load();
    const std::time_t end = std::max(r.lastActivity_.load(), start);
    const std::int64_t duration = end - start;
    const std::int64_t bytes = r.localSize_.load() - r.transferStartSize_.load();
    const std::int64_t day = duration % 86400;
    // The remainder keeps the hours within 00 to 23; 3725 seconds give 01:02:05.
    const std::string hms = FormatText("%02lld:%02lld:%02lld", static_cast<long long>(day / 3600),
                                       static_cast<long long>(day / 60 % 60),
                                       static_cast<long long>(day % 60));
    // The added second avoids a division by zero for a transfer that ends in the second it began:
    // 5000 bytes in 4 seconds give 1000.
    const std::int64_t speed = bytes / (duration + 1);
    // In the window's units, so the log reads as the row does.
    const int sizes = ProgramWideColumns().NumberFormat;
    // The two texts take different arguments, formatted strings or plain numbers, so a text's
    // number and its arguments must change together.
    if (IsReadableSizeFormat(sizes))
        log.AddFormatId(1882, kindInfo, hms.c_str(), FormatSize(bytes, sizes).c_str(), FormatSpeed(speed, sizes).c_str());
    else
        log.AddFormatId(1027, kindInfo, hms.c_str(), static_cast<long long>(bytes), static_cast<long long>(speed));
}
