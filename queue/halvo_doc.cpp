#include "queue/halvo_doc.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/download.h"
#include "engine/engine_context.h"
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

std::atomic<CHalvoDoc*> g_doc{nullptr};


std::time_t Now() { return platform::GetClock().Now(); }

}  // namespace

CHalvoDoc* GetHalvoDoc() { return g_doc.load(); }

CHalvoDoc::CHalvoDoc() {
    DocTraceScope trace(8, "CHalvoDoc::CHalvoDoc");
    g_doc.store(this);
    SetDownloadDocument(this);
    view_ = nullptr;
    m_GeneralSettings.Load();
    m_UrlSettings.Load();
    m_FtpSettings.Load();
    m_ProxySettings.Load();
    m_ProgramSettings.Load();
    m_LogSettings.Load();
    m_LimitSettings.Load();
    m_MonitorSettings.Load();
    m_HttpSettings.Load();
    m_ColumnSettings.Load();
    modified_ = 1;
    lastSaveTime_ = Now();
    lastActiveTime_ = lastSaveTime_;
    focused_ = nullptr;
    previousActiveCount_ = 0;
    trafficMode_ = 2;
    totalAtPreviousTick_ = GetTotalBytesReceived();
    // The program starts in high priority, which has no limit: a first
    // allowance of 100000 bytes would throttle the first second of every run.
    SetTrafficAllowance(-1);
}

CHalvoDoc::~CHalvoDoc() {
    DocTraceScope trace(8, "CHalvoDoc::~CHalvoDoc");
    ClearSlotFreedListener(this);
    if (saveSettingsOnExit_) SaveAllSettings();
    PlaySoundEventIfEnabled(m_ProgramSettings, "HalvoExit");
    StopWorkers();
    for (int i = GetCount() - 1; i >= 0; --i) DeleteDownload(i);
    SetPathName({});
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (GetActiveCount() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void CHalvoDoc::SaveAllSettings() const {
    m_GeneralSettings.Save();
    m_UrlSettings.Save();
    m_FtpSettings.Save();
    m_ProxySettings.Save();
    m_ProgramSettings.Save();
    m_LogSettings.Save();
    m_LimitSettings.Save();
    m_MonitorSettings.Save();
    m_HttpSettings.Save();
    m_ColumnSettings.Save();
}

DownloadSettingsBlock CHalvoDoc::ProgramWideBlock() const {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    DownloadSettingsBlock block;
    block.url = m_UrlSettings;
    block.general = m_GeneralSettings;
    block.ftp = m_FtpSettings;
    block.proxy = m_ProxySettings;
    block.http = m_HttpSettings;
    return block;
}

#define HALVO_SETTINGS_COPY(Type, member)                   \
    Type CHalvoDoc::Get##Type() const {                     \
        std::lock_guard<std::mutex> lock(settingsMutex_);   \
        return member;                                      \
    }
HALVO_SETTINGS_COPY(GeneralSettings, m_GeneralSettings)
HALVO_SETTINGS_COPY(UrlSettings, m_UrlSettings)
HALVO_SETTINGS_COPY(FtpSettings, m_FtpSettings)
HALVO_SETTINGS_COPY(ProxySettings, m_ProxySettings)
HALVO_SETTINGS_COPY(HttpSettings, m_HttpSettings)
HALVO_SETTINGS_COPY(ProgramSettings, m_ProgramSettings)
HALVO_SETTINGS_COPY(LogSettings, m_LogSettings)
HALVO_SETTINGS_COPY(ColumnSettings, m_ColumnSettings)
#undef HALVO_SETTINGS_COPY

int CHalvoDoc::GetCount() const {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    return static_cast<int>(downloads_.size());
}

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

int CHalvoDoc::IndexOf(DownloadId id, int hint) const {
    std::lock_guard<std::recursive_mutex> lock(listMutex_);
    const int n = static_cast<int>(downloads_.size());
    if (hint >= 0 && hint < n && downloads_[static_cast<std::size_t>(hint)]->GetId() == id) return hint;
    if (!byId_.count(id)) return -1;
    for (int i = 0; i < n; ++i)
        if (downloads_[static_cast<std::size_t>(i)]->GetId() == id) return i;
    return -1;
}

void CHalvoDoc::IndexUrl(CDownload* download) {
    const std::size_t hash = std::hash<std::string>{}(download->Record().GetUrl());
    byId_[download->GetId()] = {download, hash};
    byUrl_.emplace(hash, download->GetId());
}

void CHalvoDoc::UnindexUrl(DownloadId id) {
    const auto it = byId_.find(id);
    if (it == byId_.end()) return;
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
    return trace.Result(NewDownload(new CDownload(url)));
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
    // The focus pointer must not outlive its download.
    if (focused_ == d.get()) focused_ = nullptr;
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
    int maxActive;
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        maxActive = m_LimitSettings.MaxActive;
    }
    return trace.Result(GetActiveCount() < maxActive ? 1 : 0) != 0;
}

void CHalvoDoc::GetStates() {
    DocTraceScope trace(9, "CHalvoDoc::GetStates");
    if (!view_ || !view_->IsSelectionChanged()) return;
    view_->ClearSelectionChanged();
    focused_ = nullptr;
    for (int row = GetCount() - 1; row >= 0; --row) {
        CDownload* d = GetDownload(row);
        if (!d) continue;
        rows_.SetSelected(d->GetId(), view_->IsRowSelected(row));
        if (view_->IsRowFocused(row)) focused_ = d;
    }
}

int CHalvoDoc::Start(int flag, bool controlHeld) {
    DocTraceScope trace(9, "CHalvoDoc::Start");
    int running = GetActiveCount();
    GetStates();
    int count = 0;
    for (int i = 0, n = GetCount(); i < n; ++i) {
        CDownload* d = GetDownload(i);
        if (!d || !rows_.IsSelected(d->GetId())) continue;
        const int state = d->GetState();
        const bool active = d->Record().IsActive();
        if (!((!active && state != kStateWaitingInQueue) ||
              (controlHeld && state == kStateWaitingInQueue)))
            continue;
        if (flag) {
            if (running < m_LimitSettings.MaxActive || controlHeld) {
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

int CHalvoDoc::Pause(int flag) {
    DocTraceScope trace(9, "CHalvoDoc::Pause");
    GetStates();
    int count = 0;
    for (int i = 0, n = GetCount(); i < n; ++i) {
        CDownload* d = GetDownload(i);
        if (!d || !rows_.IsSelected(d->GetId())) continue;
        if (!d->Record().IsActive() && d->GetState() != kStateWaitingInQueue) continue;
        if (flag) d->Pause();
        ++count;
    }
    return trace.Result(count);
}

int CHalvoDoc::DeleteWhere(int flag, bool shiftHeld, const std::function<bool(const CDownload&)>& chosen) {
    DocTraceScope trace(9, "CHalvoDoc::Delete");
    int count = 0;
    for (int i = GetCount() - 1; i >= 0; --i) {
        CDownload* d = GetDownload(i);
        if (d && chosen(*d)) ++count;
    }
    if (!flag || count == 0) return trace.Result(count);

    if (!shiftHeld && !AskYesNo(LoadText(1055))) return trace.Result(0);
    if (view_) view_->SetRedraw(false);
    count = 0;
    for (int i = GetCount() - 1; i >= 0; --i) {
        CDownload* d = GetDownload(i);
        if (!d || !chosen(*d)) continue;
        ++count;
        DeleteDownload(i);
    }
    if (view_) {
        view_->SetRedraw(true);
        view_->InvalidateAll();
    }
    return trace.Result(count);
}

int CHalvoDoc::Delete(int flag, bool shiftHeld) {
    GetStates();
    return DeleteWhere(flag, shiftHeld, [this](const CDownload& d) { return rows_.IsSelected(d.GetId()); });
}

int CHalvoDoc::DeleteSuccessful(int flag, bool shiftHeld) {
    GetStates();
    return DeleteWhere(flag, shiftHeld, [](const CDownload& d) { return d.GetState() == kStateOk; });
}

int CHalvoDoc::Setup(int flag) {
    DocTraceScope trace(9, "CHalvoDoc::Setup");
    GetStates();
    if (!focused_) return trace.Result(0);
    if (flag && focused_->Properties()) {
        rows_.ResetTexts(focused_->GetId());
        tickWatch_.LookAgain();  // its own settings may have changed
        std::lock_guard<std::recursive_mutex> lock(listMutex_);
        UnindexUrl(focused_->GetId());  // the sheet may have changed the address
        IndexUrl(focused_);
    }
    return trace.Result(1);
}

int CHalvoDoc::ViewLog(int flag) {
    DocTraceScope trace(9, "CHalvoDoc::ViewLog");
    GetStates();
    int count = 0;
    for (int i = GetCount() - 1; i >= 0; --i) {
        CDownload* d = GetDownload(i);
        if (!d || !rows_.IsSelected(d->GetId())) continue;
        if (flag) d->ViewLog();
        ++count;
    }
    return trace.Result(count);
}

int CHalvoDoc::DownloadOpen(int flag) {
    DocTraceScope trace(9, "CHalvoDoc::DownloadOpen");
    GetStates();
    if (!focused_ || focused_->GetState() != kStateOk) return trace.Result(0);
    if (flag) focused_->OpenFile();
    return trace.Result(1);
}

int CHalvoDoc::DownloadGoto(int flag) {
    DocTraceScope trace(9, "CHalvoDoc::DownloadGoto");
    GetStates();
    if (!focused_) return trace.Result(0);
    if (flag) focused_->OpenFolder();
    return trace.Result(1);
}

void CHalvoDoc::AutoSave() {
    DocTraceScope trace(8, "CHalvoDoc::AutoSave");
    if (IsModified() && !pathName_.empty()) OnSaveDocument(pathName_);
    lastSaveTime_ = Now();
}

bool CHalvoDoc::CanCloseFrame() {
    DocTraceScope trace(8, "CHalvoDoc::CanCloseFrame");
    if (m_ProgramSettings.AutoSave) AutoSave();
    return trace.Result(IsModified() ? 0 : 1) != 0;
}

void CHalvoDoc::SetTitle(const std::string& title) {
    DocTraceScope trace(8, "CHalvoDoc::SetTitle");
    title_ = title;
    if (view_) {
        view_->SetTrayIcon(154);
        view_->SetTrayTooltip(FormatRuntime(LoadText(154).c_str(), title_.c_str()));
    }
}

bool CHalvoDoc::OnNewDocument() {
    DocTraceScope trace(8, "CHalvoDoc::OnNewDocument");
    DeleteContents();
    SetPathName({});
    SetModifiedFlag(0);
    return trace.Result(1) != 0;
}
