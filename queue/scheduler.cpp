#include "queue/scheduler.h"

#include <algorithm>

#include <cstdint>

#include "engine/download.h"
#include "engine/download_document.h"
#include "engine/engine_context.h"
#include "engine/sound_event.h"
#include "engine/state_changes.h"
#include "engine/user_interface.h"
#include "engine/worker.h"
#include "text/format.h"
#include "net/traffic.h"
#include "platform/clock.h"
#include "queue/doc_trace.h"
#include "queue/halvo_doc.h"
#include "queue/queue_view.h"
#include "queue/row_texts.h"
#include "resources/strings.h"

namespace {


// Seconds and counts compare as signed 32-bit numbers, as the settings hold them.
std::int32_t Seconds(std::time_t from, std::time_t to) { return static_cast<std::int32_t>(to - from); }

}  // namespace

void CScheduler::UpdateTrayTooltip(IQueueView& view) {
    const RowFormat format = RowFormatOf(doc_.Settings().columns);
    CDownload* focused = doc_.FindById(doc_.Commands().GetFocused());
    std::string tip = focused ? RowStatusLine(focused->Snapshot(), format)
                              : FormatRuntime(LoadText(154).c_str(), doc_.File().GetTitle().c_str());
    int running = 0;
    std::int64_t done = 0;
    std::int64_t total = 0;
    for (const DownloadId id : tickWatch_.running) {
        const CDownload* d = doc_.FindById(id);
        if (!d || !d->Record().IsActive()) continue;
        ++running;
        if (const std::int64_t size = d->Record().GetTotalSize(); size > 0) {
            total += size;
            done += std::min(d->Record().GetLocalSize(), size);
        }
    }
    if (const std::string line = ActiveTotalLine(running, done, total, format); !line.empty()) tip += "\n" + line;
    view.SetTrayTooltip(tip);
}

CScheduler::CScheduler(CHalvoDoc& doc)
    : doc_(doc), lastActiveTime_(platform::GetClock().Now()), startedAtPreviousTick_(ProgramEngine().Started()),
      totalAtPreviousTick_(GetTotalBytesReceived()) {}

std::int64_t CScheduler::TrafficLimit() const {
    switch (trafficMode_) {
    case 0: return doc_.Settings().limits.LimitSuspend;
    case 1: return doc_.Settings().limits.LimitCooperative;
    default: return 100000;
    }
}

void CScheduler::SetTrafficMode(int mode) {
    trafficMode_ = mode;
    SetTrafficAllowance(mode == 2 ? -1 : TrafficLimit());
}

void CScheduler::ExitRule(const char* traceText) {
    Trace(1, kDocTraceTag, traceText, kindInfo);
    doc_.File().AutoSave();
    doc_.SetModifiedFlag(0);
    if (IQueueView* view = doc_.GetView()) view->PostExitCommand();
}

int CScheduler::TimerProcess() {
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

    doc_.Commands().GetStates();

    // Every download when something changed since the last look, else only
    // those that run, and those that wait while a slot is free.
    const std::uint64_t changes = DownloadStateChanges();
    const std::uint64_t settings = SettingsGeneration();
    const bool everyDownload = tickWatch_.Stale(changes, settings, doc_.GetCount());
    int active = doc_.GetActiveCount();
    waitingFrom_ = 0;
    const auto visit = [&](CDownload& d) {
        d.Kill();
        // A worker just started shows "Waiting in queue" until it runs: Start
        // refuses it, and only a worker that Start did start is counted.
        if (active < doc_.Settings().limits.MaxActive && d.GetState() == kStateWaitingInQueue && d.Start())
            ++active;
    };
    if (everyDownload) {
        tickWatch_.running.clear();
        tickWatch_.waiting.clear();
        for (int i = 0, count = doc_.GetCount(); i < count; ++i) {
            CDownload* d = doc_.GetDownload(i);
            if (!d) break;
            visit(*d);
            if (d->Record().IsActive())
                tickWatch_.running.push_back(d->GetId());
            else if (d->GetState() == kStateWaitingInQueue)
                tickWatch_.waiting.push_back(d->GetId());
        }
    } else {
        for (const DownloadId id : tickWatch_.running)
            if (CDownload* d = doc_.FindById(id)) visit(*d);
        for (std::size_t i = 0; i < tickWatch_.waiting.size() && active < doc_.Settings().limits.MaxActive; ++i)
            if (CDownload* d = doc_.FindById(tickWatch_.waiting[i])) visit(*d);
    }

    IQueueView* view = doc_.GetView();
    if (view) UpdateTrayTooltip(*view);

    const std::time_t now = platform::GetClock().Now();
    const ProgramSettings& program = doc_.Settings().program;
    if (active != 0)
        lastActiveTime_ = now;
    else if (program.ExitNoActive && Seconds(lastActiveTime_, now) > program.ExitNoActiveTime)
        ExitRule("Exit on LastActiveTime");
    if (program.ExitNoData && Seconds(GetLastReceiveTime(), now) > program.ExitNoDataTime)
        ExitRule("Exit on LastWriteTime");

    const std::int32_t sinceSave = Seconds(doc_.File().GetLastSaveTime(), now);
    if (everyDownload) {
        // A download that ends, or one whose settings change, counts as a
        // change, so it is seen here.
        bool error = false;
        for (int i = doc_.GetCount() - 1; i >= 0; --i) {
            CDownload* d = doc_.GetDownload(i);
            if (!d) continue;
            const int state = d->GetState();
            if (state == kStateOk && d->GetGeneral().DeleteAfterDownload && !d->Record().IsActive())
                doc_.DeleteDownload(i);
            else if (state == kStateError)
                error = true;
        }
        tickWatch_.error = error;
        tickWatch_.seenChanges = changes;
        tickWatch_.seenSettings = settings;
        tickWatch_.seenCount = doc_.GetCount();
        tickWatch_.lookAgain = false;
    }
    const bool error = tickWatch_.error;

    if (program.AutoSave && sinceSave / 60 >= program.AutoSaveInterval) doc_.File().AutoSave();
    // A change is saved at once, not only at the interval: after a crash the
    // queue file still names every download whose partial file is on disk.
    const std::int64_t tickMs = platform::GetClock().MonotonicMs();
    CSaveSchedule& saves = doc_.File().SaveSchedule();
    if (!doc_.File().GetPathName().empty() && saves.Due(doc_.IsModified() != 0, program.AutoSave != 0, tickMs)) {
        doc_.File().OnSaveDocument(doc_.File().GetPathName());
        saves.Saved(tickMs, platform::GetClock().MonotonicMs());
    }

    // Done when nothing runs after something did: also a download that began
    // and ended between two ticks.
    const std::uint64_t started = ProgramEngine().Started();
    if (active == 0 && (previousActiveCount_ != 0 || started != startedAtPreviousTick_)) {
        PlaySoundEventIfEnabled(program, "HalvoCompleted");
        GetUserInterface().QueueDone();
    }
    previousActiveCount_ = active;
    startedAtPreviousTick_ = started;

    if (view) view->SetTrayIcon(error ? 156 : (active != 0 || doc_.GetCount() == 0) ? 154 : 155);
    return trace.Result(1);
}
