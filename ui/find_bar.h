#pragma once
// The bar above the download list for finding rows: the views (All, Active,
// Waiting, Finished, Failed, Paused) with their counts, the filter box, and
// while the list is sorted a notice of it with "Back to queue order". It
// follows the list (CHalvoView::SetOrderListener) and tells it what the user
// chose; the queue's own order is never touched.

#include <wx/panel.h>

#include <array>
#include <string>

#include "ui/logic/row_order.h"

class CHalvoView;
class wxButton;
class wxSearchCtrl;
class wxStaticText;
class wxToggleButton;

class CFindBar : public wxPanel {
public:
    CFindBar(wxWindow* parent, CHalvoView& view);
    // The list's counts, view and sort as they are now; cheap when unchanged.
    void Follow();
    // Ctrl+F: the keyboard to the filter box, its text selected.
    void FocusFilter();
    // Every text again from the current language module.
    void ReloadTexts();
    // What the bar shows, for the desktop tests' dump ("views\t..." lines).
    std::string DumpText() const;

private:
    void OnView(RowView view);
    void OnFilter();
    void SetLabelIfChanged(wxWindow* control, const wxString& label);

    CHalvoView& view_;
    std::array<wxToggleButton*, kRowViews> views_{};
    wxSearchCtrl* filter_ = nullptr;
    wxStaticText* sorted_ = nullptr;
    wxButton* queueOrder_ = nullptr;
};
