#pragma once
// What a download's row shows, read from the record in one go: plain values,
// no texts formatted. The row model (queue/row_texts.h) writes them out.

#include <cstdint>
#include <string>

// The check of the file's sum: none made (or none wanted), the file has its
// sum, the file has another one.
enum Integrity { kIntegrityNone, kIntegrityVerified, kIntegrityMismatch };

struct DownloadSnapshot {
    int state = 0;
    int resumeMode = 0;
    int attempt = 0;
    int tryCount = 0;                     // the effective TryCount; 0 without limit
    std::int64_t totalSize = 0;           // <= 0 unknown
    std::int64_t localSize = 0;
    std::int64_t transferStartSize = -1;  // -1: no data of this transfer yet
    std::int64_t elapsed = 0;             // seconds of the transfer
    std::int64_t quiet = -1;              // seconds without data on a running connection; -1 none
    bool active = false;
    std::string fileName;  // the local file's name as the naming rules give it
    std::string url;
    std::string info;
    std::string lastError;  // the reason of the last failure, as the log has it; "" none
    int integrity = kIntegrityNone;
};
