#include "queue/halvo_doc.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/download.h"
#include "engine/engine_context.h"
#include "engine/file_url.h"
#include "engine/state_changes.h"
#include "engine/sound_event.h"
#include "engine/user_interface.h"
#include "engine/worker.h"
#include "engine/worker_reaper.h"
#include "log/trace.h"
#include "text/format.h"
#include "net/traffic.h"
#include "platform/clock.h"
#include "queue/doc_trace.h"
#include "queue/queue_view.h"
#include "resources/strings.h"

namespace {

// Does not own the document: the constructor sets it and the destructor clears it, so GetHalvoDoc
// gives null outside that time.
std::atomic<CHalvoDoc*> g_doc{nullptr};


}  // namespace

CHalvoDoc* GetHalvoDoc() { return g_doc.load(); }

CHalvoDoc::CHalvoDoc() {
    DocTraceScope trace(8, "CHalvoDoc::CHalvoDoc");
    g_doc.store(this);
    SetDownloadDocument(this);
    view_ = nullptr;
    rows_.SetFormat(RowFormatOf(Settings().columns));
    modified_ = 1;
    // The program starts in high priority, which has no limit: a first
    // allowance of 100000 bytes would throttle the first second of every run.
    SetTrafficAllowance(-1);
}

CHalvoDoc::~CHalvoDoc() {
    DocTraceScope trace(8, "CHalvoDoc::~CHalvoDoc");
    ClearSlotFreedListener(this);
    PlaySoundEventIfEnabled(Settings().program, "HalvoExit");
    StopWorkers();
    for (int i = GetCount() - 1; i >= 0; --i) DeleteDownload(i);
    file_.SetPathName({});
    // Every wait of a worker watches its stop, so the killed ones end at once;
    // none is left running past the document.
    if (!worker_reaper::JoinAll(std::chrono::seconds(10)))
        Trace(1, kDocTraceTag, "!!!A download thread did not end", kindError);
    SetDownloadDocument(nullptr);
    g_doc.store(nullptr);
}

void CHalvoDoc::StopWorkers() {
    // A worker that is left to run out after its download is destroyed still
    // reads the document; stopped here, most end at once (every wait watches
    // the stop event) and are gone before the document is.
    for (int i = 0, n = GetCount(); i < n; ++i)
        if (CDownload* d = GetDownload(i); d && d->Record().IsActive()) d->Pause();
    // Bounds the wait, so a worker that does not end cannot hold up the exit for more than about
    // three seconds. It uses the steady clock, not the program's clock behind Now, which may be
    // replaced.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (GetActiveCount() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

int CHalvoDoc::GetCount() const {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    return static_cast<int>(downloads_.size());
}

// Gives null for an index out of range, so loops can go on when the list has become shorter. The
// lock covers only the look-up: the pointer stays owned by the list and is dead once the download
// is deleted.
CDownload* CHalvoDoc::GetDownload(int index) const {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    if (index < 0 || index >= static_cast<int>(downloads_.size())) return nullptr;
    return downloads_[static_cast<std::size_t>(index)].get();
}

CDownload* CHalvoDoc::FindById(DownloadId id) const {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second.download;
}

// Tries hint first, which saves the walk when the download has not moved. The id index then rules
// out unknown ids before the list is searched.
int CHalvoDoc::IndexOf(DownloadId id, int hint) const {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    const int n = static_cast<int>(downloads_.size());
    if (hint >= 0 && hint < n && downloads_[static_cast<std::size_t>(hint)]->GetId() == id) return hint;
    if (!byId_.count(id)) return -1;
    for (int i = 0; i < n; ++i)
        if (downloads_[static_cast<std::size_t>(i)]->GetId() == id) return i;
    return -1;
}

// The caller must hold listMutex_. The hash is stored with the entry because the address may
// change later, and UnindexUrl needs the old hash to find the old entry.
void CHalvoDoc::IndexUrl(CDownload* download) {
    const std::size_t hash = std::hash<std::string>{}(download->Record().GetUrl());
    byId_[download->GetId()] = {download, hash};
    byUrl_.emplace(hash, download->GetId());
}

void CHalvoDoc::UnindexUrl(DownloadId id) {
    const auto it = byId_.find(id);
    if (it == byId_.end()) return;
    // Several downloads can share a hash, so the entry to remove is picked by id within that
    // range.
    auto [first, last] = byUrl_.equal_range(it->second.urlHash);
    for (; first != last; ++first) {
        if (first->second == id) {
            byUrl_.erase(first);
            break;
        }
    }
    byId_.erase(it);
}

int CHalvoDoc::FindUrl(std::string_view url) const {
    DocTraceScope trace(8, "CHalvoDoc::FindUrl");
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    // Only a download indexed under the same hash can have this address; its
    // position is then looked for (rare: most look-ups find nothing).
    auto [first, last] = byUrl_.equal_range(std::hash<std::string_view>{}(url));
    // Equal hashes do not prove equal addresses, so the text is compared as well. When several
    // downloads have the address, the lowest position wins. IndexOf locks listMutex_ again, which
    // works because the mutex is recursive.
    int found = -1;
    for (; first != last; ++first) {
        const Indexed& entry = byId_.at(first->second);
        if (entry.download->Record().GetUrl() != url) continue;
        const int index = IndexOf(first->second);
        if (index >= 0 && (found < 0 || index < found)) found = index;
    }
    return trace.Result(found);
}

int CHalvoDoc::NewDownload(const char* url) {
    DocTraceScope trace(8, "CHalvoDoc::NewDownload(LPCSTR)");
    if (!url || FindUrl(url) >= 0) return trace.Result(0);
    return trace.Result(AddDownload(NewDownloadSettings(url)));
}

int CHalvoDoc::AddDownload(const DownloadSettingsBlock& settings) {
    return NewDownload(new CDownload(nullptr, nullptr, &settings));
}

int CHalvoDoc::NewDownload(CDownload* download) {
    DocTraceScope trace(8, "CHalvoDoc::NewDownload(CDownload*)");
    if (!download) return trace.Result(0);
    MakeFolderAbsolute(*download);
    {
        std::lock_guard<std::recursive_mutex> lock(listMutex_);
        downloads_.emplace_back(download);
        IndexUrl(download);
    }
    // Outside the list lock: Queue asks CanStart, which counts the list.
    if (download->GetState() != kStateOk && download->GetGeneral().AutoStart) download->Queue();
    download->UpdateView();
    SetModifiedFlag();
    TraceFormat(1, kDocTraceTag, "New download %s", kindInfo, download->Record().GetUrl().c_str());
    return trace.Result(1);
}

// Moves the download out of the list and both indexes in one locked step and hands ownership to
// the caller; null for a bad index.
std::unique_ptr<CDownload> CHalvoDoc::TakeDownload(int index) {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    if (index < 0 || index >= static_cast<int>(downloads_.size())) return nullptr;
    auto it = downloads_.begin() + index;
    std::unique_ptr<CDownload> d = std::move(*it);
    downloads_.erase(it);
    UnindexUrl(d->GetId());
    return d;
}

void CHalvoDoc::DeleteDownload(int index) {
    DocTraceScope trace(8, "CHalvoDoc::DeleteDownload");
    std::unique_ptr<CDownload> d = TakeDownload(index);
    if (!d) return;
    commands_.Forget(d->GetId());
    rows_.Forget(d->GetId());
    // Destroyed outside the list lock: a worker being stopped may still be
    // adding downloads of its own.
    d.reset();
    if (view_) view_->DeleteRow(index);
    SetModifiedFlag();
}

void CHalvoDoc::DeleteContents() {
    DocTraceScope trace(8, "CHalvoDoc::DeleteContents");
    for (int i = GetCount() - 1; i >= 0; --i) DeleteDownload(i);
}

bool CHalvoDoc::SwapDownloads(int index, int other) {
    {
        std::lock_guard<std::recursive_mutex> lock(listMutex_);
        const int n = static_cast<int>(downloads_.size());
        // Only neighbours can be swapped. The indexes need no update because they hold ids and
        // pointers, not positions.
        if (index < 0 || other < 0 || index >= n || other >= n || (index - other != 1 && other - index != 1))
            return false;
        std::swap(downloads_[static_cast<std::size_t>(index)], downloads_[static_cast<std::size_t>(other)]);
    }
    // The order is part of the saved queue.
    SetModifiedFlag();
    return true;
}

int CHalvoDoc::GetActiveCount() const {
    DocTraceScope trace(9, "CHalvoDoc::GetActiveCount");
    return trace.Result(ProgramEngine().Running());
}

bool CHalvoDoc::CanStart() const {
    DocTraceScope trace(8, "CHalvoDoc::CanStart");
    // Also asked by workers (a download queued by FTP expansion).
    return trace.Result(GetActiveCount() < MaxActive() ? 1 : 0) != 0;
}

int CHalvoDoc::ChangeDownload(DownloadId id, const DownloadSettingsBlock& settings) {
    DocTraceScope trace(9, "CHalvoDoc::Setup");
    CDownload* d = FindById(id);
    if (!d) return trace.Result(0);
    d->Record().SetSettingsBlock(settings);
    if (!d->Record().IsActive()) {
        d->SetUrl();
        if (d->GetGeneral().AutoStart) d->Queue();
    }
    SetModifiedFlag(1);
    d->UpdateView();
    rows_.ResetTexts(id);
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    UnindexUrl(id);  // the sheet may have changed the address
    IndexUrl(d);
    return trace.Result(1);
}
