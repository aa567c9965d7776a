/*
 * Shows the queue as a virtual list: the control asks for a row's text and image as it paints, and
 * order_ maps rows to queue indexes. A one-second timer runs the scheduler, orders the list again
 * where needed and repaints the rows in sight, while PostUpdate brings in single changes as
 * events. UpdateOrder alone recomputes the order, and carries selection and focus over by download
 * id. Commands pass through IsCommandEnabled, whose cached answers hold until generation_ moves,
 * so code that changes rows, states or the selection must raise it.
 */
#include "ui/halvo_view.h"

#include <utility>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "engine/download.h"
#include "engine/state_changes.h"
#include "platform/profile.h"
#include "queue/halvo_doc.h"
#include "resources/command_ids.h"
#include "text/paths.h"
#include "ui/art.h"
#include "ui/clipboard_reader.h"
#include "ui/dl_options_sheet.h"
#include "ui/log_window.h"
#include "ui/logic/command_rules.h"
#include "ui/logic/queue_commands.h"
#include "ui/logic/queue_row_reader.h"
#include "ui/logic/row_source.h"
#include "ui/menus.h"
#include "ui/pending_commands.h"

wxDEFINE_EVENT(EVT_HALVO_ROW_UPDATE, wxThreadEvent);

namespace {

// "open" of a file and "explore" of a folder both go to the desktop's handler.
void OpenWithDesktop(const std::string& path) {
    if (!path.empty()) wxLaunchDefaultApplication(wxString::FromUTF8(path));
}

constexpr int kRefreshTimerId = 12;
constexpr int kMenuOffset = 5;  // the keyboard's row menu opens this far inside the list
const wxEventTypeTag<wxMouseEvent> kMouseInput[] = {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN};
const wxEventTypeTag<wxKeyEvent> kKeyInput[] = {wxEVT_KEY_DOWN, wxEVT_KEY_UP};
constexpr const char* kViewSection = "Settings\\View";

// Columns whose values move while downloads run: a list sorted by one is
// sorted again at every tick that some download runs.
bool IsLiveColumn(int column) { return column != kColFileName && column != kColUrl && column != kColInfo; }

}  // namespace

CHalvoView::CHalvoView(wxWindow* parent, CHalvoDoc& doc, IViewHost& host)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES * 0 | wxBORDER_THEME),
      doc_(doc), host_(host), timer_(this, kRefreshTimerId) {
    SetName("downloads");
    doc_.SetView(this);
    SetSmallImages(RowImages());
    Bind(wxEVT_TIMER, &CHalvoView::OnTimer, this, kRefreshTimerId);
    Bind(EVT_HALVO_ROW_UPDATE, &CHalvoView::OnRowUpdate, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CHalvoView::OnSelectionEvent, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CHalvoView::OnSelectionEvent, this);
    Bind(wxEVT_LIST_ITEM_FOCUSED, &CHalvoView::OnSelectionEvent, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CHalvoView::OnActivated, this);
    Bind(wxEVT_CONTEXT_MENU, &CHalvoView::OnContextMenu, this);
    // Range selections of a virtual list send no per-row events: any input
    // may have changed the selection.
    for (auto type : kMouseInput) Bind(type, &CHalvoView::OnMouseInput, this);
    for (auto type : kKeyInput) Bind(type, &CHalvoView::OnKeyInput, this);
    Bind(wxEVT_MENU, &CHalvoView::OnMenuCommand, this);
    Bind(wxEVT_LIST_COL_CLICK, &CHalvoView::OnColumnClick, this);
}

CHalvoView::~CHalvoView() {
    // The list sends selection events while its own part is destroyed, after ours.
    Unbind(wxEVT_LIST_ITEM_SELECTED, &CHalvoView::OnSelectionEvent, this);
    Unbind(wxEVT_LIST_ITEM_DESELECTED, &CHalvoView::OnSelectionEvent, this);
    Unbind(wxEVT_LIST_ITEM_FOCUSED, &CHalvoView::OnSelectionEvent, this);
    for (auto type : kMouseInput) Unbind(type, &CHalvoView::OnMouseInput, this);
    for (auto type : kKeyInput) Unbind(type, &CHalvoView::OnKeyInput, this);
    timer_.Stop();
    // The document has held a pointer to this view since the constructor and must not call it from
    // here on.
    doc_.SetView(nullptr);
}

void CHalvoView::OnInitialUpdate() {
    // The sort and the view of the last session; the filter starts empty.
    spec_.column = platform::GetProfileInt(kViewSection, "SortColumn", -1);
    // A stored column outside the range -1 to kDisplayColumns - 1 falls back to -1, the queue's
    // order. One in range but not shown is dropped later, in RebuildColumns.
    if (spec_.column < -1 || spec_.column >= kDisplayColumns) spec_.column = -1;
    spec_.descending = platform::GetProfileInt(kViewSection, "SortDescending", 0) != 0;
    const int view = platform::GetProfileInt(kViewSection, "RowView", 0);
    spec_.view = view >= 0 && view < kRowViews ? static_cast<RowView>(view) : RowView::kAll;
    // Comes after spec_ is read, since it checks the sort column and builds the first order from
    // it. The timer starts last, so no tick meets a list without columns.
    RebuildColumns();
    timer_.Start(1000);
}

void CHalvoView::StopTimer() { timer_.Stop(); }

void CHalvoView::RebuildColumns() {
    Freeze();
    DeleteAllColumns();
    columns_ = ShownColumns(doc_.Settings().columns);
    displayColumns_.clear();
    // Column 0 of the control holds just the image, so entry i of displayColumns_ belongs to
    // control column i + 1. With three shown columns the control has four, and its column 2 reads
    // displayColumns_[1].
    InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, FromDIP(kImageColumnWidth));
    int index = 1;
    for (const ShownColumn& c : columns_) {
        const wxString header = wxString::FromUTF8(c.header);
        const int width = InitialColumnWidth(c, GetTextExtent(header).GetWidth());
        InsertColumn(index++, header, c.rightAligned ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, width);
        displayColumns_.push_back(c.display);
    }
    // The cached texts were painted for the former columns, so they are reset before the rows are
    // painted again.
    for (int i = 0, n = doc_.GetCount(); i < n; ++i)
        if (CDownload* d = doc_.GetDownload(i)) rows::ResetTexts(*d);
    // A list sorted by a column no longer shown goes back to the queue's order.
    if (spec_.column >= 0 && std::find(displayColumns_.begin(), displayColumns_.end(), spec_.column) == displayColumns_.end())
        spec_.column = -1;
    UpdateOrder(true);
    shownImages_.assign(static_cast<std::size_t>(GetItemCount()), -1);
    SyncRows();
    UpdateSortIndicator();
    Thaw();
    Refresh();
}

void CHalvoView::SaveColumnWidths() {
    std::vector<int> widths;
    for (std::size_t i = 0; i < columns_.size(); ++i) widths.push_back(GetColumnWidth(static_cast<int>(i) + 1));
    // The leading :: picks the free function; without it the name would find this method.
    doc_.ChangeSettings([&](ProgramWideSettings& s) { ::SaveColumnWidths(s.columns, columns_, widths); });
}

void CHalvoView::SyncRows() {
    UpdateOrder(false);
    // While the list is the whole queue, UpdateOrder may just count and leave the control's row
    // count alone, so it is set here. A changed count also makes the cached command answers stale.
    const long count = order_.IsWholeQueue() ? doc_.GetCount() : static_cast<long>(order_.Shown().size());
    if (GetItemCount() == count) return;
    SetItemCount(count);
    ++generation_;
}

// Maps a list row to a queue index. With shown indexes 4, 0, 7, row 1 gives 0 and row 3 gives -1.
// While the list is the whole queue, the row is its own index and passes through without a range
// test.
int CHalvoView::IndexOfRow(long row) const {
    if (order_.IsWholeQueue()) return static_cast<int>(row);
    const std::vector<int>& shown = order_.Shown();
    return row >= 0 && static_cast<std::size_t>(row) < shown.size() ? shown[static_cast<std::size_t>(row)] : -1;
}

CDownload* CHalvoView::RowDownload(long row) const {
    // Rows deleted from a list of its own show nothing until it is ordered again.
    if (orderStale_) return nullptr;
    return doc_.GetDownload(IndexOfRow(row));
}

// The control may ask for a row that no tick or event has painted yet, so its texts are brought up
// to date before one is read.
CDownload* CHalvoView::PaintedDownload(long row) const {
    CDownload* d = RowDownload(row);
    if (d) rows::Paint(*d, displayColumns_);
    return d;
}

// Redraws a row only when a text or its image differs from what was last shown. A download that
// still counts as painted returns at once; Tick clears that mark, so bursts of updates between two
// ticks stay cheap.
void CHalvoView::RefreshRow(int row) {
    CDownload* d = RowDownload(row);
    if (!d || rows::IsPainted(*d)) return;
    if (row >= GetItemCount()) SyncRows();
    const bool textChanged = rows::Paint(*d, displayColumns_);
    // The image follows the state, which may change without a text.
    const int image = rows::Image(*d);
    // Row 5 in a record of three entries makes it grow to six. The new entries are -1, for nothing
    // drawn yet.
    if (static_cast<std::size_t>(row) >= shownImages_.size()) shownImages_.resize(static_cast<std::size_t>(row) + 1, -1);
    const bool imageChanged = shownImages_[static_cast<std::size_t>(row)] != image;
    shownImages_[static_cast<std::size_t>(row)] = static_cast<signed char>(image);
    if (textChanged || imageChanged) RefreshItem(row);
}

wxString CHalvoView::OnGetItemText(long item, long column) const {
    if (column <= 0 || column > static_cast<long>(displayColumns_.size())) return wxString();
    CDownload* d = PaintedDownload(item);
    if (!d) return wxString();
    return wxString::FromUTF8(rows::CachedText(*d, displayColumns_[column - 1]));
}

int CHalvoView::OnGetItemImage(long item) const {
    CDownload* d = RowDownload(item);
    if (!d) return -1;
    const int image = rows::Image(*d);
    // The image handed out is noted as drawn, so RefreshRow compares with what the control has and
    // does not redraw the row for the same image.
    if (item >= 0 && static_cast<std::size_t>(item) < shownImages_.size())
        shownImages_[static_cast<std::size_t>(item)] = static_cast<signed char>(image);
    return image;
}

int CHalvoView::OnGetItemColumnImage(long item, long column) const {
    return column == 0 ? OnGetItemImage(item) : -1;
}

void CHalvoView::Tick() {
    // The scheduler runs first, so that the order, the counts and the rows below show the states
    // it leaves behind.
    doc_.Scheduler().TimerProcess();
    UpdateOrder(false, true);
    SyncRows();
    // Every row's painted flag cleared; the enable rules follow the states,
    // so a change of any download's state or worker moves them on.
    doc_.Rows().UnpaintAll();
    const std::uint64_t changes = DownloadStateChanges();
    if (changes != stateChanges_) {
        stateChanges_ = changes;
        ++generation_;
    }
    // Just the rows in sight are painted here. The range takes in one row more than a full page,
    // for a row cut off at the bottom: with top row 10 and 20 rows a page, rows 10 to 30 are
    // visited.
    const long first = GetTopItem();
    const long last = first + GetCountPerPage();
    for (long row = first; row <= last && row < GetItemCount(); ++row) {
        RefreshRow(static_cast<int>(row));
        if (CDownload* d = RowDownload(row)) rows::SetBudget(*d, rows::kOnScreenBudget);
    }
}

void CHalvoView::OnTimer(wxTimerEvent&) { Tick(); }

// CallAfter queues the call, so StartWaiting runs later from the event loop and not inside the
// caller.
void CHalvoView::PostSlotFreed() {
    // Dropped with the view's other pending events should the view go first.
    CallAfter([this] { doc_.Scheduler().StartWaiting(); });
}

// Returns false, with nothing queued, when TakeNotice turns the change down. The event carries the
// id and not a pointer or a row, as the download may be deleted and rows may move before
// OnRowUpdate runs. QueueEvent takes ownership of the event and may be called from another thread.
bool CHalvoView::PostUpdate(DownloadId id, bool pastBudget) {
    if (!doc_.Rows().TakeNotice(id, pastBudget)) return false;
    auto* event = new wxThreadEvent(EVT_HALVO_ROW_UPDATE);
    event->SetPayload(id);
    QueueEvent(event);
    return true;
}

void CHalvoView::OnRowUpdate(wxThreadEvent& event) {
    const DownloadId id = event.GetPayload<DownloadId>();
    CDownload* download = doc_.FindById(id);
    if (!download) return;  // deleted meanwhile
    const int index = doc_.IndexOf(id, rows::RowHint(*download));
    if (index < 0) return;
    ++generation_;  // its state may have changed
    // The index just found is the hint for this download's next lookup.
    rows::SetRowHint(*download, index);
    // A stale order could name the wrong row, so nothing is redrawn then; the UpdateOrder that
    // follows refreshes the whole list. A download the filter hides has no row to refresh either.
    const int row = orderStale_ ? -1 : order_.RowOf(index);
    if (row >= 0) RefreshRow(row);
}

// The document may hold rows the list does not show yet (a load that asks a
// question runs the tick meanwhile), or that the view or filter hides:
// those are neither selected nor focused. The document asks by queue index.
bool CHalvoView::IsRowSelected(int index) {
    if (orderStale_) UpdateOrder(true);
    // Two overloads differ in meaning: on a non-const view the number is a queue index, on a const
    // one it is a list row. as_const picks the second. If queue index 7 is shown at row 2, this
    // call passes 2 on.
    return std::as_const(*this).IsRowSelected(order_.RowOf(index));
}
bool CHalvoView::IsRowSelected(int row) const {
    return row >= 0 && row < GetItemCount() &&
           const_cast<CHalvoView*>(this)->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
}
bool CHalvoView::IsRowFocused(int index) {
    if (orderStale_) UpdateOrder(true);
    const int row = order_.RowOf(index);
    return row >= 0 && row < GetItemCount() && GetItemState(row, wxLIST_STATE_FOCUSED) != 0;
}

void CHalvoView::DeleteRow(int index) {
    if (order_.IsWholeQueue()) {
        const int row = index;
        if (row >= 0 && row < GetItemCount()) DeleteItem(row);
        // The image record shrinks together with the control, or the rows below the deleted one
        // would be compared with their neighbour's image.
        if (row >= 0 && static_cast<std::size_t>(row) < shownImages_.size())
            shownImages_.erase(shownImages_.begin() + row);
    } else {
        // The rows keep their downloads by id: ordered again at once, or once
        // a bulk deletion is over.
        orderStale_ = true;
        if (frozen_ == 0) UpdateOrder(true);
    }
    MarkChanged();
}

void CHalvoView::SetRedraw(bool on) {
    // Calls nest, and frozen_ counts them. The reordering that DeleteRow puts off is done once,
    // when the last freeze is lifted and before Thaw, so the list is not drawn half way: three
    // deletions in between cost one ordering. A call to turn redrawing on with nothing frozen does
    // nothing, which keeps Freeze and Thaw in pairs.
    if (on && frozen_ > 0) {
        --frozen_;
        if (frozen_ == 0 && orderStale_) UpdateOrder(true);
        Thaw();
    } else if (!on) {
        ++frozen_;
        Freeze();
    }
}

void CHalvoView::InvalidateAll() { Refresh(); }

// Uses its numbers both as list rows and as queue indexes, which agree only while the list is the
// whole queue; ComputeEnabled refuses the move commands otherwise.
void CHalvoView::SwapRows(int row, int other) {
    if (!doc_.SwapDownloads(row, other)) return;
    const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // Selection and focus belong to the control's rows and not to the downloads, so they are
    // exchanged as well. If row 3 was selected and row 2 was not, row 2 is selected after the swap
    // and the moved download keeps its highlight.
    const long a = GetItemState(row, mask), b = GetItemState(other, mask);
    SetItemState(row, b, mask);
    SetItemState(other, a, mask);
    for (int r : {row, other}) {
        // Both rows now hold another download, so their cached texts and last drawn images no
        // longer count.
        if (CDownload* d = doc_.GetDownload(r)) rows::ResetTexts(*d);
        if (static_cast<std::size_t>(r) < shownImages_.size()) shownImages_[static_cast<std::size_t>(r)] = -1;
    }
    RefreshItem(row);
    RefreshItem(other);
    MarkChanged();
}

void CHalvoView::MoveRows(bool up) {
    SyncRows();
    const bool moved = up ? MoveUp(*this) : MoveDown(*this);
    if (!moved) return;
    // Keep the moved block in view.
    const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (focused >= 0) EnsureVisible(focused);
}

void CHalvoView::OnSelectionEvent(wxListEvent& event) {
    MarkChanged();
    event.Skip();
}

void CHalvoView::OnMouseInput(wxMouseEvent& event) {
    MarkChanged();
    // Skip passes the input on to the list's own handling; without it a click would no longer
    // select a row.
    event.Skip();
}

void CHalvoView::OnKeyInput(wxKeyEvent& event) {
    MarkChanged();
    event.Skip();
}

void CHalvoView::OnActivated(wxListEvent&) {
    // A double click opens the properties; Enter is the accelerator's.
    if (wxGetMouseState().LeftIsDown() || !wxGetKeyState(WXK_RETURN)) RunCommand(cmd::kProperties);
}

void CHalvoView::OnContextMenu(wxContextMenuEvent& event) {
    // From the keyboard the event comes with wxDefaultPosition; from the mouse it comes in screen
    // coordinates, which are converted below.
    wxPoint at = event.GetPosition();
    if (at == wxDefaultPosition) {
        // From the keyboard: under the focused row while it is in sight,
        // else just inside the list.
        at = wxPoint(kMenuOffset, kMenuOffset);
        const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        wxRect rect;
        // The row counts as in sight when its bottom edge lies inside the client area. With its
        // left edge at 0 and its bottom at 40, the menu opens at (5, 40).
        if (focused >= 0 && GetItemRect(focused, rect) && rect.GetBottom() > 0 &&
            rect.GetBottom() < GetClientSize().GetHeight())
            at = wxPoint(rect.GetLeft() + kMenuOffset, rect.GetBottom());
    } else {
        at = ScreenToClient(at);
    }
    ShowRowMenu(at);
}

void CHalvoView::ShowRowMenu(const wxPoint& at) {
    SyncRows();
    // Makes the cached answers stale, so the items are enabled by the selection as it is now.
    MarkChanged();
    std::unique_ptr<wxMenu> menu(BuildPopupMenu(res::kRowMenu));
    if (!menu) return;
    doc_.Commands().GetStates();
    for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator()) item->Enable(IsCommandEnabled(CommandOf(item->GetId())));
    // PopupMenu returns once the menu is closed, so the menu can be owned by this function. The
    // chosen item arrives in OnMenuCommand.
    PopupMenu(menu.get(), at);
}

void CHalvoView::OnMenuCommand(wxCommandEvent& event) {
    const unsigned command = CommandOf(event.GetId());
    if (IsDownloadCommand(command)) {
        RunCommand(command);
        return;
    }
    // A command that is not the list's own goes on up to the parent window's handlers.
    event.Skip();
}

void CHalvoView::MarkChanged() {
    selectionChanged_ = true;
    // Makes the entries of enableCache_ stale in one step, without clearing them.
    ++generation_;
}

bool CHalvoView::IsCommandEnabled(unsigned command) {
    if (!CommandHasHandler(command)) return false;
    // The rules count over the whole queue; they are asked on every idle
    // pass, so an answer holds until the rows, their states or the selection change.
    const bool control = wxGetKeyState(WXK_CONTROL);
    auto& cached = enableCache_[command];
    // The Ctrl key is part of the test because the rules are given it as controlHeld: an answer
    // found with the key up does not serve while it is down.
    if (cached.generation == generation_ && cached.control == control) return cached.enabled;
    // Braces are evaluated left to right, so generation_ is read before ComputeEnabled runs. If
    // the rule itself raises it through SyncRows, say from 8 to 9, the entry is stored under 8 and
    // the next call computes it afresh.
    cached = {generation_, control, ComputeEnabled(command, control)};
    return cached.enabled;
}

bool CHalvoView::ComputeEnabled(unsigned command, bool control) {
    CommandContext context;
    context.doc = &doc_;
    context.rows = this;
    context.controlHeld = control;
    // These rules work on the rows of this view, so its row count must match the order first.
    if (command == cmd::kEditSelectAll || command == cmd::kMoveUp || command == cmd::kMoveDown) SyncRows();
    switch (command) {
    // The queue's order is moved only where the list shows it as it is.
    case cmd::kMoveUp:
    case cmd::kMoveDown:
        if (!order_.IsWholeQueue()) return false;
        break;
    case cmd::kRestart:
        // The test below reads the selection from doc_.Rows() and not from the control, so
        // GetStates comes first, here and in RunCommand.
        doc_.Commands().GetStates();
        return RestartDownloads(doc_, 0, [this](const CDownload& d) { return doc_.Rows().IsSelected(d.GetId()); }) > 0;
    case cmd::kCopyAddress: return GetSelectedItemCount() > 0;
    case cmd::kRestartFailed: return CountShown(IsFailed) > 0;
    case cmd::kRemoveFinished: return CountShown(IsFinished) > 0;
    // Asks the same function that RunCommand calls, with 0 where that passes 1, so the rule and
    // the action choose alike. A count above 0 enables the command.
    case cmd::kStartAll: return StartAll(doc_, 0) > 0;
    case cmd::kPauseAll: return PauseAll(doc_, 0) > 0;
    case cmd::kQueueOrder: return !spec_.IsQueueOrder();
    default: break;
    }
    return IsDownloadCommandEnabled(command, context);
}

void CHalvoView::RunCommand(unsigned command) {
    // The rule is asked here as well, since a double click or the find bar's button arrives
    // without a menu that would have greyed the command out.
    if (!IsCommandEnabled(command)) return;
    MarkChanged();
    switch (command) {
    case cmd::kNewDownload: {
        DownloadSettingsBlock settings = doc_.NewDownloadSettings("");
        if (EditDownloadSettings(wxGetTopLevelParent(this), settings)) doc_.AddDownload(settings);
        break;
    }
    case cmd::kStart: doc_.Commands().Start(1, StartOptions{wxGetKeyState(WXK_CONTROL)}); break;
    case cmd::kPause: doc_.Commands().Pause(1); break;
    case cmd::kDelete: doc_.Commands().Delete(1, wxGetKeyState(WXK_SHIFT)); break;
    case cmd::kDeleteSuccessful: doc_.Commands().DeleteSuccessful(1, wxGetKeyState(WXK_SHIFT)); break;
    case cmd::kProperties: EditProperties(doc_.Commands().Focused()); break;
    case cmd::kViewLog:
        for (DownloadId id : doc_.Commands().Selected())
            if (CDownload* d = doc_.FindById(id)) CLogWindow::Toggle(*d, wxGetTopLevelParent(this));
        break;
    case cmd::kOpenFolder:
        if (CDownload* d = doc_.FindById(doc_.Commands().Focused())) OpenWithDesktop(PathFolder(d->GetLocalFileName()));
        break;
    case cmd::kOpenFile:
        // A file is opened only when its download has ended Ok; one that failed or is still under
        // way is left alone.
        if (CDownload* d = doc_.FindById(doc_.Commands().Focused()); d && d->GetState() == kStateOk)
            OpenWithDesktop(d->GetLocalFileName());
        break;
    case cmd::kMoveUp: MoveRows(true); break;
    case cmd::kMoveDown: MoveRows(false); break;
    case cmd::kEditPaste: PasteUrl(false); break;
    case cmd::kEditSelectAll:
        SyncRows();
        // Item -1 stands for all rows, so the whole list is selected in one call.
        SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        break;
    case cmd::kRestart:
        doc_.Commands().GetStates();
        RestartDownloads(doc_, 1, [this](const CDownload& d) { return doc_.Rows().IsSelected(d.GetId()); });
        break;
    case cmd::kCopyAddress: CopyAddresses(); break;
    case cmd::kRestartFailed:
    case cmd::kRemoveFinished: {
        // The rows the list shows, gathered before any of them changes.
        const bool failed = command == cmd::kRestartFailed;
        // Ids are kept and not rows, as removing a download moves the rows after it. Downloads the
        // filter or view hides are not gathered: with five failed and two of them shown, just
        // those two are passed on.
        std::unordered_set<DownloadId> chosen;
        for (long row = 0, n = GetItemCount(); row < n; ++row)
            if (const CDownload* d = RowDownload(row); d && (failed ? IsFailed(*d) : IsFinished(*d))) chosen.insert(d->GetId());
        const auto inChosen = [&chosen](const CDownload& d) { return chosen.count(d.GetId()) != 0; };
        if (failed)
            RestartDownloads(doc_, 1, inChosen);
        else
            doc_.Commands().DeleteWhere(1, wxGetKeyState(WXK_SHIFT), inChosen);
        break;
    }
    case cmd::kStartAll: StartAll(doc_, 1); break;
    case cmd::kPauseAll: PauseAll(doc_, 1); break;
    case cmd::kQueueOrder: {
        // Only the sort is dropped. The view and the filter are copied over, so the list may still
        // show a part of the queue.
        RowOrderSpec spec = spec_;
        spec.column = -1;
        spec.descending = false;
        SetOrderSpec(spec);
        break;
    }
    default: break;
    }
    SyncRows();
    // Done again after the action, because rules asked while it ran may have cached answers that
    // it has since changed.
    MarkChanged();
}

void CHalvoView::EditProperties(DownloadId id) {
    CDownload* d = doc_.FindById(id);
    if (!d) return;
    // The settings are edited as a copy, and a refused edit changes nothing. Afterwards the
    // download is named by its id and d is not used again, since it could have been deleted
    // meanwhile.
    DownloadSettingsBlock settings = d->Record().GetSettingsBlock();
    if (EditDownloadSettings(wxGetTopLevelParent(this), settings)) doc_.ChangeDownload(id, settings);
}

void CHalvoView::PasteUrl(bool checkExtensions) {
    std::string text;
    const bool read = ReadClipboardUrl(text);
    // A clipboard that gave no address is passed as null, which keeps it apart from an empty text.
    // Without an offer nothing is taken.
    if (const auto offer = doc_.Intake().Paste(read ? &text : nullptr, checkExtensions))
        TakeOffer(wxGetTopLevelParent(this), doc_, *offer, true);
    SyncRows();
}

int CHalvoView::CountShown(bool (*pick)(const CDownload&)) {
    SyncRows();
    // pick must be IsFailed or IsFinished: the whole queue is answered from the counts order_
    // already keeps, and any function other than IsFailed gets the finished count. A sorted or
    // filtered list is counted row by row instead.
    if (order_.IsWholeQueue()) return order_.ViewCount(pick == IsFailed ? RowView::kFailed : RowView::kFinished);
    int count = 0;
    for (long row = 0, n = GetItemCount(); row < n; ++row)
        if (const CDownload* d = RowDownload(row); d && pick(*d)) ++count;
    return count;
}

void CHalvoView::CopyAddresses() {
    // Newlines go between the addresses and not after the last one, so a single row gives its bare
    // address.
    std::string text;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (const CDownload* d = RowDownload(row)) text += (text.empty() ? "" : "\n") + d->Record().GetUrl();
    // With nothing to copy the clipboard keeps what it holds.
    if (text.empty() || !wxTheClipboard->Open()) return;
    // The clipboard takes ownership of the data object, so it is not deleted here. Close must
    // follow a successful Open, or the clipboard stays held.
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
}

void CHalvoView::SetOrderSpec(const RowOrderSpec& spec) {
    if (spec == spec_) return;
    // The sort and the view are kept for the next start; the filter is not
    // (and a key typed into it writes nothing).
    if (spec.column != spec_.column || spec.descending != spec_.descending || spec.view != spec_.view) {
        platform::ProfileBatch batch;
        platform::WriteProfileInt(kViewSection, "SortColumn", spec.column);
        platform::WriteProfileInt(kViewSection, "SortDescending", spec.descending ? 1 : 0);
        platform::WriteProfileInt(kViewSection, "RowView", static_cast<int>(spec.view));
        batch.Commit();
    }
    // Set before UpdateOrder, which reads it. That call is forced because a new sort, view or
    // filter is not among the changes UpdateOrder looks for by itself.
    spec_ = spec;
    UpdateOrder(true);
    UpdateSortIndicator();
}

std::string CHalvoView::SortHeader() const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].display == spec_.column) {
            // The percent column's header is blanks and a sign.
            std::string header = columns_[i].header;
            // A header of two blanks and a percent sign becomes the sign alone. One of nothing but
            // blanks becomes empty, since npos erases to the end.
            header.erase(0, header.find_first_not_of(' '));
            return header;
        }
    return std::string();
}

void CHalvoView::UpdateSortIndicator() {
    for (std::size_t i = 0; i < displayColumns_.size(); ++i)
        if (displayColumns_[i] == spec_.column) {
            // The + 1 steps over the image column. The second argument is true for ascending,
            // hence the negation.
            ShowSortIndicator(static_cast<int>(i) + 1, !spec_.descending);
            return;
        }
    RemoveSortIndicator();
}

void CHalvoView::OnColumnClick(wxListEvent& event) {
    const int column = event.GetColumn();
    if (column <= 0 || column > static_cast<int>(displayColumns_.size())) return;
    RowOrderSpec spec = spec_;
    const int display = displayColumns_[static_cast<std::size_t>(column - 1)];
    // The first click on a header sorts ascending and the next ones turn the direction round. No
    // click leads back to the queue's order; that takes kQueueOrder.
    if (spec.column == display) {
        spec.descending = !spec.descending;
    } else {
        spec.column = display;
        spec.descending = false;
    }
    SetOrderSpec(spec);
}

// Recomputes the order if it is forced or stale, or if the count or the states have moved since
// the last pass. With live, which Tick passes, a list sorted by a changing column is also ordered
// again as long as a download is active.
void CHalvoView::UpdateOrder(bool force, bool live) {
    const int count = doc_.GetCount();
    const std::uint64_t changes = DownloadStateChanges();
    const bool moving = live && !spec_.IsQueueOrder() && IsLiveColumn(spec_.column) &&
                        order_.ViewCount(RowView::kActive) > 0;
    if (!force && !orderStale_ && !moving && count == orderedCount_ && changes == orderedChanges_) return;
    // changes was read before the sorting starts, so a state that moves during it leaves a newer
    // number behind and brings on another pass.
    orderedCount_ = count;
    orderedChanges_ = changes;
    const RowReader reader = QueueRowReader(doc_);
    // Rows and downloads match one to one before and after, so selection and focus need no saving.
    // The control's row count is left to SyncRows.
    if (spec_.IsWholeQueue() && order_.IsWholeQueue() && !orderStale_) {
        // The list is the queue and stays it: only the counts move.
        order_.Count(count, reader.state);
        if (orderListener_) orderListener_();
        return;
    }
    // The selected and focused downloads of the rows as they are now.
    const bool wasWhole = order_.IsWholeQueue();
    const auto idOf = [&](long row, DownloadId& id) {
        if (wasWhole) {
            const CDownload* d = doc_.GetDownload(static_cast<int>(row));
            if (d) id = d->GetId();
            return d != nullptr;
        }
        // In a sorted or filtered list shownIds_ tells which download a row stood for. The queue
        // indexes in order_ cannot, as a deletion may have shifted them.
        if (row < 0 || static_cast<std::size_t>(row) >= shownIds_.size()) return false;
        id = shownIds_[static_cast<std::size_t>(row)];
        return true;
    };
    std::unordered_set<DownloadId> selected;
    DownloadId id = 0, focused = 0;
    bool hasFocus = false;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (idOf(row, id)) selected.insert(id);
    if (const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED); row >= 0) hasFocus = idOf(row, focused);

    // Overwrites the former rows, so the selected and focused ids have to be gathered before this.
    order_.Compute(spec_, count, reader);
    orderStale_ = false;
    shownIds_.clear();
    for (int index : order_.Shown())
        if (const CDownload* d = doc_.GetDownload(index)) shownIds_.push_back(d->GetId());
    const long rows = order_.IsWholeQueue() ? count : static_cast<long>(order_.Shown().size());
    // The rows are about to stand for other downloads, so the old selection is cleared and set
    // again by id.
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    SetItemCount(rows);
    long focusRow = -1;
    // Skipped when nothing was selected or focused. With ids 7 and 9 selected and the rows now
    // holding 9 and 4, row 0 is selected; 7 is no longer shown and drops out of the selection.
    for (long row = 0; row < rows && (!selected.empty() || hasFocus); ++row) {
        const CDownload* d = doc_.GetDownload(IndexOfRow(row));
        if (!d) continue;
        if (selected.count(d->GetId())) SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        if (hasFocus && d->GetId() == focused) focusRow = row;
    }
    if (focusRow >= 0) {
        SetItemState(focusRow, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        // A reordering by the timer does not scroll, or the list would jump back to the focused
        // row while the user looks elsewhere.
        if (!live) EnsureVisible(focusRow);
    }
    // The record of drawn images starts over, since any row may hold another download now.
    shownImages_.assign(static_cast<std::size_t>(rows), -1);
    MarkChanged();
    Refresh();
    // Called last, so the listener reads the finished order and its counts.
    if (orderListener_) orderListener_();
}
