#pragma once
// Texts between the program (UTF-8 std::string) and wx, and the numbered
// texts of dialogs as wx strings.

#include <wx/string.h>
#include <wx/textctrl.h>

#include <algorithm>

#include <string>

#include "resources/strings.h"

inline wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
inline std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
inline wxString WxText(unsigned id) { return Wx(LoadText(id)); }
inline wxString WxDialogText(unsigned dialog, unsigned control) { return Wx(LoadDialogText(dialog, control)); }
inline wxString WxDialogCaption(unsigned dialog) { return Wx(LoadDialogCaption(dialog)); }

// A single-line field tall enough for its font: the toolkit's own height
// falls short of the text when the desktop scales text only.
inline void FitFieldHeight(wxTextCtrl* field, int minWidth = -1) {
    const int height = std::max(field->GetBestSize().y, field->GetTextExtent("Xg").y + 12);
    field->SetMinSize(wxSize(minWidth, height));
}
