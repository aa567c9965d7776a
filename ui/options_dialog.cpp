#include "ui/options_dialog.h"

#include <wx/bookctrl.h>
#include <wx/dirdlg.h>
#include <wx/propdlg.h>

#include "settings/options_pages.h"
#include "ui/options_panel.h"
#include "ui/sounds_dialog.h"
#include "ui/wx_text.h"

namespace {

std::function<void(wxPropertySheetDialog&)>& ShownHook() {
    static std::function<void(wxPropertySheetDialog&)> hook;
    return hook;
}

// The commands of the pages: the folder chooser, the sound settings, Reset.
void OnPageCommand(OptionsPages& pages, COptionsPanel& panel, COptionsPage& page, int id) {
    if (id == kIdBrowseFolder && &page == &pages.url) {
        if (!panel.TakeValues()) return;
        wxDirDialog chooser(&panel, WxText(kTextSelectFolder), Wx(FolderForChooser(pages.url.Values().StoreIn)),
                            wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (chooser.ShowModal() != wxID_OK) return;
        pages.url.Values().StoreIn = Utf8(chooser.GetPath());
        panel.ShowValues();
    } else if (id == kIdSetupSounds) {
        CSoundsDialog sounds(&panel);
        sounds.ShowModal();
    } else if (id == kIdResetColumns && &page == &pages.columns) {
        pages.columns.Values().Reset();
        panel.ShowValues();
    }
}

}  // namespace

void COptionsDialog::SetShownHook(std::function<void(wxPropertySheetDialog&)> hook) { ShownHook() = std::move(hook); }

bool COptionsDialog::ShowModal(OptionsPages& pages) {
    wxPropertySheetDialog sheet;
    sheet.SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    sheet.Create(parent_, wxID_ANY, WxText(kTextOptionsCaption), wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    sheet.CreateButtons(wxOK | wxCANCEL);
    wxBookCtrlBase* book = sheet.GetBookCtrl();
    book->SetExtraStyle(book->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);

    auto command = [&pages](COptionsPanel& panel, COptionsPage& page, int id) { OnPageCommand(pages, panel, page, id); };
    for (std::vector<COptionsPage*>& tab : pages.Tabs()) {
        auto* panel = new COptionsPanel(book, tab, command);
        book->AddPage(panel, WxDialogText(tab.front()->DialogId(), 0));
        panel->ShowValues();
    }
    // Leaving a tab takes its values, with the checks.
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, [book](wxBookCtrlEvent& event) {
        const int from = event.GetOldSelection();
        auto* panel = from >= 0 ? static_cast<COptionsPanel*>(book->GetPage(from)) : nullptr;
        if (panel && !panel->TakeValues()) event.Veto();
    });
    sheet.LayoutDialog();
    sheet.SetMinSize(sheet.GetSize());
    if (ShownHook()) sheet.CallAfter([&sheet] { ShownHook()(sheet); });
    return sheet.ShowModal() == wxID_OK;
}
