// The row's snapshot of a download: its counters, state, name and last error.
#include "engine/download_record.h"

namespace {

constexpr std::int64_t kQuietAfter = 30;  // seconds without data before the row says so

}  // namespace

std::time_t CDownloadRecord::DisplayNow() const { return IsActive() ? Now() : lastActivity_.load(); }

std::int64_t CDownloadRecord::Elapsed() const {
    const std::time_t start = transferStartTime_.load();
    const std::time_t now = DisplayNow();
    return (now > start ? now : start) - start;
}

std::string CDownloadRecord::UrlFileNameLocked() const { return KeptParsedLocked().GetFileName(); }

std::string CDownloadRecord::ShownFileName() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The name the server gave is the one the file has.
    const std::string& server = localFile_.Names().ServerNameLocked();
    return localFile_.ShownNameLocked(server.empty() ? UrlFileNameLocked() : server);
}

DownloadSnapshot CDownloadRecord::Snapshot() const {
    DownloadSnapshot s;
    s.state = state_.load();
    s.resumeMode = resumeMode_.load();
    s.attempt = attempt_.load();
    s.tryCount = GetGeneral().TryCount;
    s.totalSize = totalSize_.load();
    s.localSize = localSize_.load();
    s.transferStartSize = transferStartSize_.load();
    s.elapsed = Elapsed();
    s.active = IsActive();
    if (s.active && connection_.load()) {
        const std::int64_t quiet = Now() - lastReceive_.load();
        if (quiet > kQuietAfter) s.quiet = quiet;
    }
    s.integrity = checksum_.Integrity();
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        const std::string& server = localFile_.Names().ServerNameLocked();
        s.fileName = localFile_.ShownNameLocked(server.empty() ? UrlFileNameLocked() : server);
        s.url = url_.Url;
        s.info = url_.Info;
        s.lastError = log_.LastErrorLocked();
    }
    return s;
}
