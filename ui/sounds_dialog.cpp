/*
 * Edits a working copy of the sound choices, in which list row i shows choices_[i]. Selecting a
 * row sets current_ and fills the file field; typing, browsing and the none and default buttons
 * then write into that choice and refresh its row, so the list, the field and the vector stay in
 * step. Only OK hands the vector to SaveSoundChoices, so leaving the dialog another way drops the
 * edits.
 */
#include "ui/sounds_dialog.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "engine/sound_event.h"
#include "resources/command_ids.h"
#include "ui/dialog_buttons.h"
#include "ui/wx_text.h"

namespace {

// These numbers only look up texts in the dialog resource. The windows are created with wxID_ANY,
// so events are bound to the objects and not to these numbers.
constexpr unsigned kEvents = 1001, kFile = 1002, kBrowse = 1003, kPlay = 1004, kNone = 1005, kDefault = 1006,
              kFilter = 1007, kChooserTitle = 1008, kEventColumn = 1009, kSoundColumn = 1010;

wxString T(unsigned control) { return WxDialogText(res::kSoundsDialog, control); }

}  // namespace

CSoundsDialog::CSoundsDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, WxDialogCaption(res::kSoundsDialog), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      choices_(LoadSoundChoices()) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* eventsLabel = new wxStaticText(this, wxID_ANY, T(kEvents));
    top->Add(eventsLabel, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->AppendColumn(T(kEventColumn));
    list_->AppendColumn(T(kSoundColumn));
    for (std::size_t i = 0; i < choices_.size(); ++i) {
        list_->InsertItem(static_cast<long>(i), Wx(choices_[i].label));
        // The row must be inserted first, because ShowRow only fills the second column of an
        // existing row.
        ShowRow(static_cast<long>(i));
    }
    // Autosize measures the labels already in the list, so it has to follow the loop above.
    list_->SetColumnWidth(0, wxLIST_AUTOSIZE);
    // The sound column is measured from a sample text and not from its contents: paths can be
    // long, and the width still follows the font.
    list_->SetColumnWidth(1, list_->GetTextExtent("0000000000000000000000000").x);
    // Height allows one and a half character heights for each row and three spare rows: 10 choices
    // at 16 pixels give 16 * 13 * 3 / 2 = 312. The products come first, so the halving loses less
    // than a pixel.
    list_->SetMinSize(wxSize(list_->GetColumnWidth(0) + list_->GetColumnWidth(1) + 24,
                             list_->GetCharHeight() * static_cast<int>(choices_.size() + 3) * 3 / 2));
    top->Add(list_, 1, wxEXPAND | wxALL, 12);
    // GTK has to be told which widget the label's underlined letter focuses, since the label and
    // the list are separate controls.
    gtk_label_set_mnemonic_widget(GTK_LABEL(eventsLabel->GetHandle()), list_->GetHandle());

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    auto* fileLabel = new wxStaticText(this, wxID_ANY, T(kFile));
    file_ = new wxTextCtrl(this, wxID_ANY);
    FitFieldHeight(file_);
    gtk_label_set_mnemonic_widget(GTK_LABEL(fileLabel->GetHandle()), file_->GetHandle());
    auto* browse = new wxButton(this, wxID_ANY, T(kBrowse));
    fileRow->Add(fileLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    fileRow->Add(file_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    fileRow->Add(browse, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(fileRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* play = new wxButton(this, wxID_ANY, T(kPlay));
    auto* none = new wxButton(this, wxID_ANY, T(kNone));
    auto* byDefault = new wxButton(this, wxID_ANY, T(kDefault));
    buttons->Add(play, 0, wxRIGHT, 6);
    buttons->Add(none, 0, wxRIGHT, 6);
    buttons->Add(byDefault, 0);
    top->Add(buttons, 0, wxALL, 12);
    top->Add(OkCancelButtons(*this, T(ctl::kOk), T(ctl::kCancel)), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(top);

    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { Select(e.GetIndex()); });
    // Runs for typing only: the program fills the field with ChangeValue, which sends no text
    // event.
    file_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (current_ < 0) return;
        choices_[current_].sound = Utf8(file_->GetValue());
        ShowRow(current_);
    });
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (current_ < 0) return;
        const std::string now = ResolveSoundFile(choices_[current_].sound);
        wxFileDialog chooser(this, T(kChooserTitle), wxEmptyString, wxEmptyString, T(kFilter),
                             wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        // An event without a sound opens the chooser with no file preset; otherwise it starts at
        // the resolved path.
        if (!choices_[current_].sound.empty()) chooser.SetPath(Wx(now));
        if (chooser.ShowModal() == wxID_OK) SetSound(Utf8(chooser.GetPath()));
    });
    play->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Plays the choice as edited so far, before anything is saved.
        if (current_ >= 0) PlaySoundChoice(choices_[current_]);
    });
    // Needs no check for a selected row, because SetSound makes it.
    none->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetSound(""); });
    byDefault->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (current_ >= 0) SetSound(choices_[current_].defaultSound);
    });
    Bind(wxEVT_BUTTON, &CSoundsDialog::OnOk, this, wxID_OK);

    if (!choices_.empty()) {
        list_->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        // Whether or not the toolkit reports a selection made by the program,
        // the buttons act on the row shown selected.
        Select(0);
    }
    list_->SetFocus();
}

void CSoundsDialog::ShowRow(long row) { list_->SetItem(row, 1, Wx(choices_[row].sound)); }

void CSoundsDialog::Select(long row) {
    current_ = row;
    // SetValue here would send a text event and write the text just shown back into the choice.
    file_->ChangeValue(Wx(choices_[row].sound));
}

void CSoundsDialog::SetSound(const std::string& sound) {
    if (current_ < 0) return;
    choices_[current_].sound = sound;
    file_->ChangeValue(Wx(sound));
    ShowRow(current_);
}

void CSoundsDialog::OnOk(wxCommandEvent& event) {
    (void)event;
    SaveSoundChoices(choices_);
    // The event is not skipped, so the dialog's own OK handling does not run and the dialog has to
    // be ended here.
    EndModal(wxID_OK);
}
