#include "engine/download_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "text/text.h"
#include "engine/download_document.h"
#include "engine/engine_context.h"
#include "engine/file_url.h"
#include "engine/local_path_claims.h"
#include "engine/sound_event.h"
#include "engine/state_changes.h"
#include "engine/user_interface.h"
#include "engine/worker.h"
#include "engine/worker_reaper.h"
#include "net/session.h"
#include "text/format.h"
#include "text/paths.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "resources/strings.h"
#include "settings/log_settings.h"
#include "settings/size_text.h"

DownloadId NewDownloadId() {
    static std::atomic<DownloadId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}


CDownloadRecord::CDownloadRecord() : log_(Now()) {
    workers_.killDeadline = Now() + kKillDeadlineNone;
    // A traced log traces its lines as they come.
    if (TraceLevelOn(CLog::kTraceLevel)) Log();
}

// The last owner may be the worker itself (a killed worker running out); the
// worker's own end then leaves its thread detached.
CDownloadRecord::~CDownloadRecord() { localFile_.ReleaseClaims(); }

bool RecordWrite::Allowed() const { return !by_ || !by_->Killed(); }

CDownloadLog& CDownloadRecord::Log() { return log_.Make(mutex_); }

// Every change of the state passes here (SetState, Pause, a worker's end), so
// it is counted here too.
void CDownloadRecord::LogStateLocked(int state) {
    CountDownloadStateChange();
    log_.AddStateLocked(state, Now(), mutex_);
}

std::time_t CDownloadRecord::Now() const { return platform::GetClock().Now(); }


// ---- operations -----------------------------------------------------------

int CDownloadRecord::Init() {
    DocumentRef doc(*engine_);
    const int maxLines = doc ? doc->GetLogSettings().MaxLogLines : LogSettings{}.MaxLogLines;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        log_.SetMaxLinesLocked(maxLines);
    }
    {
        RecordWrite write(*this);
        attempt_ = 0;
        resumeMode_ = kResumeUnknown;
        totalSize_ = 0;
        workers_.killDeadline = Now() + kKillDeadlineNone;
        workers_.connection = nullptr;
    }
    return SetUrl();
}

int CDownloadRecord::SetUrl() {
    int ok = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        UrlSettings normalized = url_;
        NormalizeAddress(normalized);
        const bool changed = normalized.Url != url_.Url;
        if (changed) KeepParsedLocked();
        url_ = std::move(normalized);
        if (changed) ParseUrlTextLocked();
        localFile_.Names().ForgetServerNameLocked();
        localFile_.Names().SettleLocked();
        ok = ParseUrlLocked() ? 1 : 0;
    }
    if (ok) {
        const std::time_t now = Now();
        {
            RecordWrite write(*this);
            localSize_ = 0;
            totalSize_ = 0;
            transferStartSize_ = 0;
            transferStartTime_ = now;
            lastActivity_ = now;
        }
        // Only a file of this download's own is measured, and never made here.
        localFile_.Measure();
    }
    UpdateView();
    return ok;
}

int CDownloadRecord::Start() {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (workers_.current) return 0;
    }
    // A worker that ended by itself may still be returning from its entry.
    if (workers_.last) {
        workers_.last->Thread().Join();
        workers_.last.reset();
    }
    // Made before the worker exists: the kill's lock of the log then always
    // waits for the worker's line in progress.
    Log();
    localFile_.Prepare();
    auto worker = std::make_shared<CWorker>(*this, *engine_);
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        workers_.current = worker;
        engine_->CountRunning(1);
    }
    if (!worker->Launch(shared_from_this())) {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            workers_.current.reset();
            engine_->CountRunning(-1);
        }
        Log().AddTextId(2310, kindError);
        return 0;
    }
    workers_.last = worker;
    UpdateView();
    return 1;
}

int CDownloadRecord::Pause() {
    bool stopped = false;
    {
        RecordWrite write(*this);
        if (workers_.current) {
            // Stop goes in before the worker can see the event, both under the
            // record lock: a worker that ends at once then leaves its own Pause
            // (or WorkerEnded settles the Stop), never a Stop with no worker.
            if (state_.load() != kStateStop) {
                state_ = kStateStop;
                LogStateLocked(kStateStop);
            }
            workers_.current->Stop();
            workers_.killDeadline = Now() + kKillDelay;
            stopped = true;
        }
    }
    if (stopped) {
        if (DocumentRef doc(*engine_); doc) doc->SetModifiedFlag(1);
    } else if (GetState() == kStateWaitingInQueue) {
        SetState(kStatePause);
    }
    UpdateView();
    return 1;
}

int CDownloadRecord::Queue() {
    if (IsActive()) return 0;
    DocumentRef doc(*engine_);
    if (!doc || doc->CanStart()) {
        Start();
    } else {
        SetState(kStateWaitingInQueue);
        UpdateView();
    }
    return 1;
}

bool CDownloadRecord::DetachWorker() {
    std::shared_ptr<CWorker> worker;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        worker = workers_.current;
    }
    if (!worker) return false;
    // Outermost, before the record lock: an expansion holds the add gate
    // while it waits for the queue's list, whose holder may wait for this
    // record.
    worker->MarkKilled();
    {
        // Taking the record and log locks waits for a write of the worker that
        // began before the mark; every later one is dropped (RecordWrite, the
        // worker's log, the local file). The stop stays set so its waits end.
        RecordWrite write(*this);
        worker->Stop();
        if (workers_.current != worker) return false;  // it ended by itself meanwhile
        workers_.current.reset();
        engine_->CountRunning(-1);
    }
    if (workers_.last == worker) workers_.last.reset();
    worker_reaper::Adopt(std::move(worker));
    return true;
}

int CDownloadRecord::Kill() {
    if (workers_.killDeadline.load() >= Now()) return 0;
    if (DetachWorker()) {
        Log().AddTextId(2311, kindError);
        localFile_.Close(false, nullptr);
        workers_.connection = nullptr;
        SetState(kStatePause);
        PlaySoundEventIfEnabled(*engine_, ProgramWideProgram(*engine_), "HalvoDlPause");
        UpdateView();
    }
    workers_.killDeadline = Now() + kKillDeadlineNone;
    return 1;
}

void CDownloadRecord::Abandon() {
    if (DetachWorker()) {
        localFile_.Close(false, nullptr);
        workers_.connection = nullptr;
    } else if (workers_.last) {
        workers_.last->Thread().Join();
        workers_.last.reset();
    }
    // The row is gone: its files are nobody's now.
    localFile_.ReleaseClaims();
}

bool CDownloadRecord::IsActive() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return workers_.current != nullptr;
}

// No lock: the state is set last, after the file is closed, and the atomic
// load sees what was done before the store.
int CDownloadRecord::GetState() const { return state_.load(); }

void CDownloadRecord::SetState(int state, CWorker* by) {
    {
        RecordWrite write(*this, by);
        if (!write.Allowed()) return;
        if (state_.load() == state) return;
        state_ = state;
        LogStateLocked(state);
    }
    UpdateView(false, by);
    if (DocumentRef doc(*engine_); doc) doc->SetModifiedFlag(1);
}

void CDownloadRecord::UpdateView(bool pastBudget, CWorker* by) {
    if ((by && by->Killed()) || !owned_.load()) return;
    const std::uint64_t round = engine_->NoticeRound();
    // Refused in this round already: the row takes none before the next.
    if (!pastBudget && heldBackIn_.load(std::memory_order_relaxed) == round) return;
    UserInterfaceRef ui(*engine_);
    if (!ui->PostDownloadUpdate(id_, pastBudget) && !pastBudget)
        heldBackIn_.store(round, std::memory_order_relaxed);
}

IsOkPair CDownloadRecord::GetIsOk() const { return {0, GetState() == kStateOk ? 1 : 0}; }

// ---- counters written by the procedures ------------------------------------

void CDownloadRecord::SetTotalSize(std::int64_t size) {
    RecordWrite write(*this);
    totalSize_ = size;
}


void CDownloadRecord::WorkerEnded(const CWorker& worker) {
    int settle = -1;
    {
        RecordWrite write(*this);
        // A killed worker is no longer the record's: Kill already cleared it.
        if (workers_.current.get() != &worker) return;
        workers_.killDeadline = Now() + kKillDeadlineNone;
        workers_.connection = nullptr;
        workers_.current.reset();
        engine_->CountRunning(-1);
        // A pause that came after the worker's last check leaves Stop behind
        // with no worker to end it: keep the worker's own ending instead.
        if (state_.load() == kStateStop) {
            const int last = worker.LastState();
            settle = (last == kStateOk || last == kStateError) ? last : kStatePause;
            state_ = settle;
            LogStateLocked(settle);
        }
    }
    if (settle != -1) {
        UpdateView();
        if (DocumentRef doc(*engine_); doc) doc->SetModifiedFlag(1);
    }
    NotifySlotFreed();
}


void CDownloadRecord::MarkTransferStart(CWorker* by) {
    {
        RecordWrite write(*this, by);
        if (!write.Allowed()) return;
        transferStartSize_ = localSize_.load();
        const std::time_t now = Now();
        transferStartTime_ = now;
        lastActivity_ = now;
    }
    UpdateView(false, by);
}
