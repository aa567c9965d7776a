// The View -> Language commands: the current resource module switched at run
// time, with the menu bar, the list headers and the status text renewed.

#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/language/language_modules.h"
#include "log/trace.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "ui/find_bar.h"
#include "ui/main_frame.h"
#include "ui/toolkit_language.h"
#include "ui/ui_texts_dump.h"

namespace {

constexpr const char* kTag = "****";
constexpr unsigned kFailedText = 1070;        // "Failed to load Language Dll"
constexpr unsigned kJapaneseWhereText = 1072; // where the Japanese module is had

wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

}  // namespace

bool CMainFrame::SetLangDll(const std::string& module) {
    Trace(8, kTag, "SetLangDll", kindEnter);
    std::string reason;
    if (!SwitchLanguage(module, &reason)) {
        Trace(1, kTag, "SetLangDll: " + reason, kindError);
        wxMessageBox(Wx(LoadText(kFailedText)), Wx(LoadText(57344)), wxOK | wxICON_ERROR, this);
        TraceFormat(8, kTag, "%s %d", kindLeave, "SetLangDll", 0);
        return false;
    }
    ApplyToolkitLanguage(LanguageModules().CurrentLocale());

    wxMenuBar* old = GetMenuBar();
    recentShown_ = 0;
    LoadMenus();  // attaches the new module's menu 128
    delete old;
    RebuildRecentMenu();

    view_->SaveColumnWidths();
    view_->RebuildColumns();
    findBar_->ReloadTexts();
    SetStatusText(Wx(LoadText(57345)), 0);
    DumpUiTexts(this, view_);
    TraceFormat(8, kTag, "%s %d", kindLeave, "SetLangDll", 1);
    return true;
}

void CMainFrame::OnLanguageCommand(unsigned command) {
    const KnownLanguage* language = FindLanguageByCommand(command);
    if (!language) return;
    if (!SetLangDll(language->module) && command == cmd::kLangJapanese)
        wxMessageBox(Wx(LoadText(kJapaneseWhereText)), Wx(LoadText(57344)), wxOK | wxICON_ERROR, this);
}
