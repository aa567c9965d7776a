/*
 * Runs the modal sheet that edits one download's settings. Values go from the settings block into
 * pages_, from there into the panels' fields, and back the same way once OK has accepted them. The
 * four group panels live as long as the sheet and only move in and out of the book as the advanced
 * check box changes.
 */
#include "ui/dl_options_sheet.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "engine/download.h"
#include "queue/halvo_doc.h"
#include "resources/strings.h"
#include "ui/option_page_panel.h"

CDlOptionsSheet::CDlOptionsSheet(wxWindow* owner) {
    Create(owner, wxID_ANY, wxString::FromUTF8(LoadText(1041)), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    SetName("download-settings");
    CreateButtons(wxOK | wxCANCEL);
    UnmarkSheetButtons(*this);
    wxBookCtrlBase* book = GetBookCtrl();
    url_ = new COptionsPagePanel(book, pages_.url);
    book->AddPage(url_, wxString::FromUTF8(pages_.url.Caption()));
    // The order here fixes the tab order: while shown, groups_[i] is book page i + 1, behind the
    // URL page at 0.
    COptionsPage* groupPages[4] = {&pages_.general, &pages_.proxy, &pages_.ftp, &pages_.http};
    for (int i = 0; i < 4; ++i) {
        groups_[i] = new COptionsPagePanel(book, *groupPages[i]);
        groups_[i]->Hide();
    }
    url_->OnCheckClicked([this](unsigned control, bool on) {
        if (control == urlpage::kLogin) FollowLogin();
        if (control == urlpage::kAdvanced) SetAdvancedPages(on);
    });
    Bind(wxEVT_BUTTON, &CDlOptionsSheet::OnOk, this, wxID_OK);
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CDlOptionsSheet::OnPageChanging, this);
    // Size for the largest page, so adding the group pages does not resize.
    for (auto* page : groups_) book->AddPage(page, wxString::FromUTF8(page->Page().Caption()));
    LayoutDialog();
    SetMinSize(GetSize());
    // Taken out from the back so the remaining indexes stay valid: page 4 goes first, then 3, 2
    // and 1. RemovePage doesn't delete the window, so groups_ keeps its panels.
    for (int i = 3; i >= 0; --i) book->RemovePage(static_cast<size_t>(i) + 1);
    for (auto* page : groups_) page->Hide();
}

void CDlOptionsSheet::FillFromDownload(const DownloadSettingsBlock& settings) {
    pages_.FillFromDownload(settings);
    url_->TransferDataToWindow();
    for (auto* page : groups_) page->TransferDataToWindow();
    // Read before the flag is cleared. A new sheet's book holds only the URL page, so the flag has
    // to start from false for the next call to count as a change and add the tabs.
    const bool advanced = pages_.AdvancedPagesShown();
    pages_.SetAdvancedPages(false);
    SetAdvancedPages(advanced);
    FollowLogin();
    if (wxWindow* address = url_->FindField(urlpage::kUrl)) address->SetFocus();
}

// Reads pages_, not the fields, so what the user typed gets here only after OnOk has transferred
// it.
void CDlOptionsSheet::StoreToDownload(DownloadSettingsBlock& settings) { pages_.StoreToDownload(settings); }

bool EditDownloadSettings(wxWindow* owner, DownloadSettingsBlock& settings) {
    CDlOptionsSheet sheet(owner);
    sheet.FillFromDownload(settings);
    if (sheet.ShowModal() != wxID_OK) return false;
    sheet.StoreToDownload(settings);
    return true;
}

void TakeOffer(wxWindow* owner, CHalvoDoc& doc, const CUrlIntake::Offer& offer, bool pasted) {
    // A copy, so the sheet's edits leave the offer as it was.
    DownloadSettingsBlock settings = offer.settings;
    if (offer.confirm && !EditDownloadSettings(owner, settings)) return;
    if (pasted)
        doc.Intake().AddPasted(settings);
    else
        doc.AddDownload(settings);
}

void CDlOptionsSheet::SetAdvancedPages(bool on) {
    if (!pages_.SetAdvancedPages(on)) return;
    wxBookCtrlBase* book = GetBookCtrl();
    if (on) {
        // A hidden child gets no tab.
        for (auto* page : groups_) {
            page->Show();
            book->AddPage(page, wxString::FromUTF8(page->Page().Caption()));
        }
    } else {
        // ChangeSelection sends no page-changing event, so OnPageChanging can't veto this move.
        if (book->GetSelection() > 0) book->ChangeSelection(0);
        for (int i = 3; i >= 0; --i) {
            // A removed page keeps the values the user last left it with.
            groups_[i]->TransferDataFromWindow();
            book->RemovePage(static_cast<size_t>(i) + 1);
            groups_[i]->Hide();
        }
    }
}

// Without a login check box both fields end up disabled.
void CDlOptionsSheet::FollowLogin() {
    auto* login = dynamic_cast<wxCheckBox*>(url_->FindField(urlpage::kLogin));
    const bool on = login && login->GetValue();
    url_->EnableField(urlpage::kUserName, on);
    url_->EnableField(urlpage::kPassword, on);
}

void CDlOptionsSheet::OnPageChanging(wxBookCtrlEvent& event) {
    wxBookCtrlBase* book = GetBookCtrl();
    const int current = event.GetOldSelection();
    // No page was selected before, so there is nothing to store.
    if (current < 0) return;
    auto* page = dynamic_cast<COptionsPagePanel*>(book->GetPage(static_cast<size_t>(current)));
    if (page && !page->TransferDataFromWindow()) event.Veto();
}

void CDlOptionsSheet::OnOk(wxCommandEvent&) {
    wxBookCtrlBase* book = GetBookCtrl();
    // Only pages now in the book are checked; the first to refuse is brought up and the sheet
    // stays open.
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
        auto* page = dynamic_cast<COptionsPagePanel*>(book->GetPage(i));
        if (page && !page->TransferDataFromWindow()) {
            book->ChangeSelection(i);
            return;
        }
    }
    EndModal(wxID_OK);
}
