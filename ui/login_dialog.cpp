/*
 * Asks the user for a name and password on behalf of a waiting worker and hands the result back
 * through the shared question. The dialog is filled from the question, runs modally, and ends
 * either by the user's choice or when a timer finds the question abandoned. In both cases Answer
 * is called with the outcome and the texts of both fields; a question already abandoned on entry
 * gets no dialog and no answer.
 */
#include "ui/login_dialog.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "engine/user_interface.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "ui/art.h"
#include "ui/dialog_buttons.h"

namespace {

wxString Text(unsigned control) { return wxString::FromUTF8(LoadDialogText(res::kLoginDialog, control)); }

}  // namespace

void ShowLoginDialog(wxWindow* owner, const std::shared_ptr<LoginQuestion>& question) {
    if (question->Abandoned()) return;
    wxDialog box(owner, wxID_ANY, wxString::FromUTF8(LoadDialogCaption(res::kLoginDialog)));
    box.SetName("login");
    // It may come up before the main window (a download started from the command line).
    box.SetIcons(LoadIconBundle(res::kMainMenu));
    const int gap = box.FromDIP(6);
    auto* all = new wxBoxSizer(wxVERTICAL);
    auto* intro = new wxStaticText(&box, wxID_ANY, Text(ctl::kLoginIntro));
    intro->Wrap(box.FromDIP(420));
    all->Add(intro, 0, wxALL, box.FromDIP(12));
    auto* grid = new wxFlexGridSizer(2, gap, gap * 2);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(&box, wxID_ANY, Text(ctl::kLoginAddress)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(&box, wxID_ANY, wxString::FromUTF8(question->Url())), 0, wxEXPAND);
    // An HTTP server names no resource: no empty row for it.
    if (!question->Resource().empty()) {
        // Label and value are added together, since the grid fills row by row with two cells each;
        // one alone would shift the rows below.
        grid->Add(new wxStaticText(&box, wxID_ANY, Text(ctl::kLoginResource)), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxStaticText(&box, wxID_ANY, wxString::FromUTF8(question->Resource())), 0, wxEXPAND);
    }
    grid->Add(new wxStaticText(&box, wxID_ANY, Text(ctl::kLoginUser)), 0, wxALIGN_CENTER_VERTICAL);
    auto* user = new wxTextCtrl(&box, wxID_ANY, wxString::FromUTF8(question->User()));
    user->SetMinSize(wxSize(box.FromDIP(260), -1));
    grid->Add(user, 1, wxEXPAND);
    grid->Add(new wxStaticText(&box, wxID_ANY, Text(ctl::kLoginPassword)), 0, wxALIGN_CENTER_VERTICAL);
    auto* password = new wxTextCtrl(&box, wxID_ANY, wxString::FromUTF8(question->Password()), wxDefaultPosition,
                                    wxDefaultSize, wxTE_PASSWORD);
    grid->Add(password, 1, wxEXPAND);
    all->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT, box.FromDIP(12));
    all->Add(OkCancelButtons(box, Text(ctl::kOk), Text(ctl::kCancel)), 0, wxEXPAND | wxALL, box.FromDIP(12));
    box.SetSizerAndFit(all);
    user->SetFocus();
    // The worker may stop waiting (paused, killed): the dialog then goes by itself.
    wxTimer watch(&box);
    box.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Ends ShowModal as a cancel, so accepted becomes false; the check runs every 250 ms.
        if (question->Abandoned()) box.EndModal(wxID_CANCEL);
    });
    watch.Start(250);
    const bool accepted = box.ShowModal() == wxID_OK;
    watch.Stop();
    // Reached after a cancel too, with accepted false; box still exists here, so the fields can be
    // read after ShowModal.
    question->Answer(accepted, std::string(user->GetValue().utf8_str()), std::string(password->GetValue().utf8_str()));
}
