#include "ui/wx_user_interface.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include "resources/strings.h"
#include "text/message_text.h"
#include "ui/halvo_view.h"
#include "ui/login_dialog.h"

namespace {
wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }
// A message may quote outside text of any length.
wxString Shown(const std::string& s) { return Wx(MessageBoxText(s)); }
}  // namespace

void WxUserInterface::SetView(CHalvoView* view) { view_.store(view); }

bool WxUserInterface::PostDownloadUpdate(DownloadId id, bool pastBudget) {
    // Any thread: only queues an event; the view looks the download up.
    CHalvoView* view = view_.load();
    return !view || view->PostUpdate(id, pastBudget);
}

bool WxUserInterface::AskYesNo(const std::string& text) {
    if (!wxThread::IsMain()) return false;
    return wxMessageBox(Shown(text), Wx(LoadText(57344)), wxYES_NO | wxICON_QUESTION, owner_) == wxYES;
}

void WxUserInterface::ShowMessage(const std::string& text, bool error) {
    const long style = wxOK | (error ? wxICON_ERROR : wxICON_INFORMATION);
    if (!wxThread::IsMain()) {
        wxTheApp->CallAfter([this, text, style] { wxMessageBox(Shown(text), Wx(LoadText(57344)), style, owner_); });
        return;
    }
    wxMessageBox(Shown(text), Wx(LoadText(57344)), style, owner_);
}

void WxUserInterface::AskLogin(std::shared_ptr<LoginQuestion> question) {
    // Asked by a worker, which waits on the question (and its stop event).
    wxTheApp->CallAfter([this, question] { ShowLoginDialog(owner_, question); });
}
