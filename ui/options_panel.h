#pragma once
// One tab of the options dialog: the controls of its pages' tables, laid out
// with sizers (lines side by side, group boxes, left and right halves), moved
// to and from the pages by a validator, so that a refused value keeps the
// user on the tab with the framework's message.

#include <wx/panel.h>

#include <functional>
#include <vector>

#include "settings/options_page.h"

class wxStaticText;

class COptionsPanel : public wxPanel {
public:
    // Command buttons of the pages (Browse, Setup Sounds, Reset) call back with
    // the page and the control number.
    using Command = std::function<void(COptionsPanel&, COptionsPage&, int id)>;

    COptionsPanel(wxWindow* parent, std::vector<COptionsPage*> pages, Command command);

    // Record to controls, and controls to record with the checks (on a refused
    // value: the message, the control focused, false).
    void ShowValues();
    bool TakeValues();

    // The control of a page's table (nullptr when the page has none).
    wxWindow* FindControl(const COptionsPage& page, int id) const;

private:
    struct Item {
        COptionsPage* page;
        std::size_t index;                // in page->Controls()
        wxWindow* window = nullptr;       // the control (first option button of a choice)
        std::vector<wxWindow*> buttons;   // a choice's option buttons
    };

    void Build();
    void AddRun(wxWindow* parent, wxSizer* sizer, const std::vector<std::size_t>& items);
    void AddLines(wxWindow* parent, wxSizer* sizer, const std::vector<std::size_t>& items);
    wxWindow* Create(wxWindow* parent, Item& item);
    const OptionControl& ControlOf(std::size_t item) const;

    std::vector<COptionsPage*> pages_;
    std::vector<Item> items_;
    Command command_;
};
