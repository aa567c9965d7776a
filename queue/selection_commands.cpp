/*
 * Carries out the user's commands on the selected downloads. GetStates first copies the view's
 * selection into the row model and the focused row into focused_, and the commands then walk the
 * document and ask the row model, not the view. With flag 0, Start, Pause and the delete commands
 * change no download and return how many they would affect; otherwise they act and return how many
 * they handled.
 */
#include "queue/selection_commands.h"

#include "engine/download.h"
#include "engine/user_interface.h"
#include "queue/doc_trace.h"
#include "queue/halvo_doc.h"
#include "queue/queue_view.h"
#include "resources/strings.h"

void CSelectionCommands::GetStates() {
    DocTraceScope trace(9, "CHalvoDoc::GetStates");
    IQueueView* view = doc_.GetView();
    // Without a view or a new selection, the flags and focus from the last look stay in force.
    if (!view || !view->IsSelectionChanged()) return;
    view->ClearSelectionChanged();
    // Stays kNoDownload when no row has the focus.
    focused_ = kNoDownload;
    for (int row = doc_.GetCount() - 1; row >= 0; --row) {
        CDownload* d = doc_.GetDownload(row);
        if (!d) continue;
        doc_.Rows().SetSelected(d->GetId(), view->IsRowSelected(row));
        if (view->IsRowFocused(row)) focused_ = d->GetId();
    }
}

DownloadId CSelectionCommands::Focused() {
    GetStates();
    return focused_;
}

// The ids come in reverse queue order, last row first.
std::vector<DownloadId> CSelectionCommands::Selected() {
    GetStates();
    std::vector<DownloadId> chosen;
    for (int i = doc_.GetCount() - 1; i >= 0; --i)
        if (CDownload* d = doc_.GetDownload(i); d && doc_.Rows().IsSelected(d->GetId())) chosen.push_back(d->GetId());
    return chosen;
}

// With MaxActive 3, two downloads running and three idle ones selected, the first starts and the
// other two are set to wait in the queue; the result is 3. With pastLimit all three are started.
int CSelectionCommands::Start(int flag, StartOptions options) {
    DocTraceScope trace(9, "CHalvoDoc::Start");
    int running = doc_.GetActiveCount();
    GetStates();
    int count = 0;
    for (int i = 0, n = doc_.GetCount(); i < n; ++i) {
        CDownload* d = doc_.GetDownload(i);
        if (!d || !doc_.Rows().IsSelected(d->GetId())) continue;
        const int state = d->GetState();
        const bool active = d->Record().IsActive();
        // A row already waiting is skipped and not counted, unless pastLimit lets it jump the
        // queue. An active row is never taken.
        if (!((!active && state != kStateWaitingInQueue) ||
              (options.pastLimit && state == kStateWaitingInQueue)))
            continue;
        if (flag) {
            if (running < doc_.Settings().limits.MaxActive || options.pastLimit) {
                d->Start();
                ++running;
            } else {
                d->SetState(kStateWaitingInQueue);
            }
        }
        ++count;
    }
    return trace.Result(count);
}

int CSelectionCommands::Pause(int flag) {
    DocTraceScope trace(9, "CHalvoDoc::Pause");
    GetStates();
    int count = 0;
    for (int i = 0, n = doc_.GetCount(); i < n; ++i) {
        CDownload* d = doc_.GetDownload(i);
        if (!d || !doc_.Rows().IsSelected(d->GetId())) continue;
        // Waiting rows can be paused too, which takes more than the active check alone.
        if (!d->Record().IsActive() && d->GetState() != kStateWaitingInQueue) continue;
        if (flag) d->Pause();
        ++count;
    }
    return trace.Result(count);
}

// The first pass only counts, so the user is not asked when nothing matches. A declined question
// returns 0.
int CSelectionCommands::DeleteWhere(int flag, bool withoutAsking,
                                    const std::function<bool(const CDownload&)>& chosen) {
    DocTraceScope trace(9, "CHalvoDoc::Delete");
    int count = 0;
    for (int i = doc_.GetCount() - 1; i >= 0; --i) {
        CDownload* d = doc_.GetDownload(i);
        if (d && chosen(*d)) ++count;
    }
    if (!flag || count == 0) return trace.Result(count);

    if (!withoutAsking && !AskYesNo(LoadText(1055))) return trace.Result(0);
    if (IQueueView* view = doc_.GetView()) view->SetRedraw(false);
    // Counted afresh, because chosen is asked again after the question and a download's state may
    // have changed meanwhile.
    count = 0;
    // Going from the end keeps the indexes still to be visited valid when a row is removed.
    for (int i = doc_.GetCount() - 1; i >= 0; --i) {
        CDownload* d = doc_.GetDownload(i);
        if (!d || !chosen(*d)) continue;
        ++count;
        doc_.DeleteDownload(i);
    }
    if (IQueueView* view = doc_.GetView()) {
        view->SetRedraw(true);
        view->InvalidateAll();
    }
    return trace.Result(count);
}

int CSelectionCommands::Delete(int flag, bool withoutAsking) {
    GetStates();
    return DeleteWhere(flag, withoutAsking, [this](const CDownload& d) { return doc_.Rows().IsSelected(d.GetId()); });
}

// Takes every download in kStateOk, selected or not.
int CSelectionCommands::DeleteSuccessful(int flag, bool withoutAsking) {
    GetStates();
    return DeleteWhere(flag, withoutAsking, [](const CDownload& d) { return d.GetState() == kStateOk; });
}
