#pragma once
// CHalvoView: the download list. A virtual report list whose rows are the
// document's downloads, in the queue's order or sorted by a column, all of
// them or those of one view and filter (ui/logic/row_order.h); texts come
// from each download's display cache, computed when a row is painted.
// Workers only post update notices (wx events), within each download's
// update budget.

#include <wx/listctrl.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/download_id.h"
#include "queue/queue_view.h"
#include "ui/logic/column_layout.h"
#include "ui/logic/row_moves.h"
#include "ui/logic/row_order.h"

class CDownload;
class CHalvoDoc;

wxDECLARE_EVENT(EVT_HALVO_ROW_UPDATE, wxThreadEvent);

// What the view asks of the window around it: the tray and the exit command.
class IViewHost {
public:
    virtual ~IViewHost() = default;
    virtual void SetTrayTooltip(const std::string& text) = 0;
    virtual void SetTrayIcon(int icon) = 0;
    virtual void PostExitCommand() = 0;
};

class CHalvoView : public wxListCtrl, public IQueueView, public IRowList {
public:
    CHalvoView(wxWindow* parent, CHalvoDoc& doc, IViewHost& host);
    ~CHalvoView() override;

    // First showing: the columns, then the refresh tick.
    void OnInitialUpdate();
    // The row pictures as the toolkit draws them at the window's scale now.
    int RowImageCount() const { return GetImages(wxIMAGE_LIST_SMALL)->GetImageCount(); }
    wxBitmap RowImage(int image) const { return GetImages(wxIMAGE_LIST_SMALL)->GetImageBitmapFor(this, image); }
    void RebuildColumns() override;
    void SaveColumnWidths() override;
    void SyncRows();
    void RefreshRow(int row);
    // Stops the tick (before the window closes).
    void StopTimer();
    // One refresh tick: the scheduler, then the visible rows.
    void Tick();

    // Commands of the list (the frame routes them here).
    bool IsCommandEnabled(unsigned command);
    void RunCommand(unsigned command);
    void ShowRowMenu(const wxPoint& at);
    // Paste URL (checkExtensions: the clipboard monitor's, which skips the
    // ignored extensions).
    void PasteUrl(bool checkExtensions);

    // The rows shown: the order, view and filter, and the counts of the views.
    const RowOrderSpec& OrderSpec() const { return spec_; }
    const CRowOrder& Order() const { return order_; }
    void SetOrderSpec(const RowOrderSpec& spec);
    // The header of the column the list is sorted by ("" in the queue's order).
    std::string SortHeader() const;
    // Called when the order, the view or a count may have changed.
    void SetOrderListener(std::function<void()> listener) { orderListener_ = std::move(listener); }

    // A notice from any thread: the download's row needs repainting.
    // Queues a row update when the row model lets the notice through.
    // False when the row's budget refused the notice.
    bool PostUpdate(DownloadId id, bool pastBudget);

    // ---- IQueueView
    bool IsSelectionChanged() override { return selectionChanged_; }
    void ClearSelectionChanged() override { selectionChanged_ = false; }
    bool IsRowSelected(int row) override;
    bool IsRowFocused(int row) override;
    void DeleteRow(int row) override;
    void SetRedraw(bool on) override;
    void InvalidateAll() override;
    void SetTrayTooltip(const std::string& text) override { host_.SetTrayTooltip(text); }
    void SetTrayIcon(int icon) override { host_.SetTrayIcon(icon); }
    void PostExitCommand() override { host_.PostExitCommand(); }
    // Any thread: queues the document's StartWaiting on the UI thread.
    void PostSlotFreed() override;

    // ---- IRowList
    int RowCount() const override { return static_cast<int>(GetItemCount()); }
    bool IsRowSelected(int row) const override;
    void SwapRows(int row, int other) override;

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    int OnGetItemColumnImage(long item, long column) const override;

private:
    void OnTimer(wxTimerEvent& event);
    void OnRowUpdate(wxThreadEvent& event);
    void OnSelectionEvent(wxListEvent& event);
    void OnActivated(wxListEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMouseInput(wxMouseEvent& event);
    void OnKeyInput(wxKeyEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnColumnClick(wxListEvent& event);
    // The queue index a row shows, -1 past the rows.
    int IndexOfRow(long row) const;
    CDownload* RowDownload(long row) const;
    // The row order again when the queue, its states or (live) the sorted
    // values moved on, or force; the selection follows its downloads.
    void UpdateOrder(bool force, bool live = false);
    void UpdateSortIndicator();
    void CopyAddresses();
    // Whether a shown row's download is chosen by pick.
    int CountShown(bool (*pick)(const CDownload&));
    // The download at row, painted first when its flag is clear.
    CDownload* PaintedDownload(long row) const;
    void MoveRows(bool up);
    // The property sheet of a download; its changes go to the document on OK.
    void EditProperties(DownloadId id);
    // The selection, the rows or their states may have changed.
    void MarkChanged();
    bool ComputeEnabled(unsigned command, bool control);

    CHalvoDoc& doc_;
    IViewHost& host_;
    wxTimer timer_;
    std::vector<ShownColumn> columns_;
    std::vector<int> displayColumns_;
    bool selectionChanged_ = true;
    struct CachedRule {
        int generation = -1;
        bool control = false;
        bool enabled = false;
    };
    std::unordered_map<unsigned, CachedRule> enableCache_;
    int generation_ = 0;
    std::uint64_t stateChanges_ = ~std::uint64_t{0};
    // The image each row was last painted with (-1 unknown), so a row whose
    // texts and image are unchanged is not repainted.
    mutable std::vector<signed char> shownImages_;
    int frozen_ = 0;
    RowOrderSpec spec_;
    CRowOrder order_;
    // The downloads of the rows as last ordered (empty for the whole queue):
    // the list's selection is by row, and follows them into a new order.
    std::vector<DownloadId> shownIds_;
    int orderedCount_ = -1;
    std::uint64_t orderedChanges_ = ~std::uint64_t{0};
    bool orderStale_ = false;  // rows were deleted from a list of its own
    std::function<void()> orderListener_;
};
