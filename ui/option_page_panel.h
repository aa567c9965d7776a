#pragma once
// A settings page as a panel, built from its field table and the texts of its
// dialog resource. The page object keeps the values; the panel moves them to
// and from its controls, with the page's range checks.

#include <wx/panel.h>

#include <functional>
#include <vector>

#include "settings/option_page.h"

class wxCheckBox;
class wxDialog;
class wxRadioButton;
class wxStaticText;

class COptionsPagePanel : public wxPanel {
public:
    COptionsPagePanel(wxWindow* parent, COptionsPage& page);

    COptionsPage& Page() { return page_; }
    // Page values into the controls.
    bool TransferDataToWindow() override;
    // Controls into the page values; on a refused value the message is shown,
    // the field gets the focus and false is returned.
    bool TransferDataFromWindow() override;
    // The control of a field number (nullptr when the page has none).
    wxWindow* FindField(unsigned control) const;
    // Called when a check box of the page is clicked, with its number and state.
    void OnCheckClicked(std::function<void(unsigned, bool)> handler) { onCheck_ = std::move(handler); }
    // Called when a command button of the page is pressed, with its number.
    void OnCommand(std::function<void(unsigned)> handler) { onCommand_ = std::move(handler); }
    // Enables a field and its label.
    void EnableField(unsigned control, bool on);

private:
    struct Field {
        std::size_t index = 0;
        const FieldDef* def = nullptr;
        wxWindow* control = nullptr;
        wxStaticText* label = nullptr;
        wxStaticText* suffix = nullptr;
        std::vector<wxRadioButton*> options;
    };
    void Build();
    void AddBrowse(wxWindow* parent, wxSizer* row, wxWindow* folderField);

    COptionsPage& page_;
    std::vector<Field> fields_;
    std::function<void(unsigned, bool)> onCheck_;
    std::function<void(unsigned)> onCommand_;
};

// The sheet's OK and Cancel without the toolkit's mnemonics, which would take
// Alt+O and Alt+C from the pages ("&Cooperative mode", "&Close as minimize").
void UnmarkSheetButtons(wxDialog& sheet);
