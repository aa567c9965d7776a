#pragma once
// What a download's row shows and the queue file keeps of it: the snapshot,
// the shown name, the counters over a restart, the server's validator and the
// transfer's summary line. A base of CDownloadRecord: it reads the record's
// members, under the record's own locks.

#include <cstdint>
#include <ctime>
#include <string>

#include "engine/download_counters.h"
#include "engine/download_snapshot.h"

class CDownloadRecord;
class CLog;

class CRecordView {
public:
    // What the row shows, as the counters give it now (engine/download_snapshot.cpp).
    DownloadSnapshot Snapshot() const;
    // The name of the local file as the naming rules give it now.
    std::string ShownFileName() const;

    // ---- counters over a restart (engine/download_restart.cpp)
    DownloadCounters::ShownCounters GetShownCounters() const;
    // Takes them back after a restart, before the download runs; the local
    // size is measured again from the local file they name.
    void RestoreShownCounters(const DownloadCounters::ShownCounters& counters);
    // The server's validator of the version the local file holds (an ETag or
    // a Last-Modified, engine/validator.h; "" unknown), kept by the queue.
    std::string GetValidator() const;
    void SetValidator(const std::string& validator);
    // The transfer's line: its time, bytes and speed.
    void LogSummary(CLog& log) const;

protected:
    CRecordView() = default;
    ~CRecordView() = default;

    std::string validator_;  // record lock

private:
    const CDownloadRecord& R() const;
    CDownloadRecord& R();
    std::time_t DisplayNow() const;
    std::int64_t Elapsed() const;
    // The file name of the address (record lock), from the parse kept with
    // the settings: a paint does not parse.
    std::string UrlFileNameLocked() const;
};
