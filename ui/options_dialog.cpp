#include "ui/options_dialog.h"

#include <wx/bookctrl.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/propdlg.h>

#include "resources/strings.h"
#include "settings/options_pages.h"
#include "ui/option_page_panel.h"
#include "ui/sounds_dialog.h"
#include "ui/ui_texts_dump.h"

bool COptionsDialog::ShowModal(OptionsPages& pages) {
    wxPropertySheetDialog sheet;
    // The pages' names in a list beside them: all ten in sight at once, in
    // every language (tabs of a strip hide some behind an arrow).
    sheet.SetSheetStyle(wxPROPSHEET_LISTBOOK);
    sheet.Create(parent_, wxID_ANY, wxString::FromUTF8(LoadText(kTextOptionsCaption)), wxDefaultPosition,
                 wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    sheet.SetName("options");
    sheet.CreateButtons(wxOK | wxCANCEL);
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
        auto* panel = from >= 0 ? static_cast<COptionsPagePanel*>(book->GetPage(static_cast<size_t>(from))) : nullptr;
        if (panel && !panel->TransferDataFromWindow()) event.Veto();
    });
    // Ctrl+Page Down and Up turn the pages from anywhere in the sheet, as they did with tabs.
    sheet.Bind(wxEVT_CHAR_HOOK, [book](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (event.GetModifiers() == wxMOD_CONTROL && (key == WXK_PAGEDOWN || key == WXK_PAGEUP)) {
            book->AdvanceSelection(key == WXK_PAGEDOWN);
            // The focus may have been on the page left, now hidden: the list of pages takes it.
            if (auto* list = dynamic_cast<wxListbook*>(book)) list->GetListView()->SetFocus();
        } else
            event.Skip();
    });
    sheet.Bind(wxEVT_BUTTON, [&sheet, book](wxCommandEvent&) {
        for (size_t i = 0; i < book->GetPageCount(); ++i) {
            auto* panel = static_cast<COptionsPagePanel*>(book->GetPage(i));
            if (!panel->TransferDataFromWindow()) {
                book->ChangeSelection(i);
                return;
            }
        }
        sheet.EndModal(wxID_OK);
    }, wxID_OK);
    sheet.LayoutDialog();
    sheet.SetMinSize(sheet.GetSize());
    FollowOptionsPagesDump(sheet, *book);  // for the desktop tests only
    return sheet.ShowModal() == wxID_OK;
}
