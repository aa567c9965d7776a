/*
 * Reads widget state back from the toolkit and writes it as lines of tab-separated fields, the
 * first field naming the kind of line. The two frame dumps build their whole text in one pass per
 * call and write it at the end, whereas the options sheet dump binds an idle handler that keeps
 * the last text and writes when it differs. Each entry point has its own environment variable and
 * does nothing when that is unset or empty. The helpers append to a string owned by the caller, so
 * the order of calls is the order of lines in the file.
 */
#include "ui/ui_texts_dump.h"

#include <wx/bookctrl.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/imaglist.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/files.h"
#include "ui/find_bar.h"
#include "ui/halvo_view.h"

namespace {

// Walks the menu depth first, so a submenu's items follow their parent with one more leading
// space. The label keeps its mnemonic and shortcut: a disabled "&Open\tCtrl+O" at depth 1 becomes
// " item\t&Open\tCtrl+O\tdisabled", so the number of fields varies. The menu must not be null.
void DumpMenu(const wxMenu* menu, int depth, std::string& out) {
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) continue;
        out += std::string(static_cast<std::size_t>(depth), ' ') + "item\t" +
               item->GetItemLabel().utf8_string() + (item->IsCheck() && item->IsChecked() ? "\tchecked" : "") +
               (item->IsEnabled() ? "" : "\tdisabled") + "\n";
        if (item->GetSubMenu()) DumpMenu(item->GetSubMenu(), depth + 1, out);
    }
}

// A "column" line per header of the list.
void DumpColumns(wxListCtrl& list, std::string& out) {
    for (int i = 0; i < list.GetColumnCount(); ++i) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(i, column);
        out += "column\t" + column.GetText().utf8_string() + "\n";
    }
}

}  // namespace

void DumpRowsView(wxFrame* frame, wxListCtrl* list) {
    const char* path = std::getenv("HALVO_TEST_ROWS_DUMP");
    if (!path || !*path || !frame || !list) return;
    std::string out;
    // Without a find bar the bar's text and both positions are left out, but the headers, rows,
    // panes and place still follow.
    if (const auto* bar = dynamic_cast<const CFindBar*>(frame->FindWindow("findbar"))) {
        out += bar->DumpText();
        if (frame->IsShownOnScreen()) {
            // The casts give both pointers one type, which the braced list needs.
            for (const wxWindow* window : {static_cast<const wxWindow*>(list), static_cast<const wxWindow*>(bar)}) {
                const wxPoint at = window->GetScreenPosition();
                out += std::string(window == list ? "list" : "bar") + "\t" + std::to_string(at.x) + " " +
                       std::to_string(at.y) + "\n";
            }
        }
    }
    // The headers, then the rows under them, and the status bar's panes after the first.
    DumpColumns(*list, out);
    // At most ten rows: 25 items give rows 0 to 9, three items give 0 to 2.
    for (long row = 0; row < std::min(list->GetItemCount(), 10); ++row) {
        out += "row";
        // The tab goes before each cell, so an empty cell still keeps its column's position in the
        // line.
        for (int c = 0; c < list->GetColumnCount(); ++c) out += "\t" + list->GetItemText(row, c).utf8_string();
        out += "\n";
    }
    if (const wxStatusBar* status = frame->GetStatusBar())
        for (int pane = 1; pane < status->GetFieldsCount(); ++pane)
            out += "pane\t" + status->GetStatusText(pane).utf8_string() + "\n";
    const wxRect place = frame->GetRect();
    out += "place\t" + std::to_string(place.x) + " " + std::to_string(place.y) + "\n";
    platform::WriteFileAtomically(path, out, 0600);
}

// The frame is required, but the list may be null; its headers, row images and rows are then left
// out.
void DumpUiTexts(wxFrame* frame, wxListCtrl* list, const wxMenu* opened) {
    const char* path = std::getenv("HALVO_TEST_UI_DUMP");
    if (!path || !*path || !frame) return;
    std::string out;
    if (const wxMenuBar* bar = frame->GetMenuBar())
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
            out += "menu\t" + bar->GetMenuLabel(i).utf8_string() + "\n";
            DumpMenu(bar->GetMenu(i), 1, out);
            // Compared by pointer with the menu bar's own menus, so an opened submenu gets no
            // "open" line.
            if (opened && bar->GetMenu(i) == opened) out += "open\t" + bar->GetMenuLabel(i).utf8_string() + "\n";
        }
    if (list) DumpColumns(*list, out);
    if (const wxStatusBar* status = frame->GetStatusBar())
        out += "status\t" + status->GetStatusText(0).utf8_string() + "\n";
    // The pictures as the toolkit got them: the window's icon sizes, the
    // toolbar buttons that have a picture, the row images.
    out += "icons\t" + std::to_string(frame->GetIcons().GetIconCount()) + "\n";
    if (wxToolBar* toolbar = frame->GetToolBar()) {
        int buttons = 0, pictured = 0;
        for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(i));
            if (!tool || tool->IsSeparator()) continue;
            ++buttons;
            // A tool without a valid bitmap gets the default size 0 by 0 and so is not counted as
            // pictured. A picture of another size is not counted either: of ten buttons, one bare
            // and one 24 by 24, the line reads 8/10.
            const wxSize size = tool->GetNormalBitmap().IsOk() ? tool->GetNormalBitmap().GetLogicalSize() : wxSize();
            pictured += size == wxSize(16, 15);
        }
        out += "toolbar\t" + std::to_string(pictured) + "/" + std::to_string(buttons) + "\n";
        // The buttons by their tooltips, with the ones a user cannot press marked.
        for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(i));
            if (!tool || tool->IsSeparator()) continue;
            out += "tool\t" + tool->GetShortHelp().utf8_string() + (tool->IsEnabled() ? "" : "\tdisabled") + "\n";
        }
    }
    // The row images that draw, and the size of one in pixels of the screen.
    if (auto* view = dynamic_cast<CHalvoView*>(list); view && view->RowImageCount() > 0) {
        int valid = 0;
        for (int i = 0; i < view->RowImageCount(); ++i) valid += view->RowImage(i).IsOk();
        out += "rows\t" + std::to_string(valid) + "\n";
        const wxBitmap first = view->RowImage(0);
        const wxSize logical = first.GetLogicalSize();
        const double scale = first.GetScaleFactor();
        // Adding 0.5 before the cast rounds to the nearest pixel: 16 by 15 at scale 1.5 is 24 by
        // 22.5, written as 24x23.
        out += "rowpixels\t" + std::to_string(static_cast<int>(logical.x * scale + 0.5)) + "x" +
               std::to_string(static_cast<int>(logical.y * scale + 0.5)) + "\n";
    }
    // The first rows' texts, column by column, and the window's place in logical pixels.
    if (list)
        for (long row = 0; row < std::min(list->GetItemCount(), 10); ++row) {
            out += "row";
            for (int c = 0; c < list->GetColumnCount(); ++c) out += "\t" + list->GetItemText(row, c).utf8_string();
            out += "\n";
        }
    const wxRect place = frame->GetRect();
    out += "place\t" + std::to_string(place.x) + " " + std::to_string(place.y) + " " + std::to_string(place.width) +
           " " + std::to_string(place.height) + "\n";
    platform::WriteFileAtomically(path, out, 0600);
}

// The handler holds references to the sheet and the book, so both must live as long as the sheet
// can receive idle events.
void FollowOptionsPagesDump(wxDialog& sheet, wxBookCtrlBase& book) {
    const char* path = std::getenv("HALVO_TEST_SHEET_DUMP");
    if (!path || !*path) return;
    auto last = std::make_shared<std::string>();
    // The path is copied because the getenv result may not outlast later changes to the
    // environment. The shared pointer lets the handler, whose captures are const, update the
    // remembered text.
    sheet.Bind(wxEVT_IDLE, [&sheet, &book, last, file = std::string(path)](wxIdleEvent& event) {
        // Skipping first lets other idle handling run, whichever way the handler returns.
        event.Skip();
        auto* pages = dynamic_cast<wxListbook*>(&book);
        if (!sheet.IsShownOnScreen() || !pages) return;
        wxListView* list = pages->GetListView();
        const wxRect inList = list->GetClientRect();
        // This is the display the sheet is on, so a label reaching onto a neighbouring one counts
        // as cut.
        const wxRect onScreen = wxDisplay(&sheet).GetGeometry();
        std::string out;
        for (size_t i = 0; i < book.GetPageCount(); ++i) {
            const wxString name = book.GetPageText(i);
            wxRect label;
            // When no rectangle can be had, this starts false and the checks below are
            // short-circuited, giving "cut". The rectangle is in the list's client coordinates,
            // hence the conversion for the screen check.
            bool whole = list->GetItemRect(static_cast<long>(i), label, wxLIST_RECT_LABEL);
            // The label's rectangle must hold its text, and lie in the list and on the screen.
            whole = whole && list->GetTextExtent(name).x <= label.width && inList.Contains(label) &&
                    onScreen.Contains(wxRect(list->ClientToScreen(label.GetTopLeft()), label.GetSize()));
            out += "page\t" + name.utf8_string() + "\t" + (whole ? "whole" : "cut") + "\n";
        }
        // Idle events come often; an unchanged text ends here without touching the file.
        if (out == *last) return;
        *last = out;
        platform::WriteFileAtomically(file, out, 0600);
    });
}
