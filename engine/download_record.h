#pragma once
// The body of one queued download: its settings block, parsed address, live
// counters, state, log and local file. `CDownload` (engine/download.h) is the
// owning handle the queue holds; this body is shared with the worker thread
// (engine/worker.h), so a worker that is killed and left to run out never
// touches freed memory.
//
// Threads. The user-interface thread creates, starts, pauses, kills and
// destroys, and takes the row's snapshot; the worker writes the counters
// and most states. Each change takes the record lock, then the log's lock.
// Counters are atomics so the snapshot may read them without a lock.
// A killed worker writes nothing more: every write a worker makes names it
// (the by parameter, null on the user-interface thread), and is dropped,
// under the record lock, once that worker is killed.

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/download_id.h"
#include "engine/download_snapshot.h"
#include "engine/download_state.h"
#include "engine/file_hash.h"
#include "engine/piece_sums.h"
#include "engine/local_file.h"
#include "log/log.h"
#include "net/http_date.h"
#include "net/url.h"
#include "platform/made_on_first_use.h"
#include "settings/ftp_settings.h"
#include "settings/general_settings.h"
#include "settings/http_settings.h"
#include "settings/proxy_settings.h"
#include "settings/url_settings.h"

class CDownload;
class CHttpHeaders;
class CLog;
class CSession;
class CWorker;

// The settings that travel with a download.
struct DownloadSettingsBlock {
    UrlSettings url;
    GeneralSettings general;
    FtpSettings ftp;
    ProxySettings proxy;
    HttpSettings http;

    bool operator==(const DownloadSettingsBlock&) const = default;
};

// The four groups a download carries of its own, used while it is Advanced.
// Downloads whose groups are equal share one copy that nobody changes (most
// share the program-wide values they were made with); a change makes a new one.
struct DownloadGroups {
    GeneralSettings general;
    FtpSettings ftp;
    ProxySettings proxy;
    HttpSettings http;

    bool operator==(const DownloadGroups&) const = default;
};
std::shared_ptr<const DownloadGroups> ShareGroups(const DownloadGroups& groups);

// What GetIsOk gives and a queue file gives back: the second member is is-ok.
using IsOkPair = std::pair<int, int>;

inline constexpr std::int64_t kKillDeadlineNone = 100000000;  // seconds ahead
inline constexpr std::int64_t kKillDelay = 30;                // seconds after Pause

class CDownloadRecord : public std::enable_shared_from_this<CDownloadRecord> {
public:
    CDownloadRecord();
    ~CDownloadRecord();
    CDownloadRecord(const CDownloadRecord&) = delete;
    CDownloadRecord& operator=(const CDownloadRecord&) = delete;

    // ---- creation (called by CDownload)
    DownloadId GetId() const { return id_; }
    // Cleared when the owning handle goes: no more update notices.
    void SetOwned(bool owned) { owned_.store(owned); }
    // Copies the block in (all of it: url settings and the four groups).
    void SetSettingsBlock(const DownloadSettingsBlock& block);
    DownloadSettingsBlock GetSettingsBlock() const;
    UrlSettings GetUrlSettings() const;
    void SetUrlSettings(const UrlSettings& url);
    std::string GetUrl() const;
    void SetUrlText(const std::string& url);
    void SetStoreIn(const std::string& folder);

    // ---- operations of the user-interface thread (1 done, 0 refused)
    int Init();
    int SetUrl();
    int Start();
    int Pause();
    int Queue();
    int Kill();
    // The destruction steps: a live worker is stopped, killed and left to run
    // out; the local file is closed incomplete.
    void Abandon();
    int GetState() const;
    // by: the worker that sets it, null on the user-interface thread.
    void SetState(int state, CWorker* by = nullptr);
    // Tells the user interface that the row of this download changed; with
    // pastBudget even when the row's update budget is used up (the worker's
    // last notice, after it let go of the download). Nothing from a killed by.
    void UpdateView(bool pastBudget = false, CWorker* by = nullptr);
    IsOkPair GetIsOk() const;
    bool IsActive() const;

    // Effective settings, read at the moment of use.
    GeneralSettings GetGeneral() const;
    FtpSettings GetFtp() const;
    ProxySettings GetProxy() const;
    HttpSettings GetHttp() const;

    // What the row shows, as the counters give it now (engine/download_snapshot.cpp).
    DownloadSnapshot Snapshot() const;
    // The name of the local file as the naming rules give it now.
    std::string ShownFileName() const;

    // ---- counters (read anywhere)
    std::int64_t GetLocalSize() const { return localSize_.load(); }
    std::int64_t GetTotalSize() const { return totalSize_.load(); }
    std::int64_t GetTransferStartSize() const { return transferStartSize_.load(); }
    int GetAttempt() const { return attempt_.load(); }
    int GetResumeMode() const { return resumeMode_.load(); }
    // What the row shows of a download that does not run, kept over a
    // restart (the queue file stores it; engine/download_restart.cpp).
    struct ShownCounters {
        std::int64_t totalSize = 0;
        std::int64_t transferStartSize = -1;
        std::int64_t elapsed = 0;
        int attempt = 0;
        int resumeMode = kResumeUnknown;
        std::string serverName;
        std::string lastError;  // the row's reason of its failure
        int integrity = kIntegrityNone;
        bool operator==(const ShownCounters&) const = default;
    };
    ShownCounters GetShownCounters() const;
    // Takes them back after a restart, before the download runs; the local
    // size is measured again from the local file they name.
    void RestoreShownCounters(const ShownCounters& counters);
    CUrl GetParsedUrl() const;
    SystemTime GetFileTime() const;
    bool IsFileOpen() const;
    // The log, made on first use: a download that never ran nor was shown
    // keeps only the dates of the lines it would hold.
    CDownloadLog& Log();
    CDownloadLog* LogIfMade() const { return log_.Get(); }

    // ---- writes of a worker: each names the worker by (null, the default,
    // on the user-interface thread) and is dropped once by is killed.
    void SetAttempt(int n, CWorker* by = nullptr);
    void SetResumeMode(int mode, CWorker* by = nullptr);
    void SetTotalSize(std::int64_t size, CWorker* by = nullptr);
    void TouchActivity(CWorker* by = nullptr);
    void SetFileTime(const SystemTime& t, CWorker* by = nullptr);
    // The server's validator of the version the local file holds (an ETag or
    // a Last-Modified, engine/validator.h; "" unknown), kept by the queue.
    std::string GetValidator() const;
    void SetValidator(const std::string& validator, CWorker* by = nullptr);
    void SetParsedUrl(const CUrl& url, CWorker* by = nullptr);
    void SetConnection(CSession* session, CWorker* by = nullptr);
    void NoteReceive();
    // The login a user gave: stored and turned on (off when both are empty).
    int SetLogin(const std::string& user, const std::string& password, CWorker* by = nullptr);
    // The start of a worker's run: transfer start time now, transfer start
    // size -1. False when by is killed.
    bool BeginRun(CWorker* by = nullptr);
    // The worker's end: the record lets go of it (unless a kill did already).
    void WorkerEnded(const CWorker& worker);

    // The credentials of a request: the download's login when it is on and
    // names a user, else those of the address.
    void LoginFor(const CUrl& url, std::string& user, std::string& password) const;
    // Bytes per network read: the effective BlockSize kept to its settings
    // range, since a queue file or the store may carry 0 (a read of nothing
    // looks like the end of the data) or 2^31 (a 2 GB buffer per attempt).
    int ReadBlockSize() const { return ReadBlockSize(GetGeneral()); }
    static int ReadBlockSize(const GeneralSettings& general);
    // Resizes buffer to ReadBlockSize() when that changed.
    void FitReadBuffer(std::vector<char>& buffer) const { FitReadBuffer(buffer, GetGeneral()); }
    static void FitReadBuffer(std::vector<char>& buffer, const GeneralSettings& general);
    // One received block of the read loops: LocalFileWrite of count bytes of
    // buffer, then the buffer fitted to the BlockSize now in force. Both take
    // the effective general settings of one read, so a block costs one. 0 when
    // the write failed (not reported).
    int WriteBlock(std::vector<char>& buffer, int count, CWorker* by = nullptr);

    // ---- local file (engine/download_local_file.cpp); failures are logged
    // through by (silent after its stop) or, without one, into the log.
    std::string GetLocalFileName();
    // The name of a Content-Disposition answer, cleaned, becomes the local
    // file's unless SaveAs is set or the file under the current name holds
    // data: 0 go on with the answer, 1 repeat the request (a file of the new
    // name holds data to resume from), -1 the new file could not be opened.
    int AdoptServerFileName(const std::string& disposition, CWorker* by = nullptr);
    // Logs the default name when a page address names no file (and nothing
    // else names the local file).
    void LogDefaultName(CLog& log);
    int LocalFileOpen(CWorker* by = nullptr);
    int LocalFileTruncate(CWorker* by = nullptr) { return LocalFileCut(0, by); }
    // Cuts the open file back to size bytes (not beyond its length) and starts
    // a new transfer count; LocalFileTruncate is the cut to 0.
    int LocalFileCut(std::int64_t size, CWorker* by = nullptr);
    int LocalFileWrite(const char* data, int count, CWorker* by = nullptr) { return LocalFileWrite(data, count, GetGeneral(), by); }
    // The same with the effective general settings already read.
    int LocalFileWrite(const char* data, int count, const GeneralSettings& general, CWorker* by = nullptr);
    int LocalFileClose(bool complete, CWorker* by = nullptr);
    // Writes out what the local file gathered (the session is about to wait).
    int FlushLocalFile(CWorker* by = nullptr);
    void MarkTransferStart(CWorker* by = nullptr);
    void LogSummary(CLog& log);

    // ---- a file fetched in pieces (engine/download_metalink.cpp)
    // The open file, still empty, is closed and removed: the data goes to a
    // part file beside it until every byte is there. Its path stays claimed.
    // The final path, or "" when the open file is not this download's empty one.
    std::string BeginPieces(CWorker* by = nullptr);
    // The row's downloaded size while pieces are fetched: bytes on disk.
    void SetPieceProgress(std::int64_t bytes, CWorker* by = nullptr);
    // The whole file is now under the final path: opened again as the
    // download's own, of length total. 0 (logged) when it cannot be opened.
    int EndPieces(std::int64_t total, CWorker* by = nullptr);

    // ---- the checksum of the local file (engine/download_checksum.cpp)
    // The sum the url settings name, for the run that begins (an unreadable
    // one is logged and not checked).
    void PrepareChecksum(CWorker* by = nullptr);
    // At the end of a complete transfer: 1 when no sum is wanted or the
    // file has it (logged); 0 when it has another, or could not be hashed
    // (logged with both values; the next start then fetches the file again).
    int VerifyChecksum(CWorker* by = nullptr);
    // A sum the server announces for the whole file (engine/server_digest.h),
    // checked in this run unless the download names one of its own.
    void AnnounceChecksum(const Checksum& sum, CWorker* by = nullptr);

    // ---- a download of a Metalink (engine/download_metalink.cpp): its
    // mirrors, the file's size and the sums of its pieces.
    // The addresses to fetch the file from: Url first, then the Mirrors.
    std::vector<std::string> MirrorUrls() const;
    // The size the file is to have, -1 unknown.
    std::int64_t ExpectedSize() const;
    // The piece sums, for the run that begins.
    void PreparePieces(CWorker* by = nullptr);
    // A piece that a written block completed and that had another sum since
    // the last call: its bytes [start, end) and the name of the sum; false
    // when none.
    bool TakeBadPiece(std::int64_t& index, std::int64_t& start, std::int64_t& end, const char*& sum);

    // ---- whose file it is (engine/download_local_file.cpp). A download
    // appends only to its own file: one it wrote, as the queue records, or an
    // existing file whose date is the server's Last-Modified (a partial file
    // of a lost queue). Any other name, and one that another download or the
    // program holds, gives way to a free name in the same folder.
    // The queue names relative (to the download folder) as the file of this
    // download's data; the file is measured at once.
    void SetOwnLocalFile(const std::string& relative);
    // The file of this download's data relative to the download folder, as
    // the queue keeps it; "" when there is none.
    std::string OwnLocalFileForQueue() const;
    // The answer to a request for the rest of an existing file that is not
    // known to be this download's (asked from RangeStart): a 206 of that
    // range dated as the file makes it this download's; any other answer with
    // data leaves it as it is and closes it (1: ask again, for a file of a
    // free name). 0 for every other case.
    int SettleLocalFile(int status, const CHttpHeaders& headers, CWorker* by = nullptr);
    // The first byte a request asks for: the local size, or the byte before
    // it for an existing file that the answer is to show as this download's.
    std::int64_t RangeStart() const;

private:
    friend class RecordWrite;
    std::time_t Now() const;
    std::time_t DisplayNow() const;
    std::int64_t Elapsed() const;
    // The file name of the address (record lock); the parse is kept while
    // the address text stays the same, so a paint does not parse again.
    std::string UrlFileNameLocked() const;
    // Record lock: what only a shown row needs, made when first needed, so
    // a long queue that nobody looks at pays a pointer per download.
    struct ShownRow {
        std::string urlNameFor;  // the address whose file name urlName is
        std::string urlName;
        std::string restoredError;  // the reason a queue file gave back, until the log has one
    };
    mutable std::unique_ptr<ShownRow> shown_;
    ShownRow& ShownLocked() const;
    bool StampTime(const GeneralSettings& general, SystemTime& time) const;
    // The hash of count bytes written after before bytes of the local file.
    void HashBlock(const char* data, int count, std::int64_t before, CWorker* by);
    // The pieces those bytes complete (download_metalink.cpp).
    void CheckPieces(const char* data, int count, std::int64_t before, CWorker* by);
    // 0, with the failure of the operation tag logged (errno).
    int ReportError(CWorker* by, const char* tag);
    // Cuts a running worker loose (marked killed, stop set, thread detached);
    // false when none runs.
    bool DetachWorker();

    const DownloadId id_ = NewDownloadId();
    std::atomic<bool> owned_{false};
    // The notice round in which the row refused a notice (UpdateView).
    std::atomic<std::uint64_t> heldBackIn_{0};

    mutable std::recursive_mutex mutex_;  // the record lock
    // Made on first use (or at Start, before the worker) under the record lock.
    platform::MadeOnFirstUse<CDownloadLog> log_;
    // Record lock: the log's first lines while it is not made, when the
    // record began and the states it went to.
    struct EarlyLog {
        std::time_t started = 0;
        std::array<std::time_t, 2> times{};
        std::array<std::int8_t, 2> states{};
        std::uint8_t count = 0;
        int maxLines = -1;  // set by Init
    };
    EarlyLog early_;
    // The line of a change of state (record lock held).
    void LogStateLocked(int state);

    // Settings block (record lock).
    UrlSettings url_;
    std::shared_ptr<const DownloadGroups> groups_;

    // Record lock: the parsed address. While parsedIsUrl_ is set it is the
    // parse of url_.Url and is not kept; it is kept once the two part (a
    // redirect, or an address text changed other than by SetUrl).
    std::unique_ptr<CUrl> parsed_;
    bool parsedIsUrl_ = false;
    CUrl ParsedLocked() const;
    void KeepParsedLocked();
    SystemTime fileTime_;  // record lock
    std::string validator_;  // record lock
    // Its own lock; made on first use (or at Start) under the record lock.
    platform::MadeOnFirstUse<CLocalFile> file_;
    CLocalFile& File();
    std::string serverName_;  // record lock: the name the server gave, cleaned

    // Record lock: the file that holds this download's data (canonical
    // path, claimed), the file of the attempt (claimed while open), and files
    // found not to be this download's (a few, never tried again).
    std::string ownFile_;
    std::string openPath_;
    std::vector<std::string> notOwn_;
    // The open file is ownFile_; it is an existing file that the server's
    // answer has yet to show as this download's (nothing is written to it).
    std::atomic<bool> openIsOwn_{false};
    std::atomic<bool> unverified_{false};
    // The path by the naming rules (SaveAs, the server's name, the address).
    std::string RulePathLocked();
    // The path for the next open: the own file when the rules still name it
    // (or a free variant of their name), else a free name. unverified is set
    // for an existing file that may be this download's.
    std::string ChooseLocalPath(const std::string& rule, bool mayBeUnverified, bool& unverified, CWorker* by);
    // The name of the file chosen for a name of the rules (record lock).
    std::string ChosenNameLocked(const std::string& ruleName) const;
    // The open file becomes the file of this download's data.
    void TakeOpenFileAsOwn(CWorker* by);
    void LetGoOpenPath();
    void ReleaseLocalFiles();
    // localSize_ from the own file, when the rules name it; an empty one goes.
    void MeasureLocalFile();

    // The hash of the local file, taken by the worker as it writes: made
    // for the first sum the download is to have, so that the many downloads
    // of a long queue without one carry only a pointer.
    struct HashState {
        std::mutex mutex;
        CFileHash hash;
        // The piece check, with the first bad piece not yet taken.
        CPieceCheck pieces;
        std::int64_t badPiece = -1;
    };
    // Made under the record lock, and kept for the record's life.
    HashState& Hash();
    std::unique_ptr<HashState> hash_;
    std::atomic<bool> hashWanted_{false};
    // Set when the file did not have its sum: the next open starts it over.
    std::atomic<bool> refetch_{false};
    std::atomic<bool> piecesWanted_{false};
    std::atomic<int> integrity_{kIntegrityNone};  // of the last check (Integrity)

    std::atomic<int> state_{kStatePause};
    std::atomic<int> attempt_{0};
    std::atomic<int> resumeMode_{kResumeUnknown};
    std::atomic<std::int64_t> localSize_{0};
    std::atomic<std::int64_t> totalSize_{0};
    std::atomic<std::int64_t> transferStartSize_{-1};
    std::atomic<std::time_t> lastActivity_{0};
    std::atomic<std::time_t> transferStartTime_{0};
    std::atomic<std::time_t> killDeadline_{0};
    std::atomic<std::time_t> lastReopen_{0};
    std::atomic<std::time_t> lastReceive_{0};
    std::atomic<CSession*> connection_{nullptr};

    // The worker: worker_ is set from Start until the worker ends or is
    // killed (record lock); lastWorker_, the last one started and not killed,
    // is kept so that its thread is joined (user-interface thread only).
    std::shared_ptr<CWorker> worker_;
    std::shared_ptr<CWorker> lastWorker_;
};

// Locks the record, then its log: the order every change of the counters uses.
class RecordWrite {
public:
    // by: the worker that writes, null on the user-interface thread.
    explicit RecordWrite(const CDownloadRecord& r, const CWorker* by = nullptr)
        : r_(const_cast<CDownloadRecord&>(r)), by_(by) {
        r_.mutex_.lock();
        // A log not made yet has no worker writing to it: Start makes it.
        log_ = r_.log_.Get();
        if (log_) log_->Lock();
    }
    ~RecordWrite() {
        if (log_) log_->Unlock();
        r_.mutex_.unlock();
    }
    RecordWrite(const RecordWrite&) = delete;
    RecordWrite& operator=(const RecordWrite&) = delete;
    // False when the writer is a killed worker: it must write nothing.
    bool Allowed() const;

private:
    CDownloadRecord& r_;
    const CWorker* by_;
    CDownloadLog* log_ = nullptr;
};
