#pragma once
// The program's own sound settings (what "Setup Sounds" opens): each event
// with its sound, a file chooser, test play, no sound or the default. OK
// stores the choices as the user's; Cancel leaves them.

#include <wx/dialog.h>

#include <vector>

#include "engine/sound_scheme.h"

class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

class CSoundsDialog : public wxDialog {
public:
    explicit CSoundsDialog(wxWindow* parent);

private:
    void Select(long row);
    void SetSound(const std::string& sound);
    void ShowRow(long row);
    void OnOk(wxCommandEvent& event);

    std::vector<SoundChoice> choices_;
    long current_ = -1;
    wxListCtrl* list_ = nullptr;
    wxTextCtrl* file_ = nullptr;
};
