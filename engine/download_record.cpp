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
    killDeadline_ = Now() + kKillDeadlineNone;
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
        killDeadline_ = Now() + kKillDeadlineNone;
        connection_ = nullptr;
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
        if (worker_) return 0;
    }
    // A worker that ended by itself may still be returning from its entry.
    if (lastWorker_) {
        lastWorker_->Thread().Join();
        lastWorker_.reset();
    }
    // Made before the worker exists: the kill's lock of the log then always
    // waits for the worker's line in progress.
    Log();
    localFile_.Prepare();
    auto worker = std::make_shared<CWorker>(*this, *engine_);
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        worker_ = worker;
        engine_->CountRunning(1);
    }
    if (!worker->Launch(shared_from_this())) {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            worker_.reset();
            engine_->CountRunning(-1);
        }
        Log().AddTextId(2310, kindError);
        return 0;
    }
    lastWorker_ = worker;
    UpdateView();
    return 1;
}

int CDownloadRecord::Pause() {
    bool stopped = false;
    {
        RecordWrite write(*this);
        if (worker_) {
            // Stop goes in before the worker can see the event, both under the
            // record lock: a worker that ends at once then leaves its own Pause
            // (or WorkerEnded settles the Stop), never a Stop with no worker.
            if (state_.load() != kStateStop) {
                state_ = kStateStop;
                LogStateLocked(kStateStop);
            }
            worker_->Stop();
            killDeadline_ = Now() + kKillDelay;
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
        worker = worker_;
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
        if (worker_ != worker) return false;  // it ended by itself meanwhile
        worker_.reset();
        engine_->CountRunning(-1);
    }
    if (lastWorker_ == worker) lastWorker_.reset();
    worker_reaper::Adopt(std::move(worker));
    return true;
}

int CDownloadRecord::Kill() {
    if (killDeadline_.load() >= Now()) return 0;
    if (DetachWorker()) {
        Log().AddTextId(2311, kindError);
        localFile_.Close(false, nullptr);
        connection_ = nullptr;
        SetState(kStatePause);
        PlaySoundEventIfEnabled(*engine_, ProgramWideProgram(*engine_), "HalvoDlPause");
        UpdateView();
    }
    killDeadline_ = Now() + kKillDeadlineNone;
    return 1;
}

void CDownloadRecord::Abandon() {
    if (DetachWorker()) {
        localFile_.Close(false, nullptr);
        connection_ = nullptr;
    } else if (lastWorker_) {
        lastWorker_->Thread().Join();
        lastWorker_.reset();
    }
    // The row is gone: its files are nobody's now.
    localFile_.ReleaseClaims();
}

bool CDownloadRecord::IsActive() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return worker_ != nullptr;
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

std::string CDownloadRecord::GetValidator() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return validator_;
}

void CDownloadRecord::SetValidator(const std::string& validator) {
    RecordWrite write(*this);
    validator_ = validator;
}

void CDownloadRecord::WorkerEnded(const CWorker& worker) {
    int settle = -1;
    {
        RecordWrite write(*this);
        // A killed worker is no longer the record's: Kill already cleared it.
        if (worker_.get() != &worker) return;
        killDeadline_ = Now() + kKillDeadlineNone;
        connection_ = nullptr;
        worker_.reset();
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

void CDownloadRecord::LogSummary(CLog& log) const {
    const std::time_t start = transferStartTime_.load();
    const std::time_t end = std::max(lastActivity_.load(), start);
    const std::int64_t duration = end - start;
    const std::int64_t bytes = localSize_.load() - transferStartSize_.load();
    const std::int64_t day = duration % 86400;
    const std::string hms = FormatText("%02lld:%02lld:%02lld", static_cast<long long>(day / 3600),
                                       static_cast<long long>(day / 60 % 60),
                                       static_cast<long long>(day % 60));
    const std::int64_t speed = bytes / (duration + 1);
    // In the window's units, so the log reads as the row does.
    const int sizes = ProgramWideColumns().NumberFormat;
    if (IsReadableSizeFormat(sizes))
        log.AddFormatId(1882, kindInfo, hms.c_str(), FormatSize(bytes, sizes).c_str(), FormatSpeed(speed, sizes).c_str());
    else
        log.AddFormatId(1027, kindInfo, hms.c_str(), static_cast<long long>(bytes), static_cast<long long>(speed));
}
