#include "ui/toolkit_language.h"

#include <wx/intl.h>
#include <wx/translation.h>

void ApplyToolkitLanguage(const std::string& code) {
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(wxString::FromUTF8(code));
    auto* translations = new wxTranslations;
    translations->SetLanguage(info ? static_cast<wxLanguage>(info->Language) : wxLANGUAGE_ENGLISH);
    translations->AddStdCatalog();
    wxTranslations::Set(translations);  // takes ownership, deletes the previous one
}
