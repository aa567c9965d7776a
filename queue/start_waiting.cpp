// The scheduler between its ticks: a slot freed by a worker's end goes to
// the next waiting download at once.
#include "engine/download.h"
#include "engine/state_changes.h"
#include "queue/halvo_doc.h"
#include "queue/queue_view.h"

void CHalvoDoc::SetView(IQueueView* view) {
    ClearSlotFreedListener(this);
    view_ = view;
    if (!view) return;
    SetSlotFreedListener(this, [this, view] {
        slotFreed_.store(true);
        view->PostSlotFreed();
    });
}

void CHalvoDoc::StartWaiting() {
    if (!slotFreed_.exchange(false)) return;
    const int maxActive = m_LimitSettings.MaxActive;
    int active = GetActiveCount();
    // Downloads before waitingFrom_ were not waiting when last looked at;
    // one that waits again since is the tick's.
    for (int count = GetCount(); active < maxActive && waitingFrom_ < count; ++waitingFrom_) {
        CDownload* d = GetDownload(waitingFrom_);
        if (!d) break;
        // Start refuses a download whose worker has only just begun.
        if (d->GetState() == kStateWaitingInQueue && d->Start()) ++active;
    }
}
