#pragma once
// The options dialog: a property sheet of the ten pages. Leaving a tab or
// confirming takes its values with the range checks (a refused one keeps the
// sheet open on its tab); Cancel throws every change away.

#include <functional>

#include "queue/options_sheet.h"

class wxWindow;
class wxPropertySheetDialog;

class COptionsDialog : public IOptionsSheet {
public:
    explicit COptionsDialog(wxWindow* parent) : parent_(parent) {}
    bool ShowModal(OptionsPages& pages) override;

private:
    wxWindow* parent_;
};
