#pragma once
// The log window of one download: a modeless frame with a report list of the
// download log's lines that follows new lines while the end is in view. The
// log only posts its change notice; the window reads the lines under the
// log's lock on the user-interface thread.

#include <wx/frame.h>
#include <wx/listctrl.h>

#include <atomic>
#include <memory>
#include <vector>

#include "engine/download_id.h"
#include "log/log.h"
#include "log/log_rows.h"

class CDownload;
class CDownloadRecord;
class wxTimer;

class CLogListCtrl : public wxListCtrl {
public:
    CLogListCtrl(wxWindow* parent, std::vector<LogRow>& rows);
    void MakeColumns();
    void FitLastColumn();
    // The whole text of a line that its column cuts with "...", else empty:
    // what the pointer over the line shows.
    wxString WholeLineTip(long item, const wxWindow& rows) const;
    // For the desktop tests (HALVO_TEST_LOG_DUMP): the lines in sight, where
    // they are on the screen, whether they are cut, the line under the
    // pointer's last move and the tooltip shown.
    void DumpLines() const;

private:
    // The child window that draws the rows (the other one is the header).
    wxWindow* RowsWindow() const;

    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    int OnGetItemImage(long item) const override { return OnGetItemColumnImage(item, 0); }

    std::vector<LogRow>& rows_;
    long pointed_ = -1;
};

class CLogWindow : public wxFrame, public ILogView {
public:
    // The download's log window opens when it is closed and closes when it is
    // open (View log).
    static void Toggle(CDownload& download, wxWindow* parent);
    static CLogWindow* Find(DownloadId id);
    // Closes the windows of downloads that are no longer in the queue.
    static void CloseOrphans();
    // Closes every log window and lets go of its download at once (the main
    // window is going, and the document after it).
    static void CloseAll();

    ~CLogWindow() override;

    // ILogView: any thread; they only queue work for the window.
    void PostLogChanged(CDownloadLog* log, int what) override;
    void LogUnbound(CDownloadLog* log) override;

    // The list's rows (tests).
    const std::vector<LogRow>& Rows() const { return rows_; }
    CLogListCtrl* List() const { return list_; }

private:
    CLogWindow(wxWindow* parent, CDownload& download);
    void OnLogChanged();
    void Copy();
    void ClearAll();
    void SelectAll();
    void ShowRecord(long item);
    void OnClose(wxCloseEvent& event);
    // Unbinds from the log and lets go of the download; the window shows nothing more.
    void Detach();

    DownloadId id_;
    std::shared_ptr<CDownloadRecord> record_;  // keeps the log alive while the window shows it
    CDownloadLog& log_;
    CLogRows builder_;
    std::vector<LogRow> rows_;
    CLogListCtrl* list_ = nullptr;
    wxTimer* orphanTimer_ = nullptr;
    bool columnsMade_ = false;
    bool unbinding_ = false;
    std::atomic<bool> posted_{false};
    std::atomic<int> trimmed_{0};
};
