/*
 * Shows the option pages as tabs of one modal sheet and reports whether it was confirmed. Each
 * tab's panel passes its values to its page when the user leaves it, and OK passes all tabs once
 * more, so pages can already hold new values when the result is false.
 */
#include "ui/options_dialog.h"

#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include "resources/strings.h"
#include "settings/options_pages.h"
#include "ui/option_page_panel.h"
#include "ui/sounds_dialog.h"

bool COptionsDialog::ShowModal(OptionsPages& pages) {
    wxPropertySheetDialog sheet;
    sheet.Create(parent_, wxID_ANY, wxString::FromUTF8(LoadText(kTextOptionsCaption)), wxDefaultPosition,
                 wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    sheet.SetName("options");
    sheet.CreateButtons(wxOK | wxCANCEL);
    // Only works once CreateButtons has made the buttons.
    UnmarkSheetButtons(sheet);
    wxBookCtrlBase* book = sheet.GetBookCtrl();
    for (COptionsPage* page : pages.Tabs()) {
        auto* panel = new COptionsPagePanel(book, *page);
        book->AddPage(panel, wxString::FromUTF8(page->Caption()));
        panel->OnCommand([&pages, panel](unsigned control) {
            if (control == optionspage::kSetupSounds) {
                CSoundsDialog sounds(panel);
                sounds.ShowModal();
            } else if (control == optionspage::kReset && &panel->Page() == &pages.columns) {
                // In the page only: the list changes when the sheet is confirmed.
                pages.columns.Reset();
                panel->TransferDataToWindow();
            }
        });
    }
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, [book](wxBookCtrlEvent& event) {
        const int from = event.GetOldSelection();
        // An old selection of -1 means that no tab was open, so there is nothing to take.
        auto* panel = from >= 0 ? static_cast<COptionsPagePanel*>(book->GetPage(static_cast<size_t>(from))) : nullptr;
        if (panel && !panel->TransferDataFromWindow()) event.Veto();
    });
    sheet.Bind(wxEVT_BUTTON, [&sheet, book](wxCommandEvent&) {
        for (size_t i = 0; i < book->GetPageCount(); ++i) {
            auto* panel = static_cast<COptionsPagePanel*>(book->GetPage(i));
            if (!panel->TransferDataFromWindow()) {
                // ChangeSelection sends no page-changing event, so the handler above does not
                // check the tab being left and show a second message.
                book->ChangeSelection(i);
                return;
            }
        }
        sheet.EndModal(wxID_OK);
    }, wxID_OK);
    sheet.LayoutDialog();
    // The laid-out size becomes the smallest one: the user can enlarge the sheet but not squeeze
    // the controls.
    sheet.SetMinSize(sheet.GetSize());
    return sheet.ShowModal() == wxID_OK;
}
