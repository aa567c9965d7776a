#pragma once
// CDlOptionsSheet: the property sheet of one download. The URL page is always
// there; "Use own advanced settings" adds the Download, Proxy, FTP and HTTP
// pages. A refused value keeps the user on its page.

#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include "ui/logic/download_sheet_pages.h"

class CDownload;
class COptionsPagePanel;

class CDlOptionsSheet : public wxPropertySheetDialog {
public:
    explicit CDlOptionsSheet(wxWindow* owner);

    void FillFromDownload(CDownload& download);
    void StoreToDownload(CDownload& download);
    void SetAdvancedPages(bool on);

private:
    void OnOk(wxCommandEvent& event);
    void OnPageChanging(wxBookCtrlEvent& event);
    void FollowLogin();

    CDownloadSheetPages pages_;
    COptionsPagePanel* url_ = nullptr;
    COptionsPagePanel* groups_[4] = {};
};
