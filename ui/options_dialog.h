#pragma once
// The options dialog: a property sheet of the ten pages. Leaving a tab or
// confirming takes its values with the range checks (a refused one keeps the
// sheet open on its tab); Cancel throws every change away.

#include <functional>


struct OptionsPages;
class wxWindow;
class wxPropertySheetDialog;

class COptionsDialog {
public:
    explicit COptionsDialog(wxWindow* parent) : parent_(parent) {}
    // On true every page holds the values the user confirmed (each already
    // passed its checks); on false the pages are to be thrown away.
    bool ShowModal(OptionsPages& pages);

private:
    wxWindow* parent_;
};
