#pragma once
// The options dialog: a property sheet of the ten tabs over the document's
// pages. OK takes every tab's values (a refused one keeps the sheet open on
// its tab); Cancel throws them away.

#include <functional>

#include "queue/options_sheet.h"

class wxWindow;
class wxPropertySheetDialog;

class COptionsDialog : public IOptionsSheet {
public:
    explicit COptionsDialog(wxWindow* parent) : parent_(parent) {}
    bool ShowModal(OptionsPages& pages) override;

    // Called with the sheet once it is laid out, just before it is shown
    // modally (tests and screenshots).
    static void SetShownHook(std::function<void(wxPropertySheetDialog&)> hook);

private:
    wxWindow* parent_;
};
