/*
 * Builds the modal About box and hands the manual, the home page and the author's mail address to
 * the desktop's default handlers. The manual is looked for as a local file first, then as the
 * address in the settings, and an error message is the last resort. The addresses are read from
 * the profile at every call and nothing is kept between calls, so a command and the check that
 * enables it go by the same setting.
 */
#include "ui/help_commands.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/language/language_modules.h"
#include "log/trace.h"
#include "text/format.h"
#include "platform/version.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/user_dirs.h"
#include "resources/command_ids.h"
#include "resources/strings.h"
#include "ui/logic/about_text.h"
#include "ui/art.h"

namespace {

constexpr const char* kSection = "Settings";
constexpr unsigned kManualMissing = 1767;  // "The user manual is not installed (%s)"
// The text must be UTF-8: wxString::FromUTF8 gives an empty string for bytes that are not.
wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

// Texts of the dialog's resource use "\r\n" line ends; GTK wants "\n".
wxString Lines(const std::string& text) {
    // Every '\r' goes, wherever it stands: "a\r\nb" becomes "a\nb", which WrappedLines can split
    // at '\n'.
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return Wx(out);
}

// The lines text takes when wrapped at width by words, as the field wraps it.
int WrappedLines(const wxWindow& field, const wxString& text, int width) {
    // Fills each line with words until the next would pass width. If ten characters fit, "aaaa
    // bbbb cccc" takes 2 lines. An empty paragraph still counts as one. The '\0' turns off
    // wxSplit's escape character, so a backslash before a separator does not join two pieces.
    int lines = 0;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        ++lines;
        wxString line;
        for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
            const wxString longer = line.empty() ? word : line + " " + word;
            // A word too wide even alone stays on the line it opens; without the empty test it
            // would count an empty line before it.
            if (!line.empty() && field.GetTextExtent(longer).x > width) {
                ++lines;
                line = word;
            } else {
                line = longer;
            }
        }
    }
    return lines;
}

// A text of the box: tall enough for all its lines, at least minLines, in
// whatever language, so that nothing is cut off.
wxTextCtrl* ReadOnlyText(wxWindow* parent, const wxString& text, int minLines) {
    auto* field = new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxBORDER_NONE);
    field->SetBackgroundColour(parent->GetBackgroundColour());
    const int width = parent->FromDIP(360);
    // The text view keeps a few pixels of its own on either side.
    const int lines = std::max(minLines, WrappedLines(*field, text, width - parent->FromDIP(12)));
    // The sizer fits the box to this minimum, so the height must be known here: with minLines 2
    // and 3 wrapped lines, room for 3.
    field->SetMinSize(wxSize(width, field->GetTextExtent("Xg").y * lines + parent->FromDIP(8)));
    return field;
}

}  // namespace

void ShowAboutBox(wxWindow* owner) {
    wxDialog box(owner, wxID_ANY, Wx(LoadDialogCaption(res::kAboutDialog)), wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    wxIcon icon = LoadIconBundle(res::kMainMenu).GetIcon(box.FromDIP(wxSize(48, 48)), wxIconBundle::FALLBACK_NEAREST_LARGER);
    top->Add(new wxStaticBitmap(&box, wxID_ANY, icon), 0, wxALL | wxALIGN_TOP, box.FromDIP(12));
    auto* texts = new wxBoxSizer(wxVERTICAL);
    auto* version = ReadOnlyText(&box, Lines(AboutVersionText()), 2);
    version->SetName("version");
    texts->Add(version, 0, wxEXPAND | wxBOTTOM, box.FromDIP(8));
    texts->Add(ReadOnlyText(&box, Lines(LoadDialogText(res::kAboutDialog, ctl::kAboutCredits)), 5), 1, wxEXPAND);
    top->Add(texts, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, box.FromDIP(12));
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 1, wxEXPAND);
    auto* ok = new wxButton(&box, wxID_OK, Wx(LoadDialogText(res::kAboutDialog, ctl::kOk)));
    ok->SetDefault();
    all->Add(ok, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, box.FromDIP(12));
    // The fit reads the minimum sizes of the controls, so it comes after the last one is added.
    box.SetSizerAndFit(all);
    box.SetEscapeId(wxID_OK);
    // The read-only fields were created first; with the focus on the button, Enter or Space closes
    // the box at once.
    ok->SetFocus();
    box.CentreOnParent();
    box.ShowModal();
}

std::string HomePageAddress() {
    return platform::GetProfileString(kSection, "HomePage", "");
}
std::string DocumentationAddress() {
    return platform::GetProfileString(kSection, "DocPage", "");
}
std::string MailAddress() {
    return platform::GetProfileString(kSection, "SupportMail", "");
}

std::string ManualPath() {
    // The build tree has the same layout: build/app/halvo, build/share/halvo/help.
    const std::string folder = platform::ParentFolder(platform::ParentFolder(platform::ExePath())) + "/share/halvo/help/";
    // The manual of the language in force (index.ru.html), else the English one.
    const std::string locale = LanguageModules().CurrentLocale();
    // English has no suffix in its file name, so "en" goes straight to index.html. For "de",
    // index.de.html is tried first.
    if (locale != "en" && platform::FileExists(folder + "index." + locale + ".html"))
        return folder + "index." + locale + ".html";
    return platform::FileExists(folder + "index.html") ? folder + "index.html" : std::string();
}

void OpenManual(wxWindow* owner) {
    const std::string manual = ManualPath();
    if (!manual.empty()) {
        // The desktop's handler of HTML files: its browser.
        wxLaunchDefaultApplication(Wx(manual));
        return;
    }
    if (!DocumentationAddress().empty()) {
        wxLaunchDefaultBrowser(Wx(DocumentationAddress()));
        return;
    }
    // ManualPath returned an empty string, so the folder it searched is worked out again for the
    // message.
    const std::string expected = platform::ParentFolder(platform::ParentFolder(platform::ExePath())) + "/share/halvo/help";
    wxMessageBox(Wx(FormatText(LoadText(kManualMissing).c_str(), expected.c_str())), Wx(LoadText(57344)),
                 wxOK | wxICON_ERROR, owner);
}

void OpenHomePage() {
    if (!HomePageAddress().empty()) wxLaunchDefaultBrowser(Wx(HomePageAddress()));
}

// Opening the manual stays enabled even with no file and no address, since it then ends in a
// message.
bool IsHelpCommandEnabled(unsigned command) {
    switch (command) {
    case cmd::kHomePage: return !HomePageAddress().empty();
    case cmd::kMailAuthor: return !MailAddress().empty();
    default: return true;
    }
}

void MailAuthor() {
    if (MailAddress().empty()) return;
    // FormatText turns "%%20" into "%20", the escaped blank a mailto address needs: version 1.2.3,
    // build 4 gives "%20version%201.2.3%20(build%204)" after the product's name.
    const std::string subject = FormatText("?subject=%s%%20version%%20%d.%d.%d%%20(build%%20%d)", kProductName,
                                           kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild);
    wxLaunchDefaultApplication(Wx("mailto:" + MailAddress() + subject));
}
