// The scheduler between its ticks: a slot freed by a worker's end goes to
// the next waiting download at once.
#include "engine/download.h"
#include "engine/state_changes.h"
#include "queue/halvo_doc.h"
#include "queue/queue_view.h"
#include "queue/scheduler.h"

void CHalvoDoc::SetView(IQueueView* view) {
    ClearSlotFreedListener(this);
    view_ = view;
    if (!view) return;
    SetSlotFreedListener(this, [this, view] {
        scheduler_.NoteSlotFreed();
        view->PostSlotFreed();
    });
}

void CScheduler::StartWaiting() {
    if (!slotFreed_.exchange(false)) return;
    const int maxActive = doc_.Settings().limits.MaxActive;
    int active = doc_.GetActiveCount();
    // Downloads before waitingFrom_ were not waiting when last looked at;
    // one that waits again since is the tick's.
    for (int count = doc_.GetCount(); active < maxActive && waitingFrom_ < count; ++waitingFrom_) {
        CDownload* d = doc_.GetDownload(waitingFrom_);
        if (!d) break;
        // Start refuses a download whose worker has only just begun.
        if (d->GetState() == kStateWaitingInQueue && d->Start()) ++active;
    }
}
