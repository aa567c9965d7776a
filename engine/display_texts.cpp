// The list view's column texts of a download and its one-line status.
#include "engine/download_record.h"

#include "engine/download_document.h"
#include "text/format.h"

namespace {

constexpr std::int64_t kPauseAfter = 30;  // seconds without data before the Pause column shows

std::string Number(std::int64_t n) { return FormatNumber(n, ProgramWideColumns().NumberFormat); }

std::string Time(std::int64_t seconds) {
    return FormatDuration(seconds, ProgramWideColumns().TimeFormat == 0 ? 1 : 0);
}

}  // namespace

bool CDownloadRecord::ChangeCache(int column, const std::string& text, std::string& out) {
    out = text;
    if (cache_[column] == text) return false;
    cache_[column] = text;
    return true;
}

std::time_t CDownloadRecord::DisplayNow() const { return IsActive() ? Now() : lastActivity_.load(); }

std::int64_t CDownloadRecord::Elapsed() const {
    const std::time_t start = transferStartTime_.load();
    const std::time_t now = DisplayNow();
    return (now > start ? now : start) - start;
}

bool CDownloadRecord::GetFileNameText(std::string& out, const std::string& empty) {
    std::string name;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // The name the server gave is the one the file has.
        name = serverName_.empty() ? parsed_.GetFileName() : serverName_;
    }
    return ChangeCache(kColFileName, name.empty() ? empty : name, out);
}

bool CDownloadRecord::GetFileSizeText(std::string& out, const std::string& empty) {
    const std::int64_t total = totalSize_.load();
    return ChangeCache(kColFileSize, total <= 0 ? empty : Number(total), out);
}

bool CDownloadRecord::GetLocalFileSizeText(std::string& out, const std::string&) {
    return ChangeCache(kColLocalFileSize, Number(localSize_.load()), out);
}

bool CDownloadRecord::GetPercentText(std::string& out, const std::string& empty) {
    const std::int64_t total = totalSize_.load();
    if (total <= 0) return ChangeCache(kColPercent, empty, out);
    const double percent = static_cast<double>(localSize_.load()) / static_cast<double>(total) * 100.0;
    return ChangeCache(kColPercent, FormatInt(static_cast<std::int64_t>(percent)), out);
}

bool CDownloadRecord::GetElapsedText(std::string& out, const std::string&) {
    return ChangeCache(kColElapsed, Time(Elapsed()), out);
}

bool CDownloadRecord::GetLeftText(std::string& out, const std::string& empty) {
    const std::int64_t elapsed = Elapsed();
    const std::int64_t local = localSize_.load();
    const std::int64_t start = transferStartSize_.load();
    const std::int64_t total = totalSize_.load();
    if (elapsed > 10 && local != 0 && start != -1) {
        const std::int64_t speed = (local - start) / elapsed;
        if (speed != 0 && total > 0) return ChangeCache(kColLeft, Time((total - local) / speed), out);
    }
    return ChangeCache(kColLeft, empty, out);
}

bool CDownloadRecord::GetSpeedText(std::string& out, const std::string& empty) {
    const std::int64_t elapsed = Elapsed();
    const std::int64_t local = localSize_.load();
    const std::int64_t start = transferStartSize_.load();
    if (elapsed > 10 && local != 0 && start != -1)
        return ChangeCache(kColSpeed, Number((local - start) / elapsed), out);
    return ChangeCache(kColSpeed, empty, out);
}

bool CDownloadRecord::GetPauseText(std::string& out, const std::string& empty) {
    if (IsActive() && connection_.load()) {
        const std::int64_t quiet = Now() - lastReceive_.load();
        if (quiet > kPauseAfter) return ChangeCache(kColPause, Number(quiet), out);
    }
    return ChangeCache(kColPause, empty, out);
}

bool CDownloadRecord::GetTryText(std::string& out, const std::string&) {
    const int tries = GetGeneral().TryCount;
    const int attempt = attempt_.load();
    return ChangeCache(kColTry, tries != 0 ? FormatText("%d/%d", attempt, tries) : FormatInt(attempt), out);
}

bool CDownloadRecord::GetUrlText(std::string& out, const std::string& empty) {
    const std::string url = GetUrl();
    return ChangeCache(kColUrl, url.empty() ? empty : url, out);
}

bool CDownloadRecord::GetInfoText(std::string& out, const std::string& empty) {
    const std::string info = GetUrlSettings().Info;
    return ChangeCache(kColInfo, info.empty() ? empty : info, out);
}

std::string CDownloadRecord::GetStatusText() const {
    return cache_[kColFileName] + " [" + StateShortName(GetState()) + "] " + cache_[kColLocalFileSize] +
           "/" + cache_[kColFileSize] + " (" + cache_[kColPercent] + "%) " + cache_[kColSpeed] + " b/s ";
}
