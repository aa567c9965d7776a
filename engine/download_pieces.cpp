// The local file's side of a download fetched in pieces: the final name is
// kept free (and claimed) while the data lives in a part file beside it.
#include "engine/download_file.h"
#include "engine/download_record.h"
#include "engine/worker.h"
#include "platform/files.h"

std::string CDownloadFile::BeginPieces(CWorker* by) {
    if ((by && by->Killed()) || unverified_.load() || !IsOpen()) return {};
    const std::string path = File().Path();
    bool cutFailed = false;
    const std::int64_t length =
        File().Close([](std::int64_t, const CLocalFile::TailReader&) -> std::int64_t { return 0; }, nullptr, cutFailed);
    if (length != 0) return {};
    platform::RemoveFile(path);
    RecordWrite write(r_, by);
    if (!write.Allowed()) return {};
    r_.localSize_ = 0;
    return path;
}

int CDownloadFile::EndPieces(std::int64_t total, CWorker* by) {
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(r_.mutex_);
        path = openPath_;
    }
    std::int64_t length = 0;
    if (path.empty() || !File().Open(path, length)) return ReportError(by, "CreateFile");
    {
        RecordWrite write(r_, by);
        if (!write.Allowed()) return 0;
        r_.localSize_ = length;
        r_.lastActivity_ = r_.Now();
    }
    TakeOpenFileAsOwn(by);
    return length == total ? 1 : 0;
}
