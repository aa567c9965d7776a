/*
 * Lays out the controls of one or more option pages on a single panel and exchanges their values
 * with the pages as lists of control states. The constructor flattens the controls of the pages
 * into items_, and Build then splits them step by step into halves, frames and lines until Create
 * makes each window. ShowValues and TakeValues count through items_ in that same flat order, so it
 * must not change after construction. A validator ties both to the transfer and validation calls
 * of the surrounding dialog.
 */
#include "ui/options_panel.h"

#include <gtk/gtk.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/validate.h>

#include "ui/wx_text.h"

namespace {

using K = ControlKind;

constexpr int kGap = 6;      // between related controls
constexpr int kBorder = 12;  // around the page and between halves

bool IsField(ControlKind kind) { return kind == K::Number || kind == K::Text || kind == K::Masked; }

// Moves the panel's values in and out when the sheet asks, and refuses to let
// the user leave the panel (or confirm) while a value is refused.
class COptionsValidator : public wxValidator {
public:
    // SetValidator keeps a clone and ties that clone to the window. There is no state to copy, so
    // a new object is enough.
    wxObject* Clone() const override { return new COptionsValidator(); }
    bool Validate(wxWindow* parent) override {
        (void)parent;
        // The cast holds because the validator is set on a COptionsPanel only, in its constructor.
        return static_cast<COptionsPanel*>(GetWindow())->TakeValues();
    }
    bool TransferToWindow() override {
        static_cast<COptionsPanel*>(GetWindow())->ShowValues();
        return true;
    }
    bool TransferFromWindow() override { return true; }  // Validate took them
};

}  // namespace

COptionsPanel::COptionsPanel(wxWindow* parent, std::vector<COptionsPage*> pages, Command command)
    : wxPanel(parent), pages_(std::move(pages)), command_(std::move(command)) {
    // Pages in the given order, and the controls of each in table order. The window stays null
    // until Create fills it.
    for (COptionsPage* page : pages_)
        for (std::size_t i = 0; i < page->Controls().size(); ++i) items_.push_back(Item{page, i, nullptr, {}});
    Build();
    SetValidator(COptionsValidator());
}

const OptionControl& COptionsPanel::ControlOf(std::size_t item) const {
    return items_[item].page->Controls()[items_[item].index];
}

// The page is compared by address along with the id, so equal ids on two pages of one panel stay
// apart. The ids of single radio buttons are not looked at; a choice is found by its own id and
// gives its first button.
wxWindow* COptionsPanel::FindControl(const COptionsPage& page, int id) const {
    for (const Item& item : items_)
        if (item.page == &page && item.page->Controls()[item.index].id == id) return item.window;
    return nullptr;
}

// Makes the window of an item and records it there. To be called once per item: a second call
// would add another window and, for a choice, append its buttons again.
wxWindow* COptionsPanel::Create(wxWindow* parent, Item& item) {
    const OptionControl& c = item.page->Controls()[item.index];
    const int dialog = item.page->DialogId();
    const wxString text = WxDialogText(dialog, c.id);
    wxWindow* w = nullptr;
    switch (c.kind) {
    case K::Check: w = new wxCheckBox(parent, wxID_ANY, text); break;
    case K::Label:
    case K::Fixed: w = new wxStaticText(parent, wxID_ANY, text); break;
    case K::Button: {
        auto* button = new wxButton(parent, wxID_ANY, text);
        COptionsPage* page = item.page;
        const int id = c.id;
        // Page and id are copied into the handler, since item is a reference meant for this call.
        // The command is tested at the click, so a panel without one ignores its buttons.
        button->Bind(wxEVT_BUTTON, [this, page, id](wxCommandEvent&) {
            if (command_) command_(*this, *page, id);
        });
        w = button;
        break;
    }
    case K::Number: {
        auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_RIGHT);
        // The field is made as wide as thirteen digits in its own font.
        FitFieldHeight(field, field->GetTextExtent("0000000000000").x);
        w = field;
        break;
    }
    case K::Text:
    case K::Masked: {
        auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     c.kind == K::Masked ? wxTE_PASSWORD : 0);
        FitFieldHeight(field);
        w = field;
        break;
    }
    case K::Choice:
        for (std::size_t b = 0; b < c.buttons.size(); ++b)
            item.buttons.push_back(new wxRadioButton(parent, wxID_ANY, WxDialogText(dialog, c.buttons[b]),
                                                     wxDefaultPosition, wxDefaultSize, b == 0 ? wxRB_GROUP : 0));
        // The first button stands for the choice, so a choice needs at least one.
        w = item.buttons.front();
        break;
    }
    item.window = w;
    // Hidden controls are made all the same: ShowValues and TakeValues cast the window of each
    // value item, and a hidden value still travels to the page and back.
    if (c.hidden) {
        w->Hide();
        for (wxWindow* b : item.buttons) b->Hide();
    }
    return w;
}

// Cuts the items into runs that are either full width or in halves. Columns 0, 0, 1, 2, 1, 0 give
// a full-width run of two, a pair of halves with two items left and one right, and a full-width
// run of one.
void COptionsPanel::Build() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    std::size_t i = 0;
    while (i < items_.size()) {
        std::vector<std::size_t> run;
        const bool halves = ControlOf(i).column != 0;
        while (i < items_.size() && (ControlOf(i).column != 0) == halves) run.push_back(i++);
        if (!halves) {
            AddRun(this, top, run);
            continue;
        }
        std::vector<std::size_t> left, right;
        // Each half keeps the table order of its own items. Any column other than 1 goes to the
        // right here, as column 0 ended the run.
        for (std::size_t item : run) (ControlOf(item).column == 1 ? left : right).push_back(item);
        auto* both = new wxBoxSizer(wxHORIZONTAL);
        auto* leftSizer = new wxBoxSizer(wxVERTICAL);
        auto* rightSizer = new wxBoxSizer(wxVERTICAL);
        AddRun(this, leftSizer, left);
        AddRun(this, rightSizer, right);
        both->Add(leftSizer, 1, wxEXPAND | wxRIGHT, kBorder);
        both->Add(rightSizer, 1, wxEXPAND);
        top->Add(both, 0, wxEXPAND | wxBOTTOM, kGap);
    }
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(top, 1, wxEXPAND | wxALL, kBorder);
    SetSizer(outer);

    // A label's mnemonic moves the focus to the field it names.
    for (std::size_t k = 0; k + 1 < items_.size(); ++k) {
        // The field must come directly after the label and belong to the same page; otherwise the
        // last label of one page would point into the next. This runs last because it needs the
        // windows of both.
        if (ControlOf(k).kind != K::Label || items_[k].page != items_[k + 1].page) continue;
        if (!IsField(ControlOf(k + 1).kind)) continue;
        gtk_label_set_mnemonic_widget(GTK_LABEL(items_[k].window->GetHandle()), items_[k + 1].window->GetHandle());
    }
}

// Puts neighbours with the same group number into one frame, and group 0 straight into the sizer.
// A group that comes back after another one gets a second frame. The caption is looked up in the
// dialog of the first item's page.
void COptionsPanel::AddRun(wxWindow* parent, wxSizer* sizer, const std::vector<std::size_t>& items) {
    std::size_t i = 0;
    while (i < items.size()) {
        const int group = ControlOf(items[i]).group;
        std::vector<std::size_t> same;
        while (i < items.size() && ControlOf(items[i]).group == group) same.push_back(items[i++]);
        if (group == 0) {
            AddLines(parent, sizer, same);
            continue;
        }
        auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, WxDialogText(items_[same.front()].page->DialogId(), group));
        // Inside the frame the lines keep off its edges.
        auto* inner = new wxBoxSizer(wxVERTICAL);
        // The static box is the parent of the controls inside it, as wx wants for the contents of
        // a frame.
        AddLines(box->GetStaticBox(), inner, same);
        box->Add(inner, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kGap);
        sizer->Add(box, 0, wxEXPAND | wxTOP | wxBOTTOM, kGap);
    }
}

// Splits the items into lines, then places them either as a grid of like lines or one by one as
// rows. Each path creates the windows it places.
void COptionsPanel::AddLines(wxWindow* parent, wxSizer* sizer, const std::vector<std::size_t>& items) {
    // The lines, each a list of items.
    std::vector<std::vector<std::size_t>> lines;
    // A new line starts when the line number or the page differs from the first item of the open
    // line, so equal numbers on two pages do not run together.
    for (std::size_t item : items) {
        if (lines.empty() || ControlOf(lines.back().front()).line != ControlOf(item).line ||
            items_[lines.back().front()].page != items_[item].page)
            lines.emplace_back();
        lines.back().push_back(item);
    }
    // Neighbouring lines of the same shape (a label or check box, a field,
    // maybe a unit after it) line up in a grid.
    auto shape = [&](const std::vector<std::size_t>& line) {
        std::vector<ControlKind> kinds;
        // An empty shape means that the line cannot join a grid. A line with a hidden first
        // control is kept out so that it becomes a row, which can be hidden whole.
        if (line.size() < 2 || line.size() > 3 || ControlOf(line[0]).hidden) return kinds;
        const ControlKind first = ControlOf(line[0]).kind;
        if ((first != K::Label && first != K::Check) || !IsField(ControlOf(line[1]).kind)) return kinds;
        if (line.size() == 3 && ControlOf(line[2]).kind != K::Label) return kinds;
        // Masked fields count as text, so a password line can stand in one grid with the text
        // lines around it.
        for (std::size_t item : line) kinds.push_back(ControlOf(item).kind == K::Masked ? K::Text : ControlOf(item).kind);
        return kinds;
    };
    std::size_t l = 0;
    while (l < lines.size()) {
        // Takes as many lines of equal shape as follow each other; a grid needs two. With
        // label+text, label+masked and check+text, the first two form a grid of two columns and
        // the third becomes a row.
        const std::vector<ControlKind> first = shape(lines[l]);
        std::size_t end = l;
        while (end < lines.size() && !first.empty() && shape(lines[end]) == first) ++end;
        if (end - l >= 2) {
            // One column per control in the shape, so each line fills exactly one grid row.
            auto* grid = new wxFlexGridSizer(static_cast<int>(first.size()), kGap, kGap);
            const bool wide = first[1] != K::Number;
            for (std::size_t k = l; k < end; ++k) {
                for (std::size_t c = 0; c < lines[k].size(); ++c) {
                    wxWindow* w = Create(parent, items_[lines[k][c]]);
                    grid->Add(w, 0, (c == 1 && wide ? wxEXPAND : 0) | wxALIGN_CENTER_VERTICAL);
                }
            }
            // Text fields take the spare width through column 1, the one after the label; number
            // fields keep their own width.
            if (wide) grid->AddGrowableCol(1, 1);
            sizer->Add(grid, 0, wxEXPAND | wxTOP | wxBOTTOM, kGap / 2);
            l = end;
            continue;
        }
        const std::vector<std::size_t>& line = lines[l++];
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        bool anyVisible = false;
        for (std::size_t k = 0; k < line.size(); ++k) {
            Item& item = items_[line[k]];
            const OptionControl& c = ControlOf(line[k]);
            anyVisible = anyVisible || !c.hidden;
            // For a choice this makes all the buttons, and they are placed below from item.buttons
            // rather than through w.
            wxWindow* w = Create(parent, item);
            const int border = k + 1 < line.size() ? wxRIGHT : 0;
            if (c.kind == K::Choice) {
                // The buttons one under the other; a field that follows sits
                // beside the last one.
                auto* column = new wxBoxSizer(wxVERTICAL);
                const bool fieldBeside = k + 1 < line.size() && IsField(ControlOf(line[k + 1]).kind);
                for (std::size_t b = 0; b < item.buttons.size(); ++b) {
                    if (fieldBeside && b + 1 == item.buttons.size()) {
                        auto* last = new wxBoxSizer(wxHORIZONTAL);
                        last->Add(item.buttons[b], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
                        last->Add(Create(parent, items_[line[k + 1]]), 1, wxALIGN_CENTER_VERTICAL);
                        column->Add(last, 0, wxEXPAND | wxTOP, kGap / 2);
                    } else {
                        column->Add(item.buttons[b], 0, wxTOP, kGap / 2);
                    }
                }
                row->Add(column, 1, wxEXPAND | border, kBorder);
                // The field was already made and placed beside the last button. Without this step
                // the loop would create it a second time.
                if (fieldBeside) ++k;
                continue;
            }
            const bool wide = c.kind == K::Text || c.kind == K::Masked;
            row->Add(w, wide ? 1 : 0, wxALIGN_CENTER_VERTICAL | border, kGap);
        }
        sizer->Add(row, 0, wxEXPAND | wxTOP | wxBOTTOM, anyVisible ? kGap / 2 : 0);
        // A row with nothing to show gets no border and is hidden, so it leaves no gap on the
        // page.
        if (!anyVisible) sizer->Hide(row);
    }
}

// Fills the controls from the pages. The single counter i runs on across pages, so each page must
// give exactly one state per control; one too few would shift the values of the pages after it.
void COptionsPanel::ShowValues() {
    std::size_t i = 0;
    for (COptionsPage* page : pages_) {
        const std::vector<ControlState> states = page->ToControls();
        for (std::size_t k = 0; k < states.size(); ++k, ++i) {
            Item& item = items_[i];
            const ControlState& s = states[k];
            switch (page->Controls()[k].kind) {
            case K::Check: static_cast<wxCheckBox*>(item.window)->SetValue(s.number != 0); break;
            case K::Number:
            case K::Text:
            case K::Masked: static_cast<wxTextCtrl*>(item.window)->ChangeValue(Wx(s.text)); break;
            // The number is the position of the chosen button, counted from 0. Labels, fixed texts
            // and buttons are left alone.
            case K::Choice:
                for (std::size_t b = 0; b < item.buttons.size(); ++b)
                    static_cast<wxRadioButton*>(item.buttons[b])->SetValue(static_cast<int>(b) == s.number);
                break;
            default: break;
            }
        }
    }
}

// Reads the controls and offers them page by page, stopping at the first refusal. Pages before the
// refused one have then already been given their values.
bool COptionsPanel::TakeValues() {
    std::size_t i = 0;
    for (COptionsPage* page : pages_) {
        // Starts from the page's own states, so the entries without a value to read, such as
        // labels and buttons, go back as they came.
        std::vector<ControlState> states = page->ToControls();
        const std::size_t first = i;
        for (std::size_t k = 0; k < states.size(); ++k, ++i) {
            Item& item = items_[i];
            ControlState& s = states[k];
            switch (page->Controls()[k].kind) {
            case K::Check: s.number = static_cast<wxCheckBox*>(item.window)->GetValue() ? 1 : 0; break;
            case K::Number:
            case K::Text:
            case K::Masked: s.text = Utf8(static_cast<wxTextCtrl*>(item.window)->GetValue()); break;
            case K::Choice:
                // -1 tells the page that no button is set.
                s.number = -1;
                for (std::size_t b = 0; b < item.buttons.size(); ++b)
                    if (static_cast<wxRadioButton*>(item.buttons[b])->GetValue()) s.number = static_cast<int>(b);
                break;
            default: break;
            }
        }
        if (const std::optional<ExchangeError> error = page->FromControls(states)) {
            // Back to this tab and the refused field, with the framework's message.
            if (auto* book = wxDynamicCast(GetParent(), wxBookCtrlBase)) {
                const int tab = book->FindPage(this);
                // ChangeSelection switches without page-changing events, so no tab is validated
                // again on the way back.
                if (tab != wxNOT_FOUND && tab != book->GetSelection()) book->ChangeSelection(tab);
            }
            wxMessageBox(Wx(error->message), WxText(57344), wxOK | wxICON_EXCLAMATION, this);
            // The index in the error counts within its page. If the page starts at item 8 and
            // control 3 is refused, the field is item 11.
            wxWindow* field = items_[first + error->index].window;
            field->SetFocus();
            if (auto* text = wxDynamicCast(field, wxTextCtrl)) text->SelectAll();
            return false;
        }
    }
    return true;
}
