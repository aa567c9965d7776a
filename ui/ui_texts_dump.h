#pragma once
// For the desktop tests: when HALVO_TEST_UI_DUMP names a file, the texts the
// window shows (menu bar titles and items, list headers, status text) and
// what became of its pictures are written there as the toolkit holds them,
// so a test reads back what a user sees instead of trusting the resource
// module.

class wxFrame;
class wxListCtrl;
class wxMenu;

// opened: the menu just opened, named in an "open" line.
void DumpUiTexts(wxFrame* frame, wxListCtrl* list, const wxMenu* opened = nullptr);

// The same for finding rows, when HALVO_TEST_ROWS_DUMP names a file: the
// views of the bar with their counts, the sort notice, the rows' texts, and
// where the list and the bar are on the screen (to click them).
void DumpRowsView(wxFrame* frame, wxListCtrl* list);

// The options sheet, when HALVO_TEST_SHEET_DUMP names a file: each page's name
// in the list of pages and whether the whole label is in sight (inside the
// list and on the screen), rewritten while the sheet is up and changes.
class wxDialog;
class wxBookCtrlBase;
void FollowOptionsPagesDump(wxDialog& sheet, wxBookCtrlBase& book);
