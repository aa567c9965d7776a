/*
 * Creates the two buttons, rewrites their native labels in GTK's notation and lets the standard
 * sizer arrange them by id.
 */
#include "ui/dialog_buttons.h"

#include <gtk/gtk.h>
#include <wx/button.h>

namespace {

// "&Cancel" as GTK writes it: "_Cancel" ("&&" a plain "&", "_" doubled).
wxString GtkMnemonics(const wxString& text) {
    wxString out;
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        // "Save && &Quit_" becomes "Save & _Quit__". Only "&&" uses up two characters; a single
        // "&" at the very end has nothing to mark and is copied as it is.
        if (c == '&' && i + 1 < text.length()) {
            out += text[i + 1] == '&' ? wxString("&") : wxString("_");
            if (text[i + 1] == '&') ++i;
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

wxButton* Button(wxDialog& dialog, int id, const wxString& text) {
    auto* button = new wxButton(&dialog, id, text);
    if (GTK_IS_BUTTON(button->GetHandle())) {
        GtkButton* gtkButton = GTK_BUTTON(button->GetHandle());
        gtk_button_set_use_underline(gtkButton, TRUE);
        gtk_button_set_label(gtkButton, GtkMnemonics(text).utf8_str());
    }
    return button;
}

}  // namespace

wxStdDialogButtonSizer* OkCancelButtons(wxDialog& dialog, const wxString& ok, const wxString& cancel) {
    auto* buttons = new wxStdDialogButtonSizer;
    wxButton* okButton = Button(dialog, wxID_OK, ok);
    okButton->SetDefault();
    buttons->AddButton(okButton);
    buttons->AddButton(Button(dialog, wxID_CANCEL, cancel));
    // Realize arranges the buttons added so far, so it follows both AddButton calls.
    buttons->Realize();
    return buttons;
}
