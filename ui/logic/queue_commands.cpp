/*
 * Counts or acts on downloads picked by a condition. The three commands share one pattern: Chosen
 * gathers the matches, a nonzero flag queues or pauses them, and the number gathered is returned.
 * Flag 0 therefore gives the count that flag 1 would act on at that moment.
 */
#include "ui/logic/queue_commands.h"

#include "engine/download.h"
#include "engine/download_state.h"
#include "queue/halvo_doc.h"

namespace {

// Waiting is tested apart from active, because a download in the queue must not be queued a second
// time.
bool Idle(const CDownload& d) { return !d.Record().IsActive() && d.GetState() != kStateWaitingInQueue; }

// The downloads chosen, gathered first: queueing one may start a worker
// that adds downloads of its own.
std::vector<CDownload*> Chosen(CHalvoDoc& doc, const DownloadChoice& chosen) {
    std::vector<CDownload*> out;
    for (int i = 0, n = doc.GetCount(); i < n; ++i)
        if (CDownload* d = doc.GetDownload(i); d && chosen(*d)) out.push_back(d);
    return out;
}

}  // namespace

bool IsFailed(const CDownload& d) { return Idle(d) && d.GetState() == kStateError; }
bool IsFinished(const CDownload& d) { return Idle(d) && d.GetState() == kStateOk; }

int RestartDownloads(CHalvoDoc& doc, int flag, const DownloadChoice& chosen) {
    // Idle runs first, so the caller's condition sees idle downloads only. It must hold a
    // callable: an empty std::function throws when called.
    const std::vector<CDownload*> picked = Chosen(doc, [&](const CDownload& d) { return Idle(d) && chosen(d); });
    if (flag)
        for (CDownload* d : picked) d->Queue();
    return static_cast<int>(picked.size());
}

int StartAll(CHalvoDoc& doc, int flag) {
    return RestartDownloads(doc, flag, [](const CDownload& d) { return d.GetState() != kStateOk; });
}

int PauseAll(CHalvoDoc& doc, int flag) {
    const std::vector<CDownload*> picked =
        Chosen(doc, [](const CDownload& d) { return d.Record().IsActive() || d.GetState() == kStateWaitingInQueue; });
    if (flag)
        for (CDownload* d : picked) d->Pause();
    return static_cast<int>(picked.size());
}
