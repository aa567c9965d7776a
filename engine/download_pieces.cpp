// The record's side of a download fetched in pieces: the final name is kept
// free (and claimed) while the data lives in a part file beside it.
#include "engine/download_record.h"
#include "engine/worker.h"
#include "platform/files.h"

std::string CDownloadRecord::BeginPieces(CWorker* by) {
    if ((by && by->Killed()) || unverified_.load() || !IsFileOpen()) return {};
    const std::string path = File().Path();
    bool cutFailed = false;
    const std::int64_t length =
        File().Close([](std::int64_t, const CLocalFile::TailReader&) -> std::int64_t { return 0; }, nullptr, cutFailed);
    if (length != 0) return {};
    platform::RemoveFile(path);
    RecordWrite write(*this, by);
    if (!write.Allowed()) return {};
    localSize_ = 0;
    return path;
}

void CDownloadRecord::SetPieceProgress(std::int64_t bytes, CWorker* by) {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (by && by->Killed()) return;
        if (localSize_.load() == bytes) return;
        localSize_ = bytes;
        lastActivity_ = Now();
    }
    UpdateView(false, by);
}

int CDownloadRecord::EndPieces(std::int64_t total, CWorker* by) {
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        path = openPath_;
    }
    std::int64_t length = 0;
    if (path.empty() || !File().Open(path, length)) return ReportError(by, "CreateFile");
    {
        RecordWrite write(*this, by);
        if (!write.Allowed()) return 0;
        localSize_ = length;
        lastActivity_ = Now();
    }
    TakeOpenFileAsOwn(by);
    return length == total ? 1 : 0;
}
