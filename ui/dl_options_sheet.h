#pragma once
// CDlOptionsSheet: the property sheet of one download. The URL page is always
// there; "Use own advanced settings" adds the Download, Proxy, FTP and HTTP
// pages. A refused value keeps the user on its page.

#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include "queue/url_intake.h"
#include "ui/logic/download_sheet_pages.h"

class COptionsPagePanel;
class CHalvoDoc;
struct DownloadSettingsBlock;

class CDlOptionsSheet : public wxPropertySheetDialog {
public:
    explicit CDlOptionsSheet(wxWindow* owner);

    void FillFromDownload(const DownloadSettingsBlock& settings);
    void StoreToDownload(DownloadSettingsBlock& settings);
    void SetAdvancedPages(bool on);

private:
    void OnOk(wxCommandEvent& event);
    void OnPageChanging(wxBookCtrlEvent& event);
    void FollowLogin();

    CDownloadSheetPages pages_;
    COptionsPagePanel* url_ = nullptr;
    COptionsPagePanel* groups_[4] = {};
};

// The sheet over a download's settings, modal; true on OK, with the values the
// user confirmed stored into settings.
bool EditDownloadSettings(wxWindow* owner, DownloadSettingsBlock& settings);
// A new download that a paste or drop offered: added when it needs no
// confirming or the user confirmed its sheet. pasted: the clipboard's.
void TakeOffer(wxWindow* owner, CHalvoDoc& doc, const CUrlIntake::Offer& offer, bool pasted);
