// The download's log made on first use, and its last failure over a restart.
#include "engine/record_log.h"

#include "engine/download_state.h"
#include "resources/strings.h"
#include "text/format.h"

namespace {

// The log line of a change to state, in the language of the moment.
std::string StateLine(int state) { return FormatText(LoadText(1001).c_str(), StateLongName(state).c_str()); }

}  // namespace

// The builder replays the kept changes into the new log under their own times. Their text is
// formed here, so it takes the language of this moment, not that of the change.
CDownloadLog& CRecordLog::Make(std::recursive_mutex& recordLock) {
    return log_.Make(recordLock, [this] {
        auto* log = new CDownloadLog(early_.started);
        // -1 means no limit was set; the log then keeps its own.
        if (early_.maxLines >= 0) log->SetMaxLines(early_.maxLines);
        for (std::size_t i = 0; i < early_.count; ++i)
            log->AddTextAt(early_.times[i], StateLine(early_.states[i]), kindStatus);
        early_.count = 0;
        return log;
    });
}

void CRecordLog::SetMaxLinesLocked(int maxLines) {
    if (CDownloadLog* log = log_.Get())
        log->SetMaxLines(maxLines);
    else
        early_.maxLines = maxLines;
}

void CRecordLog::AddStateLocked(int state, std::time_t at, std::recursive_mutex& recordLock) {
    if (CDownloadLog* log = log_.Get()) {
        log->AddText(StateLine(state), kindStatus);
    } else if (early_.count < early_.states.size()) {
        // The time is kept because the line is written later; the state must fit in eight bits.
        early_.times[early_.count] = at;
        early_.states[early_.count] = static_cast<std::int8_t>(state);
        ++early_.count;
    } else {
        // A third change finds both places taken: Make writes the two kept lines first, then this
        // one follows, so the order holds.
        Make(recordLock).AddText(StateLine(state), kindStatus);
    }
}

std::string CRecordLog::LastErrorLocked() const {
    std::string reason;
    if (const CDownloadLog* log = log_.Get()) reason = log->LastError();
    if (reason.empty() && restoredError_) reason = *restoredError_;
    return reason;
}

void CRecordLog::RestoreLastErrorLocked(const std::string& reason) {
    // An empty reason makes no string of its own, but it does overwrite one restored before.
    if (!reason.empty() || restoredError_) restoredError_ = std::make_unique<std::string>(reason);
}

void CRecordLog::ClearLastErrorLocked() {
    if (CDownloadLog* log = log_.Get()) log->ClearLastError();
    // Cleared as well, or LastErrorLocked would fall back to the reason of an earlier run.
    if (restoredError_) restoredError_->clear();
}
