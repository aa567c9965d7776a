#include "ui/halvo_view.h"

#include <utility>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

#include "engine/download.h"
#include "engine/state_changes.h"
#include "queue/halvo_doc.h"
#include "resources/command_ids.h"
#include "ui/art.h"
#include "ui/logic/command_rules.h"
#include "ui/logic/row_source.h"
#include "ui/menus.h"
#include "ui/pending_commands.h"

wxDEFINE_EVENT(EVT_HALVO_ROW_UPDATE, wxThreadEvent);

namespace {

constexpr int kRefreshTimerId = 12;
constexpr int kMenuOffset = 5;  // the keyboard's row menu opens this far inside the list
const wxEventTypeTag<wxMouseEvent> kMouseInput[] = {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN};
const wxEventTypeTag<wxKeyEvent> kKeyInput[] = {wxEVT_KEY_DOWN, wxEVT_KEY_UP};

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
}

CHalvoView::~CHalvoView() {
    // The list sends selection events while its own part is destroyed, after ours.
    Unbind(wxEVT_LIST_ITEM_SELECTED, &CHalvoView::OnSelectionEvent, this);
    Unbind(wxEVT_LIST_ITEM_DESELECTED, &CHalvoView::OnSelectionEvent, this);
    Unbind(wxEVT_LIST_ITEM_FOCUSED, &CHalvoView::OnSelectionEvent, this);
    for (auto type : kMouseInput) Unbind(type, &CHalvoView::OnMouseInput, this);
    for (auto type : kKeyInput) Unbind(type, &CHalvoView::OnKeyInput, this);
    timer_.Stop();
    doc_.SetView(nullptr);
}

void CHalvoView::OnInitialUpdate() {
    RebuildColumns();
    timer_.Start(1000);
}

void CHalvoView::StopTimer() { timer_.Stop(); }

void CHalvoView::RebuildColumns() {
    Freeze();
    DeleteAllColumns();
    columns_ = ShownColumns(doc_.m_ColumnSettings);
    displayColumns_.clear();
    InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, FromDIP(kImageColumnWidth));
    int index = 1;
    for (const ShownColumn& c : columns_) {
        const wxString header = wxString::FromUTF8(c.header);
        const int width = InitialColumnWidth(c, GetTextExtent(header).GetWidth());
        InsertColumn(index++, header, c.rightAligned ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT, width);
        displayColumns_.push_back(c.display);
    }
    for (int i = 0, n = doc_.GetCount(); i < n; ++i)
        if (CDownload* d = doc_.GetDownload(i)) rows::ResetTexts(*d);
    shownImages_.assign(static_cast<std::size_t>(doc_.GetCount()), -1);
    SyncRows();
    Thaw();
    Refresh();
}

void CHalvoView::SaveColumnWidths() {
    std::vector<int> widths;
    for (std::size_t i = 0; i < columns_.size(); ++i) widths.push_back(GetColumnWidth(static_cast<int>(i) + 1));
    ::SaveColumnWidths(doc_.m_ColumnSettings, columns_, widths);
}

void CHalvoView::SyncRows() {
    const long count = doc_.GetCount();
    if (GetItemCount() == count) return;
    SetItemCount(count);
    ++generation_;
}

CDownload* CHalvoView::PaintedDownload(long row) const {
    CDownload* d = doc_.GetDownload(static_cast<int>(row));
    if (d) rows::Paint(*d, displayColumns_);
    return d;
}

void CHalvoView::RefreshRow(int row) {
    CDownload* d = doc_.GetDownload(row);
    if (!d || rows::IsPainted(*d)) return;
    if (row >= GetItemCount()) SyncRows();
    const bool textChanged = rows::Paint(*d, displayColumns_);
    // The image follows the state, which may change without a text.
    const int image = rows::Image(*d);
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
    CDownload* d = doc_.GetDownload(static_cast<int>(item));
    if (!d) return -1;
    const int image = rows::Image(*d);
    if (item >= 0 && static_cast<std::size_t>(item) < shownImages_.size())
        shownImages_[static_cast<std::size_t>(item)] = static_cast<signed char>(image);
    return image;
}

int CHalvoView::OnGetItemColumnImage(long item, long column) const {
    return column == 0 ? OnGetItemImage(item) : -1;
}

void CHalvoView::Tick() {
    doc_.TimerProcess();
    SyncRows();
    // Every row's painted flag cleared; the enable rules follow the states,
    // so a change of any download's state or worker moves them on.
    doc_.Rows().UnpaintAll();
    const std::uint64_t changes = DownloadStateChanges();
    if (changes != stateChanges_) {
        stateChanges_ = changes;
        ++generation_;
    }
    const long first = GetTopItem();
    const long last = first + GetCountPerPage();
    for (long row = first; row <= last && row < GetItemCount(); ++row) {
        RefreshRow(static_cast<int>(row));
        if (CDownload* d = doc_.GetDownload(static_cast<int>(row))) rows::SetBudget(*d, rows::kOnScreenBudget);
    }
}

void CHalvoView::OnTimer(wxTimerEvent&) { Tick(); }

void CHalvoView::PostSlotFreed() {
    // Dropped with the view's other pending events should the view go first.
    CallAfter([this] { doc_.StartWaiting(); });
}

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
    const int row = doc_.IndexOf(id, rows::RowHint(*download));
    if (row < 0) return;
    ++generation_;  // its state may have changed
    rows::SetRowHint(*download, row);
    RefreshRow(row);
}

// The document may hold rows the list does not show yet (a load that asks a
// question runs the tick meanwhile): those are neither selected nor focused.
bool CHalvoView::IsRowSelected(int row) { return std::as_const(*this).IsRowSelected(row); }
bool CHalvoView::IsRowSelected(int row) const {
    return row >= 0 && row < GetItemCount() &&
           const_cast<CHalvoView*>(this)->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
}
bool CHalvoView::IsRowFocused(int row) {
    return row >= 0 && row < GetItemCount() && GetItemState(row, wxLIST_STATE_FOCUSED) != 0;
}

void CHalvoView::DeleteRow(int row) {
    if (row >= 0 && row < GetItemCount()) DeleteItem(row);
    if (row >= 0 && static_cast<std::size_t>(row) < shownImages_.size())
        shownImages_.erase(shownImages_.begin() + row);
    MarkChanged();
}

void CHalvoView::SetRedraw(bool on) {
    if (on && frozen_ > 0) {
        --frozen_;
        Thaw();
    } else if (!on) {
        ++frozen_;
        Freeze();
    }
}

void CHalvoView::InvalidateAll() { Refresh(); }

void CHalvoView::SwapRows(int row, int other) {
    if (!doc_.SwapDownloads(row, other)) return;
    const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    const long a = GetItemState(row, mask), b = GetItemState(other, mask);
    SetItemState(row, b, mask);
    SetItemState(other, a, mask);
    for (int r : {row, other}) {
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
    wxPoint at = event.GetPosition();
    if (at == wxDefaultPosition)
        at = wxPoint(kMenuOffset, kMenuOffset);  // from the keyboard
    else
        at = ScreenToClient(at);
    ShowRowMenu(at);
}

void CHalvoView::ShowRowMenu(const wxPoint& at) {
    SyncRows();
    MarkChanged();
    std::unique_ptr<wxMenu> menu(BuildPopupMenu(res::kRowMenu));
    if (!menu) return;
    doc_.GetStates();
    for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator()) item->Enable(IsCommandEnabled(CommandOf(item->GetId())));
    PopupMenu(menu.get(), at);
}

void CHalvoView::OnMenuCommand(wxCommandEvent& event) {
    const unsigned command = CommandOf(event.GetId());
    if (IsDownloadCommand(command)) {
        RunCommand(command);
        return;
    }
    event.Skip();
}

void CHalvoView::MarkChanged() {
    selectionChanged_ = true;
    ++generation_;
}

bool CHalvoView::IsCommandEnabled(unsigned command) {
    if (!CommandHasHandler(command)) return false;
    // The rules count over the whole queue; they are asked on every idle
    // pass, so an answer holds until the rows, their states or the selection change.
    const bool control = wxGetKeyState(WXK_CONTROL);
    auto& cached = enableCache_[command];
    if (cached.generation == generation_ && cached.control == control) return cached.enabled;
    cached = {generation_, control, ComputeEnabled(command, control)};
    return cached.enabled;
}

bool CHalvoView::ComputeEnabled(unsigned command, bool control) {
    CommandContext context;
    context.doc = &doc_;
    context.rows = this;
    context.controlHeld = control;
    if (command == cmd::kEditSelectAll || command == cmd::kMoveUp || command == cmd::kMoveDown) SyncRows();
    return IsDownloadCommandEnabled(command, context);
}

void CHalvoView::RunCommand(unsigned command) {
    if (!IsCommandEnabled(command)) return;
    MarkChanged();
    switch (command) {
    case cmd::kNewDownload: {
        auto download = std::make_unique<CDownload>("");
        if (download->Properties()) doc_.NewDownload(download.release());
        break;
    }
    case cmd::kStart: doc_.Start(1, wxGetKeyState(WXK_CONTROL)); break;
    case cmd::kPause: doc_.Pause(1); break;
    case cmd::kDelete: doc_.Delete(1, wxGetKeyState(WXK_SHIFT)); break;
    case cmd::kDeleteSuccessful: doc_.DeleteSuccessful(1, wxGetKeyState(WXK_SHIFT)); break;
    case cmd::kProperties: doc_.Setup(1); break;
    case cmd::kViewLog: doc_.ViewLog(1); break;
    case cmd::kOpenFolder: doc_.DownloadGoto(1); break;
    case cmd::kOpenFile: doc_.DownloadOpen(1); break;
    case cmd::kMoveUp: MoveRows(true); break;
    case cmd::kMoveDown: MoveRows(false); break;
    case cmd::kEditPaste: doc_.Paste(1, 0); break;  // no extension filter
    case cmd::kEditSelectAll:
        SyncRows();
        SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        break;
    default: break;
    }
    SyncRows();
    MarkChanged();
}
