#pragma once
// What the download list draws over its rows: the percent column as a themed
// progress bar with the number on it, and each row's tooltip. A handler
// pushed onto the list's row window, so the list paints first and the bars
// come on top of what it painted.

#include <wx/event.h>

#include <functional>

class wxListCtrl;
class wxWindow;

class CListDecorations : public wxEvtHandler {
public:
    // percent: 0..100 for the row's bar, -1 for none. tooltip: the row's
    // tooltip, empty for none.
    using Percent = std::function<int(long row)>;
    using Tooltip = std::function<wxString(long row)>;
    CListDecorations(wxListCtrl& list, Percent percent, Tooltip tooltip);
    ~CListDecorations() override;
    CListDecorations(const CListDecorations&) = delete;
    CListDecorations& operator=(const CListDecorations&) = delete;

    // The list column (0 is the image column) that shows bars; -1 none.
    void SetBarColumn(int column) { barColumn_ = column; }
    // The row's tooltip may have changed (a repaint of the row).
    void RowChanged(long row);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void ShowTooltip(long row);

    wxListCtrl& list_;
    wxWindow* rows_ = nullptr;  // the list's row window
    Percent percent_;
    Tooltip tooltip_;
    int barColumn_ = -1;
    long tipRow_ = -1;
    wxString tip_;
};
