#include "ui/option_page_panel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stockitem.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "queue/halvo_doc.h"
#include "resources/strings.h"
#include "settings/download_pages.h"
#include "ui/wx_text.h"

namespace {


}  // namespace

COptionsPagePanel::COptionsPagePanel(wxWindow* parent, COptionsPage& page) : wxPanel(parent), page_(page) {
    SetName(Wx(page.Caption()));
    Build();
    // Has to come after Build, which fills the fields_ list that the transfer walks.
    TransferDataToWindow();
}

// Walks the table once in order, with the open band, frame and last row as running state, so the
// order of the entries decides the layout. Widths are evened out only after the loop, when the
// labels and check boxes that share an edge are known.
void COptionsPagePanel::Build() {
    const unsigned dialog = page_.DialogId();
    const auto text = [dialog](unsigned control) { return Wx(LoadDialogText(dialog, control)); };
    const int gap = FromDIP(6), indent = FromDIP(20);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    wxSizer* band = nullptr;          // a two-column band, while columns 1/2 follow
    wxSizer* columns[3] = {nullptr, nullptr, nullptr};
    wxSizer* group = nullptr;
    unsigned groupId = 0;
    int groupColumn = 0;
    wxWindow* groupParent = this;
    wxSizer* lastRow = nullptr;
    std::map<std::tuple<unsigned, int, bool>, std::vector<wxStaticText*>> aligned;

    // Gives the sizer for a column and opens a band on demand. Column 0 closes the open band, so
    // fields in columns 0, 1, 2, 0, 1 give a full-width part, a band with both halves, another
    // full-width part and a second band below it.
    const auto container = [&](int column) -> wxSizer* {
        if (column == 0) {
            band = nullptr;
            return outer;
        }
        if (!band) {
            band = new wxBoxSizer(wxHORIZONTAL);
            outer->Add(band, 0, wxEXPAND | wxBOTTOM, gap);
            columns[1] = new wxBoxSizer(wxVERTICAL);
            columns[2] = new wxBoxSizer(wxVERTICAL);
            band->Add(columns[1], 1, wxEXPAND | wxRIGHT, gap * 2);
            band->Add(columns[2], 1, wxEXPAND);
        }
        return columns[column];
    };

    const auto fields = page_.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& def = fields[i];
        if (def.hidden) continue;
        // A frame lasts as long as group and column stay the same. The same group number in
        // columns 1 and 2 therefore gives two frames, while for fields without a group a change of
        // column alone resets nothing.
        if (def.group != groupId || (def.group && def.column != groupColumn)) {
            group = nullptr;
            groupParent = this;
            groupId = def.group;
            groupColumn = def.column;
            if (def.group) {
                auto* box = new wxStaticBoxSizer(wxVERTICAL, this, text(def.group));
                container(def.column)->Add(box, 0, wxEXPAND | wxBOTTOM, gap);
                // Inside the frame the rows keep off its edges.
                auto* inside = new wxBoxSizer(wxVERTICAL);
                box->Add(inside, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
                group = inside;
                // Controls inside a frame are made as children of the static box itself, not of
                // the panel, as wx wants for the contents of a box.
                groupParent = box->GetStaticBox();
            }
        }
        wxSizer* parentSizer = group ? group : container(def.column);
        wxWindow* parent = groupParent;
        const int sides = group ? (wxLEFT | wxRIGHT) : 0;

        Field f;
        // The index counts the hidden entries too, since the page is asked by table position: with
        // entry 1 of three hidden, fields_ holds the indexes 0 and 2.
        f.index = i;
        f.def = &def;
        wxSizer* row = nullptr;
        // A same-row field with no row before it falls through and starts a row of its own.
        if (def.place == FieldPlace::SameRow && lastRow) {
            row = lastRow;
        } else {
            row = new wxBoxSizer(wxHORIZONTAL);
            if (def.place == FieldPlace::Indented) {
                auto* indented = new wxBoxSizer(wxHORIZONTAL);
                indented->AddSpacer(indent);
                indented->Add(row, 1, wxEXPAND);
                parentSizer->Add(indented, 0, wxEXPAND | wxBOTTOM | sides, gap);
            } else {
                parentSizer->Add(row, 0, wxEXPAND | wxBOTTOM | sides, gap);
            }
        }
        // True only when the previous row was taken over, as a new row never equals lastRow. It
        // decides who adds the left gap: the label if there is one, otherwise the control.
        const bool inlineAfter = row == lastRow;
        if (def.label) {
            f.label = new wxStaticText(parent, wxID_ANY, text(def.label));
            row->Add(f.label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | (inlineAfter ? wxLEFT : 0), gap);
            // Labels that start rows of one block line their fields up, the
            // indented rows among themselves (a note with no field after it
            // lines nothing up).
            if (!inlineAfter && def.kind != FieldKind::Number && def.kind != FieldKind::Static) {
                const bool indented = def.place == FieldPlace::Indented;
                aligned[{def.group, def.column, indented}].push_back(f.label);
            }
        }
        switch (def.kind) {
        case FieldKind::Check: {
            auto* box = new wxCheckBox(parent, static_cast<int>(def.control), text(def.control));
            // wx sends this event for clicks only, not for SetValue, so filling the page does not
            // call the handler.
            box->Bind(wxEVT_CHECKBOX, [this, control = def.control](wxCommandEvent& e) {
                if (onCheck_) onCheck_(control, e.IsChecked());
            });
            f.control = box;
            row->Add(box, 0, wxALIGN_CENTER_VERTICAL);
            break;
        }
        case FieldKind::Number:
        case FieldKind::Text:
        case FieldKind::Masked: {
            const long style = def.kind == FieldKind::Masked ? wxTE_PASSWORD : (def.kind == FieldKind::Number ? wxTE_RIGHT : 0);
            auto* field = new wxTextCtrl(parent, static_cast<int>(def.control), wxString(), wxDefaultPosition,
                                         wxDefaultSize, style);
            // Lets the label's mnemonic move the focus to the field. Both native widgets must
            // exist by now.
            if (f.label) gtk_label_set_mnemonic_widget(GTK_LABEL(f.label->GetHandle()), field->GetHandle());
            if (def.kind == FieldKind::Number) {
                // Room for ten digits plus some padding; a number field keeps this width, while
                // the text fields below stretch with the row.
                FitFieldHeight(field, field->GetTextExtent("0000000000").GetWidth() + FromDIP(16));
                row->Add(field, 0, wxALIGN_CENTER_VERTICAL | (inlineAfter && !def.label ? wxLEFT : 0), gap);
            } else {
                FitFieldHeight(field, FromDIP(260));
                row->Add(field, 1, wxALIGN_CENTER_VERTICAL | (inlineAfter && !def.label ? wxLEFT : 0), gap);
            }
            f.control = field;
            if (def.control == urlpage::kFolder && dialog == 147) AddBrowse(parent, row, field);
            break;
        }
        case FieldKind::Static: break;  // its label and suffix only
        case FieldKind::Button: {
            auto* button = new wxButton(parent, wxID_ANY, text(def.control));
            button->Bind(wxEVT_BUTTON, [this, control = def.control](wxCommandEvent&) {
                if (onCommand_) onCommand_(control);
            });
            f.control = button;
            row->Add(button, 0, wxALIGN_CENTER_VERTICAL | (inlineAfter ? wxLEFT : 0), gap * 2);
            break;
        }
        case FieldKind::Choice: {
            bool first = true;
            for (unsigned option : def.options) {
                // wxRB_GROUP on the first button starts a new set. Without it the buttons would
                // join the radio buttons made before them, and choosing one here would clear a
                // choice there.
                auto* radio = new wxRadioButton(parent, static_cast<int>(option), text(option), wxDefaultPosition,
                                                wxDefaultSize, first ? wxRB_GROUP : 0);
                first = false;
                f.options.push_back(radio);
                auto* optionRow = new wxBoxSizer(wxHORIZONTAL);
                optionRow->Add(radio, 0, wxALIGN_CENTER_VERTICAL);
                parentSizer->Add(optionRow, 0, wxEXPAND | wxBOTTOM | sides, gap);
                // The last option's row becomes the current one, so a suffix, or a following
                // same-row field, lands beside the last button.
                row = optionRow;
            }
            // The first button stands for the whole choice in FindField and when the focus is set.
            f.control = f.options.empty() ? nullptr : f.options.front();
            break;
        }
        }
        if (def.suffix) {
            f.suffix = new wxStaticText(parent, wxID_ANY, text(def.suffix));
            row->Add(f.suffix, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
        }
        lastRow = row;
        fields_.push_back(std::move(f));
    }
    // Each block gets the width of its widest label: labels 60 and 95 wide both become 95, so the
    // fields after them start at the same place.
    for (auto& [block, labels] : aligned) {
        int widest = 0;
        for (wxStaticText* l : labels) widest = std::max(widest, l->GetBestSize().GetWidth());
        for (wxStaticText* l : labels) l->SetMinSize(wxSize(widest, -1));
    }
    // Check boxes that lead a row with a number field after them are made as
    // wide as the widest, so that the fields line up (the Columns page).
    std::vector<wxWindow*> leaders;
    // Neighbours are compared in fields_, where hidden entries are already left out. A label on
    // the number field or a suffix on the check box would sit between the two, so such pairs are
    // passed over.
    for (std::size_t k = 1; k < fields_.size(); ++k) {
        const Field& before = fields_[k - 1];
        if (fields_[k].def->place == FieldPlace::SameRow && fields_[k].def->kind == FieldKind::Number &&
            !fields_[k].def->label && before.def->kind == FieldKind::Check && !before.suffix)
            leaders.push_back(before.control);
    }
    if (leaders.size() >= 2) {
        int widest = 0;
        for (wxWindow* w : leaders) widest = std::max(widest, w->GetBestSize().x);
        for (wxWindow* w : leaders) w->SetMinSize(wxSize(widest, -1));
    }

    auto* margin = new wxBoxSizer(wxVERTICAL);
    margin->Add(outer, 1, wxEXPAND | wxALL, FromDIP(12));
    SetSizer(margin);
}

void COptionsPagePanel::AddBrowse(wxWindow* parent, wxSizer* row, wxWindow* folderField) {
    auto* browse = new wxButton(parent, static_cast<int>(urlpage::kBrowse),
                                Wx(LoadDialogText(page_.DialogId(), urlpage::kBrowse)));
    row->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(6));
    browse->Bind(wxEVT_BUTTON, [this, folderField](wxCommandEvent&) {
        if (!TransferDataFromWindow()) return;
        auto* field = static_cast<wxTextCtrl*>(folderField);
        wxString folder = field->GetValue();
        if (folder.size() > 1 && (folder.EndsWith("/") || folder.EndsWith("\\"))) folder.RemoveLast();
        wxDirDialog chooser(this, Wx(LoadText(1044)), folder, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (chooser.ShowModal() != wxID_OK) return;
        field->SetValue(chooser.GetPath());
        // The folder chosen is the next download's too, as in a browser.
        if (CHalvoDoc* doc = GetHalvoDoc()) doc->RememberFolder(std::string(chooser.GetPath().utf8_str()));
        TransferDataFromWindow();
        TransferDataToWindow();
    });
}

// Asks the page for each value by table index. Labels and buttons hold no value and are passed
// over; a static entry has no control at all.
bool COptionsPagePanel::TransferDataToWindow() {
    for (Field& f : fields_) {
        if (f.def->kind == FieldKind::Static || f.def->kind == FieldKind::Button) continue;
        const std::string value = page_.GetFieldText(f.index);
        switch (f.def->kind) {
        // Only "0" and an empty text leave the box clear; any other text ticks it.
        case FieldKind::Check: static_cast<wxCheckBox*>(f.control)->SetValue(value != "0" && !value.empty()); break;
        case FieldKind::Choice: {
            // The value is the position of the button, counted from 0. Text that is no number
            // gives 0 and so picks the first one.
            const int chosen = std::atoi(value.c_str());
            for (std::size_t i = 0; i < f.options.size(); ++i) f.options[i]->SetValue(static_cast<int>(i) == chosen);
            break;
        }
        // ChangeValue sets the text without sending a text event, as SetValue would.
        default: static_cast<wxTextCtrl*>(f.control)->ChangeValue(Wx(value)); break;
        }
    }
    return true;
}

// Hands the values over one by one and stops at the first refusal. Fields before the refused one
// have then already been passed to the page, and those after it have not.
bool COptionsPagePanel::TransferDataFromWindow() {
    for (Field& f : fields_) {
        if (f.def->kind == FieldKind::Static || f.def->kind == FieldKind::Button) continue;
        std::string value;
        switch (f.def->kind) {
        case FieldKind::Check: value.assign(1, static_cast<wxCheckBox*>(f.control)->GetValue() ? '1' : '0'); break;
        case FieldKind::Choice: {
            // Stays -1 when no button is set, and the page gets "-1" to judge.
            int chosen = -1;
            for (std::size_t i = 0; i < f.options.size(); ++i)
                if (f.options[i]->GetValue()) chosen = static_cast<int>(i);
            value = std::to_string(chosen);
            break;
        }
        default: value = std::string(static_cast<wxTextCtrl*>(f.control)->GetValue().utf8_str()); break;
        }
        const FieldCheck check = page_.SetFieldText(f.index, value);
        if (!check.ok) {
            wxMessageBox(Wx(check.message), Wx(LoadText(57344)), wxOK | wxICON_EXCLAMATION, this);
            f.control->SetFocus();
            // With the text selected, typing replaces the refused value at once.
            if (auto* text = dynamic_cast<wxTextCtrl*>(f.control)) text->SelectAll();
            return false;
        }
    }
    return true;
}

// Looks for the number of the entry, not of a single radio button: the number of a choice gives
// its first button, that of an option gives nullptr. A static entry gives nullptr too.
wxWindow* COptionsPagePanel::FindField(unsigned control) const {
    for (const Field& f : fields_)
        if (f.def->control == control) return f.control;
    return nullptr;
}

// Label and suffix are switched along with the control, and parts an entry lacks are skipped. An
// unknown number changes nothing.
void COptionsPagePanel::EnableField(unsigned control, bool on) {
    for (Field& f : fields_) {
        if (f.def->control != control) continue;
        for (wxWindow* w : {static_cast<wxWindow*>(f.control), static_cast<wxWindow*>(f.label),
                            static_cast<wxWindow*>(f.suffix)})
            if (w) w->Enable(on);
    }
}

// Must run after the dialog has made its buttons; one that is not found, or is no GTK button, is
// left as it is.
void UnmarkSheetButtons(wxDialog& sheet) {
    for (int id : {wxID_OK, wxID_CANCEL}) {
        wxWindow* button = sheet.FindWindow(id);
        if (!button || !GTK_IS_BUTTON(button->GetHandle())) continue;
        // wx would make the stock label (with its mnemonic) again: GTK directly.
        GtkButton* gtkButton = GTK_BUTTON(button->GetHandle());
        // With underlines off GTK takes the text literally, and wxSTOCK_NOFLAGS asks wx for the
        // label without its mnemonic mark.
        gtk_button_set_use_underline(gtkButton, FALSE);
        gtk_button_set_label(gtkButton, wxGetStockLabel(id, wxSTOCK_NOFLAGS).utf8_str());
    }
}
