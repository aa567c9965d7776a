#pragma once
// The OK and Cancel row of a dialog with the texts of the resource set.

#include <wx/dialog.h>
#include <wx/sizer.h>

// OK (the default button) and Cancel with the given texts, in the desktop's
// order. GTK would put its own stock words on them whenever a text matches
// the toolkit's stock label; these keep exactly the texts given.
wxStdDialogButtonSizer* OkCancelButtons(wxDialog& dialog, const wxString& ok, const wxString& cancel);
