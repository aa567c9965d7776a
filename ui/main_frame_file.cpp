// The document commands of the main window: new, open, save, save as,
// import list, merge and the recent files, over the toolkit-free document.

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "text/format.h"
#include "text/message_text.h"
#include "text/paths.h"
#include "queue/halvo_doc.h"
#include "resources/strings.h"
#include "ui/main_frame.h"

namespace {

wxString Wx(const std::string& s) { return wxString::FromUTF8(s); }

// A filter of the string table ("name|*.x|...||") in wx's form.
wxString Filter(const std::string& text) {
    // The closing bars would read as an empty extra pair: "Lists|*.dlq||" becomes "Lists|*.dlq".
    std::string f = text;
    while (!f.empty() && f.back() == '|') f.pop_back();
    return Wx(f);
}

// Part n of the document template text (128).
std::string TemplatePart(int n) {
    // Parts are divided by newlines and counted from 0. For "a\nb\nc" and n = 1 the loop moves
    // begin to 2 and the result is "b"; a part past the end is empty.
    const std::string text = LoadText(128);
    std::size_t begin = 0;
    for (int i = 0; i < n; ++i) {
        begin = text.find('\n', begin);
        if (begin == std::string::npos) return std::string();
        ++begin;
    }
    // For the last part find returns npos; less begin it is still a count past the end, which
    // substr cuts to the text there is.
    return text.substr(begin, text.find('\n', begin) - begin);
}

std::string Chosen(const wxFileDialog& dialog) { return std::string(dialog.GetPath().utf8_str()); }

}  // namespace

bool CMainFrame::SaveModified() {
    if (doc_.File().CanCloseFrame()) return true;
    const std::string name = doc_.File().GetTitle().empty() ? LoadText(57359) : doc_.File().GetTitle();
    wxMessageDialog ask(this, Wx(MessageBoxText(FormatRuntime(LoadText(61729).c_str(), name.c_str()))), Wx(LoadText(57344)),
                        wxYES_NO | wxCANCEL | wxICON_QUESTION);
    switch (ask.ShowModal()) {
    case wxID_YES: return SaveDocument(false);
    case wxID_NO: return true;
    default: return false;
    }
}

bool CMainFrame::SaveDocument(bool askName) {
    std::string path = doc_.File().GetPathName();
    if (askName || path.empty()) {
        const wxString filter = Wx(TemplatePart(3) + "|*" + ".dlq");
        wxFileDialog dialog(this, wxFileSelectorPromptStr, wxString(), Wx(path.substr(path.find_last_of('/') + 1)), filter,
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (!path.empty()) dialog.SetDirectory(Wx(PathFolder(path)));
        if (dialog.ShowModal() != wxID_OK) return false;
        path = Chosen(dialog);
        if (path.find('.', path.find_last_of('/') + 1) == std::string::npos) path += ".dlq";
    }
    if (!doc_.File().OnSaveDocument(path)) {
        wxMessageBox(Wx(MessageBoxText(FormatRuntime(LoadText(61734).c_str(), path.c_str()))), Wx(LoadText(57344)),
                     wxOK | wxICON_ERROR, this);
        return false;
    }
    doc_.File().SetPathName(path);
    recent_.Add(path);
    RebuildRecentMenu();
    UpdateTitle();
    return true;
}

bool CMainFrame::NewDocument(bool ask) {
    if (ask && !SaveModified()) return false;
    doc_.File().OnNewDocument();
    view_->SyncRows();
    view_->Refresh();
    UpdateTitle();
    return true;
}

bool CMainFrame::OpenDocument(const std::string& chosen, bool ask) {
    std::string path = chosen;
    if (path.empty()) {
        wxFileDialog dialog(this, wxFileSelectorPromptStr, Wx(PathFolder(doc_.File().GetPathName())), wxString(),
                            Filter(LoadText(1059)), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK) return false;
        path = Chosen(dialog);
    }
    if (ask && !SaveModified()) return false;
    const bool opened = doc_.File().OnOpenDocument(path);
    if (opened) {
        doc_.SetModifiedFlag(0);
        recent_.Add(path);
    } else {
        recent_.Remove(path);
        if (ask)
            wxMessageBox(Wx(MessageBoxText(FormatRuntime(LoadText(61733).c_str(), path.c_str()))), Wx(LoadText(57344)),
                         wxOK | wxICON_ERROR, this);
    }
    RebuildRecentMenu();
    view_->SyncRows();
    view_->Refresh();
    UpdateTitle();
    return opened;
}

void CMainFrame::ImportList() {
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxString(), wxString(), Filter(LoadText(1045)),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return;
    doc_.File().ImportList(Chosen(dialog));
    view_->SyncRows();
}

void CMainFrame::Merge() {
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxString(), wxString(), Filter(LoadText(1059)),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return;
    const std::string path = Chosen(dialog);
    if (!doc_.File().MergeFile(path))
        wxMessageBox(Wx(MessageBoxText(FormatRuntime(LoadText(61733).c_str(), path.c_str()))), Wx(LoadText(57344)),
                     wxOK | wxICON_ERROR, this);
    view_->SyncRows();
}

void CMainFrame::OpenRecent(int index) {
    const auto& entries = recent_.Entries();
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    // Passes a copy, because OpenDocument adds to or removes from the very list that entries
    // refers to.
    OpenDocument(std::string(entries[index]));
}
