#pragma once
// The queue document: the ordered list of downloads with the program-wide
// settings, the commands on the selection, the one-second scheduler tick and
// the queue files. Exactly one exists while the program runs (GetHalvoDoc).
//
// Threads: everything runs on the thread that owns the document (the UI
// thread, or halvo-get's main loop), except that workers may append downloads
// (FTP expansion), ask CanStart and set the modified flag. The list is
// guarded for that; only the owning thread removes downloads, so a pointer it
// reads from the list stays valid until it removes that download itself.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/download_document.h"
#include "queue/queue_text.h"
#include "queue/row_model.h"
#include "queue/save_schedule.h"
#include "queue/tick_watch.h"
#include "settings/settings_groups.h"

class CDownload;
class IOptionsSheet;
class IQueueView;

class CHalvoDoc : public IDownloadDocument {
public:
    // Sets the process-wide pointer, loads the ten groups, sets the allowance.
    CHalvoDoc();
    // Saves the ten groups (unless switched off), plays "HalvoExit", destroys
    // every download, clears the pointer.
    ~CHalvoDoc() override;
    CHalvoDoc(const CHalvoDoc&) = delete;
    CHalvoDoc& operator=(const CHalvoDoc&) = delete;

    // The program-wide settings, also the initial values of new downloads.
    // Read freely on the document's thread; changed there only inside
    // ChangeSettings, since workers read copies at any time.
    GeneralSettings m_GeneralSettings;
    UrlSettings m_UrlSettings;
    FtpSettings m_FtpSettings;
    ProxySettings m_ProxySettings;
    ProgramSettings m_ProgramSettings;
    LogSettings m_LogSettings;
    LimitSettings m_LimitSettings;
    MonitorSettings m_MonitorSettings;
    HttpSettings m_HttpSettings;
    ColumnSettings m_ColumnSettings;
    template <class F>
    void ChangeSettings(F change) {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        change();
        NoteSettingsChanged();
        tickWatch_.LookAgain();
    }
    void SaveAllSettings() const;
    // halvo-get runs with values of its own and leaves the user's store alone.
    void SetSaveSettingsOnExit(bool on) { saveSettingsOnExit_ = on; }
    // The five travelling groups, as a new download or a queue block starts from.
    DownloadSettingsBlock ProgramWideBlock() const;

    // --- what a download reads of its document (copies, under the guard)
    GeneralSettings GetGeneralSettings() const override;
    UrlSettings GetUrlSettings() const override;
    FtpSettings GetFtpSettings() const override;
    ProxySettings GetProxySettings() const override;
    HttpSettings GetHttpSettings() const override;
    ProgramSettings GetProgramSettings() const override;
    LogSettings GetLogSettings() const override;
    ColumnSettings GetColumnSettings() const override;

    // --- the list
    int GetCount() const;
    // The download at index, or nullptr past the end.
    CDownload* GetDownload(int index) const;
    // The download with this id, or nullptr when it is gone. On the document's
    // thread the pointer stays valid until that thread removes the download.
    CDownload* FindById(DownloadId id) const;
    // Its index, or -1 when gone; hint (the row it was last seen at) is tried
    // first, so a view that keeps its rows' hints finds most in one step.
    int IndexOf(DownloadId id, int hint = -1) const;
    int NewDownload(const char* url);
    int NewDownload(CDownload* download) override;  // takes ownership
    // Folder rules (download_folder.cpp): a download's empty or relative
    // folder is made absolute below the program-wide folder (the current
    // folder while that is not absolute) when it is added; a folder chosen
    // with Browse is the program-wide folder from then on, and stored.
    void MakeFolderAbsolute(CDownload& download);
    std::string NewDownloadBase() const;
    void RememberFolder(const std::string& folder);
    int FindUrl(std::string_view url) const override;
    void DeleteDownload(int index);
    void DeleteContents();
    // "Move up" / "Move down" of the view: swaps two neighbouring downloads.
    bool SwapDownloads(int index, int other);
    // Running workers (the process has one document); a number kept by the
    // workers' start and end, so asking does not walk the list.
    int GetActiveCount() const override;
    bool CanStart() const override;

    // --- commands: flag 0 counts, flag 1 acts; both give the count
    void GetStates();
    // Deletes the downloads chosen picks (after asking, unless shiftHeld).
    int DeleteWhere(int flag, bool shiftHeld, const std::function<bool(const CDownload&)>& chosen);
    int Start(int flag, bool controlHeld);
    int Pause(int flag);
    int Delete(int flag, bool shiftHeld);
    int DeleteSuccessful(int flag, bool shiftHeld);
    int Setup(int flag);
    int ViewLog(int flag);
    int DownloadOpen(int flag);
    int DownloadGoto(int flag);
    CDownload* GetFocused() const { return focused_; }
    // "&Options": the options dialog over copies of the program-wide groups;
    // on OK they are taken, saved and applied. 1 when the user confirmed.
    int OnOptions(IOptionsSheet& sheet);

    // --- clipboard: the address on it as a new download (Paste URL, the
    // monitor with checkExtensions). 1 when it passed every test.
    int Paste(int add, int checkExtensions);
    // A text dropped on the list: 1 when it is an address of a file (added,
    // or its sheet cancelled), 0 when it is refused.
    int DropUrl(const std::string& text);

    // --- the scheduler tick, once a second
    int TimerProcess();
    // Between ticks, after a worker ended (the view is told by
    // PostSlotFreed): the downloads waiting in the queue are started in its
    // order while fewer than MaxActive run. Nothing else of the tick (the
    // allowance, the exit rules, saving) runs here.
    void StartWaiting();
    int GetTrafficMode() const { return trafficMode_; }
    // Takes effect at once: a limited mode starts with one second's worth.
    void SetTrafficMode(int mode);
    // Bytes received during the last tick (the status bar's speed).
    std::int64_t GetLastTickBytes() const { return lastTickBytes_; }

    // --- queue files
    // folder: the queue file's, below which its empty and relative download
    // folders are resolved (empty: below NewDownloadBase()).
    bool LoadQueue(std::string_view text, const std::string& folder = std::string());
    // True when the last LoadQueue left something of its text out: a block
    // cut off before its address, or invalid lines the user chose to skip.
    // Saving over that file would lose what was left out.
    bool LastLoadLeftSomethingOut() const { return loadLeftOut_; }
    // The queue text of the whole list, handed to write in pieces of about
    // kSavePiece bytes, so that a long queue is never held whole as text.
    // false when write refused a piece.
    static constexpr std::size_t kSavePiece = 256 * 1024;
    bool SaveQueue(const std::function<bool(std::string_view piece)>& write);
    bool OnOpenDocument(const std::string& path);
    bool OnSaveDocument(const std::string& path);
    // Merges a queue file into the open queue; false when it could not be read.
    bool MergeFile(const std::string& path);
    bool ImportList(const std::string& path);
    void AutoSave();
    // When a change is saved (TimerProcess saves it at the next tick).
    CSaveSchedule& SaveSchedule() { return saveSchedule_; }
    // Auto-saves when asked to; true when nothing unsaved is left (otherwise
    // the frame asks the user).
    bool CanCloseFrame();
    bool OnNewDocument();

    // --- document state
    int IsModified() const { return modified_.load(std::memory_order_acquire); }
    void SetModifiedFlag(int modified = 1) override { modified_.store(modified, std::memory_order_release); }
    const std::string& GetPathName() const { return pathName_; }
    // No download writes into the file of this name (queue_file.cpp).
    void SetPathName(const std::string& path);
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title);
    std::time_t GetLastSaveTime() const { return lastSaveTime_; }

    // The rows as the view shows them (selection, display cache, budgets).
    CRowModel& Rows() { return rows_; }
    const CRowModel& Rows() const { return rows_; }

    // The view and tray of the window; null before it exists and after.
    void SetView(IQueueView* view);
    IQueueView* GetView() const { return view_; }

private:
    std::unique_ptr<CDownload> TakeDownload(int index);
    void ExitRule(const char* traceText);
    void StopWorkers();
    std::int64_t TrafficLimit() const;

    mutable std::mutex settingsMutex_;
    mutable std::recursive_mutex listMutex_;
    std::vector<std::unique_ptr<CDownload>> downloads_;
    // listMutex_: the downloads by id, and by the hash of their address as
    // it was when indexed (NewDownload, Setup), so FindUrl does not walk the list.
    struct Indexed {
        CDownload* download;
        std::size_t urlHash;
    };
    std::unordered_map<DownloadId, Indexed> byId_;
    std::unordered_multimap<std::size_t, DownloadId> byUrl_;
    void IndexUrl(CDownload* download);
    void UnindexUrl(DownloadId id);
    CRowModel rows_;

    CDownload* focused_ = nullptr;
    IQueueView* view_ = nullptr;
    int trafficMode_ = 2;
    std::time_t lastSaveTime_ = 0;
    CSaveSchedule saveSchedule_;
    std::time_t lastActiveTime_ = 0;
    int previousActiveCount_ = 0;
    TickWatch tickWatch_;
    // StartWaiting: set by a worker's end; the queue's index up to which no
    // download waits (since the last tick, which goes back to the start).
    std::atomic<bool> slotFreed_{false};
    int waitingFrom_ = 0;
    std::int64_t totalAtPreviousTick_ = 0;
    std::int64_t lastTickBytes_ = 0;
    std::atomic<int> modified_{1};
    std::string pathName_;
    bool loadLeftOut_ = false;
    bool loadResolvedFolders_ = false;  // the last load made relative folders absolute
    std::string title_;
    bool saveSettingsOnExit_ = true;
};

// The process-wide document, or nullptr when none exists.
CHalvoDoc* GetHalvoDoc();
