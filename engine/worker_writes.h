#pragma once
// The writes a running worker makes into its download's record: counters,
// states, the local file, the checksum. Only a CWorker makes this object (its
// Writes()), and the procedures see the record itself as const, so a write
// that does not name its worker does not compile. Every write is dropped
// once the worker is killed (see RecordWrite in engine/download_record.h).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/download_checksum.h"

class CDownloadRecord;
class CHttpHeaders;
class CSession;
class CUrl;
class CWorker;
struct Checksum;
struct SystemTime;

class CWorkerWrites {
public:
    CWorkerWrites(const CWorkerWrites&) = delete;
    CWorkerWrites& operator=(const CWorkerWrites&) = delete;

    // ---- states and counters
    void SetState(int state);
    // The row of the download changed; with pastBudget even when the row's
    // update budget is used up (the worker's last notice).
    void UpdateView(bool pastBudget = false);
    void SetAttempt(int n);
    void SetResumeMode(int mode);
    void SetTotalSize(std::int64_t size);
    void TouchActivity();
    // The server's date of the file (Last-Modified, the listing).
    void SetFileTime(const SystemTime& t);
    // The server's validator of the version the local file holds (an ETag or
    // a Last-Modified, engine/validator.h; "" unknown).
    void SetValidator(const std::string& validator);
    // The address the run fetches now (after a redirect, kept by the queue).
    void SetParsedUrl(const CUrl& url);
    // The run's connection (null when it goes); its receives move the
    // record's receive clock.
    void SetConnection(CSession* session);
    // A block came in (the time moves once a second).
    void NoteReceive();
    // The login a user gave: stored and turned on (off when both are empty).
    int SetLogin(const std::string& user, const std::string& password);
    // The start of the run: transfer start time now, transfer start size -1,
    // the checksum to check. False when killed.
    bool BeginRun();
    // A new transfer count from the local size now.
    void MarkTransferStart();

    // ---- the local file (engine/download_file.h)
    // One received block: written, hashed, then the buffer fitted to the
    // BlockSize now in force, all with one read of the general settings.
    // 0 when the write failed (not reported).
    int WriteBlock(std::vector<char>& buffer, int count);
    int LocalFileWrite(const char* data, int count);
    int LocalFileOpen();
    int LocalFileTruncate() { return LocalFileCut(0); }
    int LocalFileCut(std::int64_t size);
    int LocalFileClose(bool complete);
    int FlushLocalFile();
    int AdoptServerFileName(const std::string& disposition);
    int SettleLocalFile(int status, const CHttpHeaders& headers);

    // ---- a file fetched in pieces (engine/pieces/)
    // The open file, still empty, is closed and removed: the data goes to a
    // part file beside it until every byte is there. Its path stays claimed.
    // The final path, or "" when the open file is not this download's empty one.
    std::string BeginPieces();
    // The row's downloaded size while pieces are fetched: bytes on disk.
    void SetPieceProgress(std::int64_t bytes);
    // The whole file is now under the final path: opened again as the
    // download's own, of length total. 0 (logged) when it cannot be opened.
    int EndPieces(std::int64_t total);
    // Whether the file is to have a sum, which then takes the part file's
    // bytes through HashPieceBytes: count bytes after its first before, in
    // their order, so that the file is not read again at the end.
    bool ChecksumWanted() const;
    void HashPieceBytes(const char* data, std::size_t count, std::int64_t before);

    // ---- the checksum (engine/download_checksum.cpp)
    // At the end of a complete transfer: 1 when no sum is wanted or the file
    // has it (logged); 0 when it has another, or could not be hashed (logged
    // with both values; the next start then fetches the file again).
    int VerifyChecksum();
    // A sum the server announces for the whole file (engine/server_digest.h),
    // checked in this run unless the download names one of its own.
    void AnnounceChecksum(const Checksum& sum);
    // A piece that a written block completed and that had another sum since
    // the last call (engine/download_metalink.cpp); false when none.
    bool TakeBadPiece(CDownloadChecksum::BadPiece& piece);

private:
    friend class CWorker;
    CWorkerWrites(CDownloadRecord& record, CWorker& worker) : r_(record), w_(worker) {}

    CDownloadRecord& r_;
    CWorker& w_;
};
