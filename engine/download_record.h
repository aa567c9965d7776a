#pragma once
// The body of one queued download: its settings block, parsed address, live
// counters, state, log and local file. `CDownload` (engine/download.h) is the
// owning handle the queue holds; this body is shared with the worker thread
// (engine/worker.h), so a worker that is killed and left to run out never
// touches freed memory.
//
// Threads. The user-interface thread creates, starts, pauses, kills and
// destroys, and computes the display texts; the worker writes the counters
// and most states. Each change takes the record lock, then the log's lock.
// Counters are atomics so the display texts may read them without a lock.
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
#include "engine/download_state.h"
#include "engine/download_file.h"
#include "engine/file_hash.h"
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

// Display columns, in the order of the display cache.
enum DisplayColumn {
    kColFileName, kColFileSize, kColLocalFileSize, kColPercent, kColElapsed, kColLeft,
    kColSpeed, kColPause, kColTry, kColUrl, kColInfo, kDisplayColumns
};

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
    // The writes of the user-interface thread; a worker writes through its
    // CWorkerWrites (engine/worker_writes.h).
    void SetState(int state) { SetState(state, nullptr); }
    // Tells the user interface that the row of this download changed; with
    // pastBudget even when the row's update budget is used up.
    void UpdateView(bool pastBudget = false) { UpdateView(pastBudget, nullptr); }
    IsOkPair GetIsOk() const;
    bool IsActive() const;

    // Effective settings, read at the moment of use.
    GeneralSettings GetGeneral() const;
    FtpSettings GetFtp() const;
    ProxySettings GetProxy() const;
    HttpSettings GetHttp() const;

    // ---- display texts
    // A column's text (DisplayColumn) as the counters give it now; empty is
    // what to show when there is nothing to show.
    std::string ColumnText(int column, const std::string& empty) const;
    std::string GetStatusText() const;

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

    // The size a download has before it runs (a listing gave it).
    void SetTotalSize(std::int64_t size);
    // The server's validator of the version the local file holds (an ETag or
    // a Last-Modified, engine/validator.h; "" unknown), kept by the queue.
    std::string GetValidator() const;
    void SetValidator(const std::string& validator);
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

    // ---- the local file and its rules (engine/download_file.h)
    CDownloadFile& LocalFile() { return localFile_; }
    const CDownloadFile& LocalFile() const { return localFile_; }
    std::string GetLocalFileName() { return localFile_.LocalFileName(); }
    void SetOwnLocalFile(const std::string& relative) { localFile_.SetOwnLocalFile(relative); }
    std::string OwnLocalFileForQueue() const { return localFile_.OwnLocalFileForQueue(); }
    // The transfer's line: its time, bytes and speed.
    void LogSummary(CLog& log) const;

private:
    friend class RecordWrite;
    friend class CDownloadFile;
    friend class CWorkerWrites;
    // by: the worker that writes, null on the user-interface thread; nothing
    // from a killed one.
    void SetState(int state, CWorker* by);
    void UpdateView(bool pastBudget, CWorker* by);
    void MarkTransferStart(CWorker* by);
    // ---- the checksum of the local file (engine/download_checksum.cpp)
    // The sum the url settings name, for the run that begins (an unreadable
    // one is logged and not checked).
    void PrepareChecksum(CWorker* by);
    int VerifyChecksum(CWorker* by);
    void AnnounceChecksum(const Checksum& sum, CWorker* by);
    std::time_t Now() const;
    std::time_t DisplayNow() const;
    std::int64_t Elapsed() const;
    // The hash of count bytes written after before bytes of the local file.
    void HashBlock(const char* data, int count, std::int64_t before, CWorker* by);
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
    std::string validator_;  // record lock

    // The hash of the local file, taken by the worker as it writes.
    std::mutex hashMutex_;
    CFileHash hash_;
    std::atomic<bool> hashWanted_{false};

    std::atomic<int> state_{kStatePause};
    std::atomic<int> attempt_{0};
    std::atomic<int> resumeMode_{kResumeUnknown};
    std::atomic<std::int64_t> localSize_{0};
    std::atomic<std::int64_t> totalSize_{0};
    std::atomic<std::int64_t> transferStartSize_{-1};
    std::atomic<std::time_t> lastActivity_{0};
    std::atomic<std::time_t> transferStartTime_{0};
    std::atomic<std::time_t> killDeadline_{0};
    std::atomic<std::time_t> lastReceive_{0};
    std::atomic<CSession*> connection_{nullptr};

    // The worker: worker_ is set from Start until the worker ends or is
    // killed (record lock); lastWorker_, the last one started and not killed,
    // is kept so that its thread is joined (user-interface thread only).
    std::shared_ptr<CWorker> worker_;
    std::shared_ptr<CWorker> lastWorker_;

    // Declared last: it reaches the members above.
    CDownloadFile localFile_{*this};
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
