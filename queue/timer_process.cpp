// The scheduler tick of the queue document, once a second.
#include <cstdint>

#include "engine/download.h"
#include "engine/sound_event.h"
#include "engine/state_changes.h"
#include "text/format.h"
#include "net/traffic.h"
#include "platform/clock.h"
#include "queue/doc_trace.h"
#include "queue/halvo_doc.h"
#include "queue/queue_view.h"
#include "resources/strings.h"

namespace {


// Seconds and counts compare as signed 32-bit numbers, as the settings hold them.
std::int32_t Seconds(std::time_t from, std::time_t to) { return static_cast<std::int32_t>(to - from); }

}  // namespace

std::int64_t CHalvoDoc::TrafficLimit() const {
    switch (trafficMode_) {
    case 0: return m_LimitSettings.LimitSuspend;
    case 1: return m_LimitSettings.LimitCooperative;
    default: return 100000;
    }
}

void CHalvoDoc::SetTrafficMode(int mode) {
    trafficMode_ = mode;
    SetTrafficAllowance(mode == 2 ? -1 : TrafficLimit());
}

void CHalvoDoc::ExitRule(const char* traceText) {
    Trace(1, kDocTraceTag, traceText, kindInfo);
    AutoSave();
    SetModifiedFlag(0);
    if (view_) view_->PostExitCommand();
}

int CHalvoDoc::TimerProcess() {
    DocTraceScope trace(9, "CHalvoDoc::TimerProcess");

    const std::int64_t received = GetTotalBytesReceived();
    lastTickBytes_ = received - totalAtPreviousTick_;
    totalAtPreviousTick_ = received;

    // High priority has no limit at all (a fixed 100 MB a second would cap
    // every download together).
    if (trafficMode_ == 2) {
        SetTrafficAllowance(-1);
    } else {
        const std::int64_t limit = TrafficLimit();
        if (GetTrafficAllowance() > 5 * limit) SetTrafficAllowance(5 * limit);
        AddTrafficAllowance(limit);
    }

    GetStates();
    if (view_) {
        view_->SetTrayTooltip(focused_ ? focused_->GetStatusText()
                                       : FormatRuntime(LoadText(154).c_str(), title_.c_str()));
    }

    // Every download when something changed since the last look, else only
    // those that run, and those that wait while a slot is free.
    const std::uint64_t changes = DownloadStateChanges();
    const bool everyDownload = tickWatch_.Stale(changes, GetCount());
    int active = GetActiveCount();
    waitingFrom_ = 0;
    const auto visit = [&](CDownload& d) {
        d.Kill();
        // A worker just started shows "Waiting in queue" until it runs: Start
        // refuses it, and only a worker that Start did start is counted.
        if (active < m_LimitSettings.MaxActive && d.GetState() == kStateWaitingInQueue && d.Start())
            ++active;
    };
    if (everyDownload) {
        tickWatch_.running.clear();
        tickWatch_.waiting.clear();
        for (int i = 0, count = GetCount(); i < count; ++i) {
            CDownload* d = GetDownload(i);
            if (!d) break;
            visit(*d);
            if (d->Record().IsActive())
                tickWatch_.running.push_back(d->GetId());
            else if (d->GetState() == kStateWaitingInQueue)
                tickWatch_.waiting.push_back(d->GetId());
        }
    } else {
        for (const DownloadId id : tickWatch_.running)
            if (CDownload* d = FindById(id)) visit(*d);
        for (std::size_t i = 0; i < tickWatch_.waiting.size() && active < m_LimitSettings.MaxActive; ++i)
            if (CDownload* d = FindById(tickWatch_.waiting[i])) visit(*d);
    }

    const std::time_t now = platform::GetClock().Now();
    const ProgramSettings& program = m_ProgramSettings;
    if (active != 0)
        lastActiveTime_ = now;
    else if (program.ExitNoActive && Seconds(lastActiveTime_, now) > program.ExitNoActiveTime)
        ExitRule("Exit on LastActiveTime");
    if (program.ExitNoData && Seconds(GetLastReceiveTime(), now) > program.ExitNoDataTime)
        ExitRule("Exit on LastWriteTime");

    const std::int32_t sinceSave = Seconds(lastSaveTime_, now);
    if (everyDownload) {
        // A download that ends, or one whose settings change, counts as a
        // change, so it is seen here.
        bool error = false;
        for (int i = GetCount() - 1; i >= 0; --i) {
            CDownload* d = GetDownload(i);
            if (!d) continue;
            const int state = d->GetState();
            if (state == kStateOk && d->GetGeneral().DeleteAfterDownload && !d->Record().IsActive())
                DeleteDownload(i);
            else if (state == kStateError)
                error = true;
        }
        tickWatch_.error = error;
        tickWatch_.seenChanges = changes;
        tickWatch_.seenCount = GetCount();
        tickWatch_.lookAgain = false;
    }
    const bool error = tickWatch_.error;

    if (program.AutoSave && sinceSave / 60 >= program.AutoSaveInterval) AutoSave();
    // A change is saved at once, not only at the interval: after a crash the
    // queue file still names every download whose partial file is on disk.
    const std::int64_t tickMs = platform::GetClock().MonotonicMs();
    if (!pathName_.empty() && saveSchedule_.Due(IsModified() != 0, program.AutoSave != 0, tickMs)) {
        OnSaveDocument(pathName_);
        saveSchedule_.Saved(tickMs, platform::GetClock().MonotonicMs());
    }

    if (active == 0 && previousActiveCount_ != 0)
        PlaySoundEventIfEnabled(program, "HalvoCompleted");
    previousActiveCount_ = active;

    if (view_) view_->SetTrayIcon(error ? 156 : (active != 0 || GetCount() == 0) ? 154 : 155);
    return trace.Result(1);
}
