#pragma once
// The log of one download, made on first use: until then only when the
// download began and its first changes of state are kept, so a download that
// never ran nor was shown costs a few bytes. Beside it, the reason of the
// last failure that a queue file gave back, which the row shows until the
// log has one of its own. A part of CDownloadRecord: the record lock guards
// it (the log has its own lock besides).

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

#include "log/log.h"
#include "platform/made_on_first_use.h"

class CRecordLog {
public:
    explicit CRecordLog(std::time_t started) { early_.started = started; }

    // The log, made under recordLock with the lines kept so far.
    CDownloadLog& Make(std::recursive_mutex& recordLock);
    CDownloadLog* Get() const { return log_.Get(); }

    // ---- record lock held
    // Lines a log keeps at most (the settings' MaxLogLines).
    void SetMaxLinesLocked(int maxLines);
    // The line of a change of state, kept for the log while it is not made
    // (the first few; later ones make it).
    void AddStateLocked(int state, std::time_t at, std::recursive_mutex& recordLock);
    // The reason of the last failure: the log's, else the queue file's.
    std::string LastErrorLocked() const;
    void RestoreLastErrorLocked(const std::string& reason);
    // A run begins: its own failure is the one to show.
    void ClearLastErrorLocked();

private:
    platform::MadeOnFirstUse<CDownloadLog> log_;
    // The log's first lines while it is not made.
    struct Early {
        std::time_t started = 0;
        std::array<std::time_t, 2> times{};
        std::array<std::int8_t, 2> states{};
        std::uint8_t count = 0;
        int maxLines = -1;  // set by the record's Init
    };
    Early early_;
    // Made only for a reason a queue file gave back.
    std::unique_ptr<std::string> restoredError_;
};
