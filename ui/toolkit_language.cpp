#include "ui/toolkit_language.h"

#include <wx/intl.h>
#include <wx/translation.h>

#include <clocale>
#include <cstring>
#include <stdlib.h>

namespace {

// The toolkit leaves the program in the "C" locale, in which the C library
// ignores LANGUAGE, so GTK's own texts (stock buttons) would stay English.
// Only the messages category follows the user: numbers keep the C forms that
// the queue and settings files are written in.
void TakeUsersMessagesLocale() {
    const char* locale = std::setlocale(LC_MESSAGES, "");
    if (!locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
}

}  // namespace

void ApplyToolkitLanguage(const std::string& code) {
    static const bool once = (TakeUsersMessagesLocale(), true);
    (void)once;
    setenv("LANGUAGE", code.empty() ? "en" : code.c_str(), 1);
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(wxString::FromUTF8(code));
    auto* translations = new wxTranslations;
    translations->SetLanguage(info ? static_cast<wxLanguage>(info->Language) : wxLANGUAGE_ENGLISH);
    translations->AddStdCatalog();
    wxTranslations::Set(translations);  // takes ownership, deletes the previous one
}
