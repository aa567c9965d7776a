#include "ui/find_bar.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/wrapsizer.h>

#include "resources/command_ids.h"
#include "resources/strings.h"
#include "text/format.h"
#include "ui/halvo_view.h"

namespace {

constexpr unsigned kViewTexts = 2440;  // "All (%d)" .. "Paused (%d)", in RowView order
constexpr unsigned kFilterHint = 2446;
constexpr unsigned kSortedText = 2447;
// Widget names, for tests and accessibility tools.
constexpr const char* kViewNames[kRowViews] = {"view-all", "view-active", "view-waiting",   // ui-literal: widget names
                                               "view-finished", "view-failed", "view-paused"};  // ui-literal: widget names

wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

// The short form of a command's status text: what follows its "\n".
std::string CommandName(unsigned command) {
    const std::string text = LoadText(command);
    const std::size_t newline = text.find('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

}  // namespace

CFindBar::CFindBar(wxWindow* parent, CHalvoView& view)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "findbar"), view_(view) {
    // The bar wraps onto a second line where the window is too narrow for it
    // in its language, rather than being cut.
    auto* sizer = new wxWrapSizer(wxHORIZONTAL, 0);
    for (int v = 0; v < kRowViews; ++v) {
        auto* button = new wxToggleButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                          wxBU_EXACTFIT, wxDefaultValidator, kViewNames[v]);
        button->Bind(wxEVT_TOGGLEBUTTON, [this, v](wxCommandEvent&) { OnView(static_cast<RowView>(v)); });
        views_[static_cast<std::size_t>(v)] = button;
        sizer->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, FromDIP(2));
    }
    sizer->AddSpacer(FromDIP(8));
    sorted_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "sorted");  // ui-literal: widget name
    sizer->Add(sorted_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, FromDIP(6));
    queueOrder_ = new wxButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                               wxDefaultValidator, "queue-order");
    queueOrder_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_.RunCommand(cmd::kQueueOrder); });
    sizer->Add(queueOrder_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
    filter_ = new wxSearchCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "filter");
    filter_->ShowCancelButton(true);
    filter_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnFilter(); });
    filter_->Bind(wxEVT_SEARCHCTRL_CANCEL_BTN, [this](wxCommandEvent&) { filter_->Clear(); });
    sizer->Add(filter_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(2));
    SetSizer(sizer);
    ReloadTexts();
}

void CFindBar::ReloadTexts() {
    filter_->SetDescriptiveText(Wx(LoadText(kFilterHint)));
    // Wide enough for its hint in every language.
    const int hint = filter_->GetTextExtent(Wx(LoadText(kFilterHint))).GetWidth();
    filter_->SetMinSize(wxSize(hint + FromDIP(60), -1));
    SetLabelIfChanged(queueOrder_, Wx(CommandName(cmd::kQueueOrder)));
    for (wxToggleButton* button : views_) button->SetLabel(wxString());  // relabelled below
    Follow();
    Layout();
}

void CFindBar::SetLabelIfChanged(wxWindow* control, const wxString& label) {
    if (control->GetLabel() != label) control->SetLabel(label);
}

void CFindBar::Follow() {
    const CRowOrder& order = view_.Order();
    const RowOrderSpec& spec = view_.OrderSpec();
    bool relayout = false;
    for (int v = 0; v < kRowViews; ++v) {
        wxToggleButton* button = views_[static_cast<std::size_t>(v)];
        const wxString label = Wx(FormatRuntime(LoadText(kViewTexts + static_cast<unsigned>(v)).c_str(),
                                                order.ViewCount(static_cast<RowView>(v))));
        if (button->GetLabel() != label) {
            button->SetLabel(label);
            relayout = true;
        }
        const bool on = spec.view == static_cast<RowView>(v);
        if (button->GetValue() != on) button->SetValue(on);
    }
    const bool sorted = !spec.IsQueueOrder();
    const wxString notice = sorted ? Wx(FormatRuntime(LoadText(kSortedText).c_str(), view_.SortHeader().c_str())) : wxString();
    if (sorted_->GetLabel() != notice) {
        sorted_->SetLabel(notice);
        relayout = true;
    }
    if (sorted_->IsShown() != sorted || queueOrder_->IsShown() != sorted) {
        // The keys stay with the window: a hidden button holds no focus.
        if (!sorted && queueOrder_->HasFocus()) view_.SetFocus();
        sorted_->Show(sorted);
        queueOrder_->Show(sorted);
        relayout = true;
    }
    // The bar may take another line, which the window around it gives.
    if (relayout && GetParent()) GetParent()->Layout();
}

void CFindBar::OnView(RowView view) {
    RowOrderSpec spec = view_.OrderSpec();
    spec.view = view;
    view_.SetOrderSpec(spec);
    Follow();  // a view chosen again stays pressed
}

void CFindBar::OnFilter() {
    RowOrderSpec spec = view_.OrderSpec();
    spec.filter = filter_->GetValue().utf8_string();
    view_.SetOrderSpec(spec);
}

void CFindBar::FocusFilter() {
    filter_->SetFocus();
    filter_->SelectAll();
}

std::string CFindBar::DumpText() const {
    std::string out = "views";
    for (const wxToggleButton* button : views_)
        out += "\t" + std::string(button->GetValue() ? "*" : "") + button->GetLabel().utf8_string();
    // Where each view's button is, from the bar's corner (to click it).
    out += "\nviewsat";
    for (const wxToggleButton* button : views_) {
        const wxRect r = button->GetRect();
        out += "\t" + std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2);
    }
    out += "\nsorted\t" + (sorted_->IsShown() ? sorted_->GetLabel().utf8_string() : std::string()) + "\n";
    return out;
}
