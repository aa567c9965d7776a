// The column texts of a download's row and its one-line status, computed
// afresh from the counters; the row model (queue/) keeps what a view showed.
#include "engine/download_record.h"

#include "engine/download_document.h"
#include "text/format.h"

namespace {

constexpr std::int64_t kPauseAfter = 30;  // seconds without data before the Pause column shows

std::string Number(std::int64_t n) { return FormatNumber(n, ProgramWideColumns().NumberFormat); }

// The setting is turned round here: TimeFormat 0 passes 1 to FormatDuration, any other value
// passes 0.
std::string Time(std::int64_t seconds) {
    return FormatDuration(seconds, ProgramWideColumns().TimeFormat == 0 ? 1 : 0);
}

}  // namespace

// An inactive download uses its last activity as the present, so its elapsed time and speed stand
// still instead of drifting with the clock.
std::time_t CDownloadRecord::DisplayNow() const { return IsActive() ? Now() : lastActivity_.load(); }

std::int64_t CDownloadRecord::Elapsed() const {
    const std::time_t start = transferStartTime_.load();
    // A time before the start counts as the start, so the result is never negative.
    const std::time_t now = DisplayNow();
    return (now > start ? now : start) - start;
}

std::string CDownloadRecord::ColumnText(int column, const std::string& empty) const {
    const std::int64_t total = totalSize_.load();
    const std::int64_t local = localSize_.load();
    switch (column) {
    case kColFileName: {
        std::string name;
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            // The name the server gave is the one the file has.
            const std::string& server = localFile_.Names().ServerNameLocked();
            name = localFile_.ShownNameLocked(server.empty() ? ParsedLocked().GetFileName() : server);
        }
        return name.empty() ? empty : name;
    }
    case kColFileSize: return total <= 0 ? empty : Number(total);
    case kColLocalFileSize: return Number(local);
    case kColPercent: {
        if (total <= 0) return empty;
        // A local file larger than the server's now (the file changed there)
        // is done as far as a percentage goes; its state and log say the rest.
        if (local >= total) return FormatInt(100);
        const double percent = static_cast<double>(local < 0 ? 0 : local) / static_cast<double>(total) * 100.0;
        return FormatInt(static_cast<std::int64_t>(percent));
    }
    case kColElapsed: return Time(Elapsed());
    case kColLeft:
    case kColSpeed: {
        const std::int64_t elapsed = Elapsed();
        const std::int64_t start = transferStartSize_.load();
        if (elapsed <= 10 || local == 0 || start == -1) return empty;
        const std::int64_t speed = (local - start) / elapsed;
        if (column == kColSpeed) return Number(speed);
        return speed != 0 && total > 0 ? Time((total - local) / speed) : empty;
    }
    case kColPause:
        if (IsActive() && connection_.load()) {
            const std::int64_t quiet = Now() - lastReceive_.load();
            if (quiet > kPauseAfter) return Number(quiet);
        }
        return empty;
    case kColTry: {
        const int tries = GetGeneral().TryCount;
        const int attempt = attempt_.load();
        return tries != 0 ? FormatText("%d/%d", attempt, tries) : FormatInt(attempt);
    }
    case kColUrl: {
        const std::string url = GetUrl();
        return url.empty() ? empty : url;
    }
    case kColInfo: {
        const std::string info = GetUrlSettings().Info;
        return info.empty() ? empty : info;
    }
    default: return empty;
    }
}

// Passes a blank as the empty text, so an unknown size or speed leaves its place in the line
// instead of closing it up.
std::string CDownloadRecord::GetStatusText() const {
    const std::string empty = " ";
    return ColumnText(kColFileName, empty) + " [" + StateShortName(GetState()) + "] " +
           ColumnText(kColLocalFileSize, empty) + "/" + ColumnText(kColFileSize, empty) + " (" +
           ColumnText(kColPercent, empty) + "%) " + ColumnText(kColSpeed, empty) + " b/s ";
}
