#pragma once
// The body of one queued download. `CDownload` (engine/download.h) is the
// owning handle the queue holds; this body is shared with the worker thread
// (engine/worker.h), so a worker that is killed and left to run out never
// touches freed memory. Its parts, each in a file of its own:
//   CDownloadSettings  the settings block and parsed address (download_settings.h)
//   DownloadCounters   sizes, times, attempt (download_counters.h)
//   CDownloadFile      the local file and its rules (download_file.h)
//   CDownloadChecksum  the sum of the local file (download_checksum.h)
//   CWorkerWrites      what a running worker writes (worker_writes.h)
//   CRecordView        the row's snapshot, what the queue keeps (record_view.h)
//   RecordWorkerSlot   the running worker, its connection and kill deadline
// The record itself holds the state machine, the worker's lifetime and the log.
//
// Threads. The user-interface thread creates, starts, pauses, kills and
// destroys, and takes the row's snapshot; the worker writes the counters
// and most states. Each change takes the record lock, then the log's lock.
// Counters are atomics so the snapshot may read them without a lock.
// A killed worker writes nothing more: every write a worker makes names it,
// and is dropped, under the record lock, once that worker is killed.

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/download_checksum.h"
#include "engine/download_counters.h"
#include "engine/download_file.h"
#include "engine/download_id.h"
#include "engine/download_settings.h"
#include "engine/download_snapshot.h"
#include "engine/download_state.h"
#include "engine/record_view.h"
#include "engine/record_log.h"
#include "log/log.h"
#include "net/http_date.h"
#include "platform/made_on_first_use.h"

class CDownload;
class CEngineContext;
class CLog;
class CSession;
class CWorker;

// What GetIsOk gives and a queue file gives back: the second member is is-ok.
using IsOkPair = std::pair<int, int>;

inline constexpr std::int64_t kKillDeadlineNone = 100000000;  // seconds ahead
inline constexpr std::int64_t kKillDelay = 30;                // seconds after Pause

// The worker's lifetime: current is set from Start until the worker ends or
// is killed (record lock); last, the last one started and not killed, is kept
// so that its thread is joined (user-interface thread only).
struct RecordWorkerSlot {
    std::atomic<std::time_t> killDeadline{0};
    std::atomic<CSession*> connection{nullptr};
    std::shared_ptr<CWorker> current;
    std::shared_ptr<CWorker> last;
};

class CDownloadRecord : public std::enable_shared_from_this<CDownloadRecord>,
                        public CDownloadSettings,
                        public DownloadCounters,
                        public CRecordView {
public:
    CDownloadRecord();
    ~CDownloadRecord();
    CDownloadRecord(const CDownloadRecord&) = delete;
    CDownloadRecord& operator=(const CDownloadRecord&) = delete;

    DownloadId GetId() const { return id_; }
    // The engine its workers run in (the program's unless another is given
    // before the first start).
    void UseEngine(CEngineContext& engine) { engine_ = &engine; }
    // Cleared when the owning handle goes: no more update notices.
    void SetOwned(bool owned) { owned_.store(owned); }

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
    // The size a download has before it runs (a listing gave it).
    void SetTotalSize(std::int64_t size);
    IsOkPair GetIsOk() const;
    bool IsActive() const;
    // The worker's end: the record lets go of it (unless a kill did already).
    void WorkerEnded(const CWorker& worker);

    // The log, made on first use: a download that never ran nor was shown
    // keeps only the dates of the lines it would hold.
    CDownloadLog& Log();
    CDownloadLog* LogIfMade() const { return log_.Get(); }

    // The sum the url settings name now, for the run that goes on (a sum
    // given to a running download; its bytes so far are read once).
    void PrepareChecksum() { checksum_.Prepare(*this, nullptr); }

    // ---- the local file and its rules (engine/download_file.h)
    CDownloadFile& LocalFile() { return localFile_; }
    const CDownloadFile& LocalFile() const { return localFile_; }

private:
    friend class RecordWrite;
    friend class CDownloadFile;
    friend class CDownloadFileName;
    friend class CDownloadChecksum;
    friend class CWorkerWrites;
    friend class CRecordView;
    // by: the worker that writes, null on the user-interface thread; nothing
    // from a killed one.
    void SetState(int state, CWorker* by);
    void UpdateView(bool pastBudget, CWorker* by);
    // A new transfer count from the local size now.
    void MarkTransferStart(CWorker* by);
    std::time_t Now() const;
    // Cuts a running worker loose (marked killed, stop set, thread detached);
    // false when none runs.
    bool DetachWorker();
    // The line of a change of state (record lock held).
    void LogStateLocked(int state);

    const DownloadId id_ = NewDownloadId();
    std::atomic<bool> owned_{false};
    // The notice round in which the row refused a notice (UpdateView).
    std::atomic<std::uint64_t> heldBackIn_{0};

    // The record lock is mutex_ (CDownloadSettings).
    // Made on first use (or at Start, before the worker) under the record lock.
    CRecordLog log_;

    std::atomic<int> state_{kStatePause};
    RecordWorkerSlot workers_;

    // Declared last: they reach the members above.
    CDownloadFile localFile_{*this};
    CDownloadChecksum checksum_;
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
