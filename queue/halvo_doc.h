#pragma once
// The queue document: the ordered list of downloads (CDownloadList), with
// the program-wide settings (CDocumentSettings), the commands on the
// selection (CSelectionCommands), the clipboard and drops (CUrlIntake), the
// one-second scheduler tick (CScheduler) and the queue's file (CQueueFile)
// beside it.
// Exactly one exists while the program runs (GetHalvoDoc).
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
#include <string>
#include <string_view>
#include <functional>
#include <vector>

#include "queue/document_settings.h"
#include "queue/download_list.h"
#include "queue/queue_text.h"
#include "queue/row_model.h"
#include "queue/queue_file.h"
#include "queue/scheduler.h"
#include "queue/selection_commands.h"
#include "queue/url_intake.h"
#include "settings/settings_groups.h"

class CDownload;
struct OptionsPages;
class IQueueView;

class CHalvoDoc : public CDocumentSettings {
public:
    // Sets the process-wide pointer and the allowance (the groups are loaded).
    CHalvoDoc();
    // Plays "HalvoExit", destroys every download, clears the pointer (then
    // the groups are saved, unless switched off).
    ~CHalvoDoc() override;
    CHalvoDoc(const CHalvoDoc&) = delete;
    CHalvoDoc& operator=(const CHalvoDoc&) = delete;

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
    // A new download of this address unless one has it already.
    int NewDownload(const char* url);
    // A new download of these settings (its address among them), at the end
    // of the list, started when its AutoStart says so. 1 when added.
    int AddDownload(const DownloadSettingsBlock& settings);
    int NewDownload(CDownload* download) override;  // takes ownership
    // The settings of a download as its property sheet changed them: taken;
    // one that does not run takes its address anew and starts when its
    // AutoStart says so. 0 when the download is gone.
    int ChangeDownload(DownloadId id, const DownloadSettingsBlock& settings);
    int FindUrl(std::string_view url) const override;
    void DeleteDownload(int index);
    void DeleteContents();
    // "Move up" / "Move down" of the view: swaps two neighbouring downloads.
    bool SwapDownloads(int index, int other);
    // Running workers (the process has one document); a number kept by the
    // workers' start and end, so asking does not walk the list.
    int GetActiveCount() const override;
    bool CanStart() const override;

    // The commands on the selection of the view (Start, Pause, Delete ...).
    CSelectionCommands& Commands() { return commands_; }
    // "&Options": the pages of the options dialog filled from copies of the
    // program-wide groups; the window shows them, and on OK the document
    // takes, saves and applies what the user confirmed.
    void OptionsToEdit(OptionsPages& pages);
    void TakeOptions(OptionsPages& pages);

    // The clipboard and drops as sources of new downloads.
    CUrlIntake& Intake() { return intake_; }
    // The scheduler tick, once a second, and the traffic mode.
    CScheduler& Scheduler() { return scheduler_; }

    // The queue's file: load, save, merge, import, its name.
    CQueueFile& File() { return file_; }
    const CQueueFile& File() const { return file_; }

    // Each sum of the checksum file text (read from source) goes to the
    // downloads whose file name it names; bad lines are shown. Returns the
    // number of downloads that got a sum.
    int AttachChecksums(std::string_view text, const std::string& source);
    // One download per file of the Metalink document text (read from
    // source); false when it is refused (shown), the files left out shown.
    bool ImportMetalink(std::string_view text, const std::string& source);
    std::vector<std::unique_ptr<CDownload>> MetalinkDownloads(std::string_view text, const CDownloadRecord& parent,
                                                              CLog& log) const override;

    // --- document state
    int IsModified() const { return modified_.load(std::memory_order_acquire); }
    void SetModifiedFlag(int modified = 1) override { modified_.store(modified, std::memory_order_release); }
    // Clears the flag, giving what it was (a save takes its snapshot after).
    int TakeModifiedFlag() { return modified_.exchange(0, std::memory_order_acq_rel); }

    // The rows as the view shows them (selection, display cache, budgets).
    CRowModel& Rows() { return rows_; }
    const CRowModel& Rows() const { return rows_; }

    // The view and tray of the window; null before it exists and after.
    void SetView(IQueueView* view);
    IQueueView* GetView() const { return view_; }

private:
    // Indexed by address when added and when the sheet changes a download.
    CDownloadList list_;
    CRowModel rows_;

    IQueueView* view_ = nullptr;
    std::atomic<int> modified_{1};
    CQueueFile file_{*this};
    CSelectionCommands commands_{*this};
    CScheduler scheduler_{*this};
    CUrlIntake intake_{*this};
};

// The process-wide document, or nullptr when none exists.
CHalvoDoc* GetHalvoDoc();
