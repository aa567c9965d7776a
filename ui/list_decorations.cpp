#include "ui/list_decorations.h"

#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>

#include <algorithm>

CListDecorations::CListDecorations(wxListCtrl& list, Percent percent, Tooltip tooltip)
    : list_(list), percent_(std::move(percent)), tooltip_(std::move(tooltip)) {
    // The list scrolls its row window (the header is its other child).
    rows_ = list_.GetTargetWindow();
    if (!rows_ || rows_ == &list_) {
        rows_ = nullptr;
        return;
    }
    Bind(wxEVT_PAINT, &CListDecorations::OnPaint, this);
    Bind(wxEVT_MOTION, &CListDecorations::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CListDecorations::OnLeave, this);
    rows_->PushEventHandler(this);
}

CListDecorations::~CListDecorations() {
    if (rows_) rows_->RemoveEventHandler(this);
}

void CListDecorations::OnPaint(wxPaintEvent& event) {
    // The list paints its rows first (its own handler, after this one).
    if (wxEvtHandler* list = GetNextHandler()) list->ProcessEventLocally(event);
    const int count = list_.GetItemCount();
    if (barColumn_ < 0 || barColumn_ >= list_.GetColumnCount() || count == 0) return;
    wxPaintDC dc(rows_);
    const wxRegion& update = rows_->GetUpdateRegion();
    dc.SetFont(list_.GetFont());
    const long top = list_.GetTopItem();
    const long last = std::min<long>(count - 1, top + list_.GetCountPerPage());
    wxRendererNative& renderer = wxRendererNative::Get();
    for (long row = top; row >= 0 && row <= last; ++row) {
        const int percent = percent_(row);
        if (percent < 0) continue;
        wxRect cell;
        if (!list_.GetSubItemRect(row, barColumn_, cell, wxLIST_RECT_BOUNDS)) continue;
        cell.Offset(-rows_->GetPosition());  // the list's coordinates, which count the header
        if (update.Contains(cell) == wxOutRegion) continue;
        const int inset = rows_->FromDIP(2);
        wxRect bar = cell.Deflate(inset, inset);
        if (bar.width <= 0 || bar.height <= 0) continue;
        // The cell under the bar is the list's background, so its own
        // text does not show through a bar of the theme's that has none.
        const bool selected = list_.GetItemState(row, wxLIST_STATE_SELECTED) != 0;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : list_.GetBackgroundColour()));
        dc.DrawRectangle(cell);
        renderer.DrawGauge(rows_, dc, bar, percent, 100);
        dc.SetTextForeground(list_.GetForegroundColour());
        dc.DrawLabel(wxString::Format("%d%%", percent), bar, wxALIGN_CENTER);
    }
}

void CListDecorations::ShowTooltip(long row) {
    const wxString tip = row >= 0 ? tooltip_(row) : wxString();
    if (row == tipRow_ && tip == tip_) return;
    tipRow_ = row;
    tip_ = tip;
    if (tip.empty())
        rows_->UnsetToolTip();
    else
        rows_->SetToolTip(tip);
}

void CListDecorations::OnMotion(wxMouseEvent& event) {
    int flags = 0;
    // The list's HitTest takes the row window's coordinates (GetSubItemRect
    // gives the list's own).
    const long row = list_.HitTest(event.GetPosition(), flags);
    ShowTooltip((flags & wxLIST_HITTEST_ONITEM) ? row : -1);
    event.Skip();
}

void CListDecorations::OnLeave(wxMouseEvent& event) {
    ShowTooltip(-1);
    event.Skip();
}

void CListDecorations::RowChanged(long row) {
    if (row == tipRow_) ShowTooltip(row);
}
