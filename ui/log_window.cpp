/*
 * Shows a download's log in a window of its own, found again by the download's id in a map all the
 * windows share. The log reports a change through PostLogChanged, which queues at most one
 * OnLogChanged; that asks the row builder what is new, extends rows_ and tells the virtual list
 * its new count. The list keeps no texts, but reads rows_ by index when it paints. Detach must run
 * before a window goes: it takes the window out of the map, unbinds it from the log and lets go of
 * the record that the log belongs to.
 */
#include "ui/log_window.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/download.h"
#include "platform/files.h"
#include "queue/halvo_doc.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "ui/art.h"
#include "ui/logic/tooltip_text.h"
#include "ui/menus.h"
#include "ui/wx_text.h"

namespace {

// Commands of the log window's menu.
constexpr unsigned kCmdExit = 2;
constexpr unsigned kCmdCopy = 32796;
constexpr unsigned kCmdClearAll = 57633;
// The columns ahead of the text column, 0 to 3, whose widths FitLastColumn adds up.
constexpr unsigned kIconColumns = 4;
constexpr std::size_t kTipLineChars = 80;  // the longest run of a tooltip's line without a blank

// The pointers do not own the windows: the constructor enters each one and Detach takes it out.
std::map<DownloadId, CLogWindow*>& Windows() {
    static std::map<DownloadId, CLogWindow*> windows;
    return windows;
}

// The line in full: one read-only field and Close.
void ShowRecordDialog(wxWindow* parent, const std::string& text) {
    wxDialog dialog(parent, wxID_ANY, Wx(LoadDialogCaption(res::kLogRecordDialog)), wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* field = new wxTextCtrl(&dialog, wxID_ANY, Wx(text), wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    // A start of about 60 characters by 5 lines; the dialog can be resized for longer records.
    field->SetMinSize(wxSize(field->GetCharWidth() * 60, field->GetCharHeight() * 5));
    sizer->Add(field, 1, wxEXPAND | wxALL, 12);
    auto* close = new wxButton(&dialog, wxID_CANCEL, Wx(LoadDialogText(res::kLogRecordDialog, ctl::kCancel)));
    close->SetDefault();
    sizer->Add(close, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    dialog.SetSizerAndFit(sizer);
    dialog.SetEscapeId(wxID_CANCEL);
    dialog.ShowModal();
}

}  // namespace

// The rows stay in the owner's vector, held here by reference, so whoever changes its size must
// also call SetItemCount.
CLogListCtrl::CLogListCtrl(wxWindow* parent, std::vector<LogRow>& rows)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL), rows_(rows) {
    SetSmallImages(LogKindImages());
    // A line wider than its column is cut with "...": the pointer over it shows
    // it whole. The rows are drawn by a child window of the list, which gets the mouse.
    for (wxWindow* child : GetChildren()) {
        child->Bind(wxEVT_MOTION, [this, child](wxMouseEvent& event) {
            event.Skip();
            // The handler is bound to each child, the header too, and the row window is picked at
            // the time of the move. Positions over another child would give a wrong row.
            if (child != RowsWindow()) return;
            int flags = 0;
            pointed_ = HitTest(event.GetPosition(), flags);
            const wxString whole = WholeLineTip(pointed_, *child);
            // Broken where a word is longer than a line: the toolkit would let it run off the screen.
            const wxString tip = Wx(BreakLongWords(whole.utf8_string(), kTipLineChars));
            // Both a pointer off the rows and a line that fits give an empty text, which removes
            // the tooltip. An unchanged tip is not set again at every move of the mouse.
            if (whole.empty())
                child->UnsetToolTip();
            else if (child->GetToolTipText() != tip)
                child->SetToolTip(tip);
            DumpLines();
        });
    }
}

// Takes the tallest child for the row window, as the header is only a line high. Null when the
// list has no children.
wxWindow* CLogListCtrl::RowsWindow() const {
    wxWindow* rows = nullptr;
    for (wxWindow* child : GetChildren())
        if (!rows || child->GetSize().y > rows->GetSize().y) rows = child;
    return rows;
}

// The column count is tested because the columns are made only at the first notice. 12 DIP of the
// column are taken as margin: where they are 12 pixels and the column is 300 wide, a text of 289
// counts as cut and one of 288 does not.
wxString CLogListCtrl::WholeLineTip(long item, const wxWindow& rows) const {
    if (item < 0 || item >= static_cast<long>(rows_.size()) || GetColumnCount() != 5) return wxString();
    const wxString text = Wx(rows_[static_cast<std::size_t>(item)].text);
    return rows.GetTextExtent(text).x > GetColumnWidth(4) - FromDIP(12) ? text : wxString();
}

// Does nothing unless the environment variable names a file. The file then gets each visible line
// with the screen position of its cell's centre and whether it is cut, the line under the pointer,
// the tooltip, and "end" as its last line.
void CLogListCtrl::DumpLines() const {
    const char* path = std::getenv("HALVO_TEST_LOG_DUMP");
    const wxWindow* rows = RowsWindow();
    if (!path || !*path || !rows || GetColumnCount() != 5) return;
    std::string out;
    const long top = GetTopItem();
    // Stops at the page or at the last row, whichever comes first: from top row 10 with 20 to a
    // page and 25 rows, rows 10 to 24.
    for (long item = top; item < std::min<long>(top + GetCountPerPage(), GetItemCount()); ++item) {
        wxRect cell;
        if (!GetSubItemRect(item, 4, cell)) continue;
        const wxPoint at = ClientToScreen(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
        out += "line\t" + std::to_string(at.x) + " " + std::to_string(at.y) + "\t" +
               (WholeLineTip(item, *rows).empty() ? "whole" : "cut") + "\t" +
               rows_[static_cast<std::size_t>(item)].text + "\n";
    }
    if (pointed_ >= 0 && pointed_ < static_cast<long>(rows_.size()))
        out += "pointer\t" + rows_[static_cast<std::size_t>(pointed_)].text + "\n";
    // The tooltip line by line as the toolkit has it.
    std::istringstream tip(rows->GetToolTipText().utf8_string());
    for (std::string line; std::getline(tip, line);) out += "tip\t" + line + "\n";
    out += "end\n";
    platform::WriteFileAtomically(path, out, 0600);
}

void CLogListCtrl::MakeColumns() {
    const wxString titles[] = {wxString(), "      N", WxText(1504), WxText(1505), WxText(1506)};
    for (int c = 0; c < 5; ++c) {
        AppendColumn(titles[c], c == 1 ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT);
        int width = GetTextExtent(titles[c]).x + 15;
        // The empty title measures 0 + 15 = 15 pixels, so this column gets 28.
        if (c == 0) width = std::max(width, 13 + 15);
        // The date and the time in full, whatever the title's length.
        if (c == 2) width = std::max(width, GetTextExtent("00/00/0000").x + 15);
        if (c == 3) width = std::max(width, GetTextExtent("00:00:00").x + 15);
        SetColumnWidth(c, width);
    }
    // Only after the loop, since FitLastColumn returns while there are fewer than five columns.
    FitLastColumn();
}

// The text column gets what the others leave, but stays wide enough for its title: with 500 pixels
// and 243 taken it is 257 wide, with 250 the title's width decides.
void CLogListCtrl::FitLastColumn() {
    if (GetColumnCount() < 5) return;
    int others = 0;
    for (int c = 0; c < static_cast<int>(kIconColumns); ++c) others += GetColumnWidth(c);
    SetColumnWidth(4, std::max(GetClientSize().x - others, GetTextExtent(WxText(1506)).x + 15));
}

// The range test matters when rows_ has been emptied and the list still has its old count. Column
// 0 shows only an image.
wxString CLogListCtrl::OnGetItemText(long item, long column) const {
    if (item < 0 || item >= static_cast<long>(rows_.size())) return wxString();
    const LogRow& row = rows_[item];
    switch (column) {
    case 1: return Wx(row.serial);
    case 2: return Wx(row.date);
    case 3: return Wx(row.time);
    case 4: return Wx(row.text);
    default: return wxString();
    }
}

int CLogListCtrl::OnGetItemColumnImage(long item, long column) const {
    if (column != 0 || item < 0 || item >= static_cast<long>(rows_.size())) return -1;
    // The kind serves directly as the index into the images set in the constructor.
    return rows_[item].kind;
}

// A second call for the same download closes its window. The new window is not kept here, as it
// enters itself in the map and destroys itself when closed.
void CLogWindow::Toggle(CDownload& download, wxWindow* parent) {
    if (CLogWindow* open = Find(download.GetId())) {
        open->Close(true);
        return;
    }
    auto* window = new CLogWindow(parent, download);
    window->Show();
}

CLogWindow* CLogWindow::Find(DownloadId id) {
    auto it = Windows().find(id);
    return it == Windows().end() ? nullptr : it->second;
}

// The windows are gathered first because closing one erases its map entry, which would break a
// loop over the map. Without a document every window counts as an orphan.
void CLogWindow::CloseOrphans() {
    CHalvoDoc* doc = GetHalvoDoc();
    std::vector<CLogWindow*> orphans;
    for (auto& [id, window] : Windows())
        if (!doc || !doc->FindById(id)) orphans.push_back(window);
    for (CLogWindow* window : orphans) window->Close(true);
}

// The shared pointer to the record keeps log_ valid even when the download is deleted while the
// window is open.
CLogWindow::CLogWindow(wxWindow* parent, CDownload& download)
    : wxFrame(parent, wxID_ANY, Wx(download.Record().GetUrl()), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      id_(download.GetId()),
      record_(download.Record().shared_from_this()),
      log_(download.Record().Log()) {
    SetIcons(LoadIconBundle(res::kLogWindowIcon));
    Windows()[id_] = this;

    SetMenuBar(BuildMenuBar(res::kLogMenu));
    // The main window's keys where they mean the same here: Ctrl+C and
    // Ctrl+Insert copy, Ctrl+A selects all (Esc comes with the menu's Exit).
    SetAcceleratorTable(BuildAccelerators(res::kMainMenu, [](unsigned command) {
        return command == cmd::kEditCopy || command == cmd::kEditSelectAll;
    }));

    list_ = new CLogListCtrl(this, rows_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND);
    SetSizer(sizer);
    // 332 x 169 dialog units.
    SetClientSize(ConvertDialogToPixels(wxSize(332, 169)));

    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(true); }, WxId(kCmdExit));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Copy(); }, WxId(kCmdCopy));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Copy(); }, WxId(cmd::kEditCopy));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ClearAll(); }, WxId(kCmdClearAll));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SelectAll(); }, WxId(cmd::kEditSelectAll));
    Bind(wxEVT_CLOSE_WINDOW, &CLogWindow::OnClose, this);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { ShowRecord(e.GetIndex()); });
    list_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        // Put off until the resize has been handled, so that the list's client width is the new
        // one.
        list_->CallAfter([this] { list_->FitLastColumn(); });
    });
    // A download deleted from the queue takes its window with it.
    orphanTimer_ = new wxTimer(this);
    Bind(wxEVT_TIMER, [](wxTimerEvent&) { CloseOrphans(); });
    // Each window's tick checks all the windows, so one whose download is gone closes within about
    // a second.
    orphanTimer_->Start(1000);

    // Bound before the first notice is posted, so that the first reading of the log does not leave
    // a gap before later changes are reported.
    log_.Bind(this);
    PostLogChanged(&log_, 0);  // filled by the first notice
}

CLogWindow::~CLogWindow() {
    // Destroyed with its parent without a close: the log must not post to it any more.
    Detach();
    delete orphanTimer_;
}

// Can run twice, at the close and again in the destructor; the empty record_ ends the second run.
// It is also the sign by which the other methods know that log_ must not be touched.
void CLogWindow::Detach() {
    if (orphanTimer_) orphanTimer_->Stop();
    auto it = Windows().find(id_);
    // Between the close and the destructor a new window may have been opened for the same
    // download, and its entry must stay.
    if (it != Windows().end() && it->second == this) Windows().erase(it);
    if (!record_) return;
    // Set before the unbinding, so that a LogUnbound coming back from it does not queue a close
    // for a window already going.
    unbinding_ = true;
    if (log_.GetView() == this) log_.Bind(nullptr);
    record_.reset();  // log_ is not used from here on
}

// Works on a copy of the pointers, since Detach erases from the map.
void CLogWindow::CloseAll() {
    std::vector<CLogWindow*> open;
    for (auto& [id, window] : Windows()) open.push_back(window);
    for (CLogWindow* window : open) {
        window->Detach();
        window->Destroy();
    }
}

void CLogWindow::PostLogChanged(CDownloadLog*, int what) {
    // One queued notice at a time, however fast lines come; a trim is remembered.
    if (what == 1) trimmed_.store(1);
    // The trim is stored before this exchange, so a notice already queued still finds it. Three
    // new lines and a trim before the UI thread gets to run make one OnLogChanged, with the trim
    // set.
    if (!posted_.exchange(true)) CallAfter(&CLogWindow::OnLogChanged);
}

// The close is queued, so the window is not torn down inside the log's own call.
void CLogWindow::LogUnbound(CDownloadLog*) {
    if (!unbinding_) CallAfter([this] { Close(true); });
}

void CLogWindow::OnLogChanged() {
    // Cleared before the log is read: a line that comes during the reading queues another notice.
    // Cleared afterwards, that line could wait unseen until the next one.
    posted_.store(false);
    if (!record_) return;
    const int what = trimmed_.exchange(0);
    if (!columnsMade_) {
        list_->MakeColumns();
        columnsMade_ = true;
    }
    const int count = static_cast<int>(rows_.size());
    // Measured before the rows grow, as the old last row is the one that counts. A reader who has
    // scrolled up is not moved.
    const bool endInView = IsLogEndInView(count, list_->GetTopItem(), list_->GetCountPerPage());
    CLogRows::Update update = builder_.OnLogChanged(log_, what, count);
    if (update.rebuild) rows_.clear();
    // A rebuild with no rows must go on, or the list would keep its old count.
    if (!update.rebuild && update.added.empty()) return;
    rows_.insert(rows_.end(), std::make_move_iterator(update.added.begin()),
                 std::make_move_iterator(update.added.end()));
    list_->SetItemCount(static_cast<long>(rows_.size()));
    // After a rebuild the same row numbers hold other lines, even where the count has not changed.
    if (update.rebuild) list_->Refresh();
    if (endInView && !rows_.empty()) list_->EnsureVisible(static_cast<long>(rows_.size()) - 1);
    list_->CallAfter([list = list_] { list->DumpLines(); });
}

void CLogWindow::Copy() {
    if (!record_) return;
    if (!wxTheClipboard->Open()) {
        wxMessageBox(WxText(1501), WxText(57344), wxOK | wxICON_ERROR, this);
        return;
    }
    std::vector<int> selected;
    for (long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = list_->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selected.push_back(static_cast<int>(item));
    // The text is made from the log by row number, not from the list's cells.
    const std::string text = LogCopyText(log_, selected);
    wxTheClipboard->Clear();
    // The clipboard takes over the data object, so it is not deleted here, and a failure still
    // goes on to Close.
    if (!wxTheClipboard->SetData(new wxTextDataObject(Wx(text))))
        wxMessageBox(WxText(1503), WxText(57344), wxOK | wxICON_ERROR, this);
    wxTheClipboard->Flush();  // the text stays after the window or the program is gone
    wxTheClipboard->Close();
}

// Log, rows and builder are emptied together, because OnLogChanged works out the new rows from all
// three.
void CLogWindow::ClearAll() {
    if (!record_) return;
    log_.Clear();
    rows_.clear();
    builder_.Reset();
    list_->SetItemCount(0);
    list_->Refresh();
}

void CLogWindow::SelectAll() {
    for (long item = 0; item < list_->GetItemCount(); ++item)
        list_->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CLogWindow::ShowRecord(long item) {
    if (!record_) return;
    const std::string text = LogRecordText(log_, static_cast<int>(item));
    // A row the log has no text for opens no dialog.
    if (!text.empty()) ShowRecordDialog(this, text);
}

// Forced or not, a close is never vetoed.
void CLogWindow::OnClose(wxCloseEvent&) {
    // Unbound before the window goes, so that no notice is posted to it after.
    Detach();
    Destroy();
}
