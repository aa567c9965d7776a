/*
 * Picks the language of the interface and makes its string resources current. One table ties
 * command, module name and locale code together, and the lookups search it by one of them. At
 * start-up the stored module name decides, or the environment when none was stored. Select then
 * loads the module and keeps it in loaded_, because the current resources are a pointer into it;
 * the program's own module needs no library and is the fallback.
 */
#include "app/language/language_modules.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/files.h"
#include "platform/library.h"
#include "platform/profile.h"
#include "resources/command_ids.h"
#include "resources/language_module.h"
#include "resources/string_table.h"

namespace {

constexpr const char* kProgramModule = "Halvo.exe";
constexpr const char* kSection = "Settings";
constexpr const char* kEntry = "LangDll";

constexpr KnownLanguage kKnown[] = {
    {cmd::kLangEnglish, kProgramModule, "en"},
    {cmd::kLangRussian, "HalvoRu.dll", "ru"},
    {cmd::kLangDeutsch, "DozevIr.dll", "de"},
    {cmd::kLangJapanese, "VuvarUr.dll", "ja"},
};

// "ru_RU.UTF-8" -> "ru"; "C" and "POSIX" say nothing of a language.
std::string LanguageCode(const char* value) {
    if (!value) return std::string();
    // Cuts at the first separator: "C.UTF-8" becomes "C" and "de:en" becomes "de".
    std::string code(value, strcspn(value, "_.@:"));
    if (code == "C" || code == "POSIX") return std::string();
    for (char& c : code) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return code;
}

}  // namespace

std::span<const KnownLanguage> KnownLanguages() { return kKnown; }

const KnownLanguage* FindLanguageByCommand(unsigned command) {
    for (const KnownLanguage& k : kKnown)
        if (k.command == command) return &k;
    return nullptr;
}

const KnownLanguage* FindLanguageByModule(const std::string& module) {
    for (const KnownLanguage& k : kKnown)
        if (strcasecmp(k.module, module.c_str()) == 0) return &k;
    return nullptr;
}

bool IsProgramModule(const std::string& module) {
    return module.empty() || strcasecmp(module.c_str(), kProgramModule) == 0;
}

bool IsLanguageInstalled(const KnownLanguage& language) {
    return IsProgramModule(language.module) || platform::FileExists(platform::ModuleFileName(language.module));
}

std::string ModuleForLocale(const char* language, const char* lcAll, const char* lcMessages,
                            const char* lang) {
    std::string code;
    // LANGUAGE is a priority list ("de:en"); the first entry decides. It
    // counts only with a locale set, as gettext has it.
    const char* locale = lcAll && *lcAll ? lcAll : lcMessages && *lcMessages ? lcMessages : lang;
    // With LANGUAGE "de:en", a LANG of "ru_RU.UTF-8" gives "de", while a LANG of "C" leaves code
    // empty and the program's module is chosen.
    if (language && *language && LanguageCode(locale) != "") code = LanguageCode(language);
    if (code.empty()) code = LanguageCode(locale);
    // Japanese is passed over, so a "ja" locale ends at the program's module like an unlisted one;
    // only a stored name or a switch selects it.
    for (const KnownLanguage& k : kKnown)
        if (code == k.locale && std::strcmp(k.locale, "ja") != 0) return k.module;
    return kProgramModule;
}

std::string ModuleForEnvironment() {
    return ModuleForLocale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                           std::getenv("LANG"));
}

struct CLanguageModules::Loaded {
    // Declared first so that it is destroyed last: resources is built from tables that lie inside
    // the library.
    std::unique_ptr<platform::Library> library;
    CStringTableModule resources;
};

bool CLanguageModules::Select(const std::string& module, std::string* error) {
    if (IsProgramModule(module)) {
        SetCurrentResources(nullptr);
        current_ = kProgramModule;
        return true;
    }
    auto it = loaded_.find(module);
    if (it == loaded_.end()) {
        std::string reason;
        // On failure this local pointer releases the library, and the current resources and
        // current_ stay as they were.
        std::unique_ptr<platform::Library> library = platform::Library::Open(module, &reason);
        const auto* tables =
            library ? static_cast<const ResourceTables*>(library->Symbol(kLanguageTablesSymbol)) : nullptr;
        if (!tables) {
            if (error) *error = library ? library->FileName() + ": no resources" : reason;
            return false;
        }
        // tables stays valid across the move, which passes on ownership without closing the
        // library.
        auto loaded = std::unique_ptr<Loaded>(new Loaded{std::move(library), CStringTableModule(*tables)});
        it = loaded_.emplace(module, std::move(loaded)).first;
    }
    SetCurrentResources(&it->second->resources);
    current_ = module;
    return true;
}

std::string CLanguageModules::CurrentLocale() const {
    const KnownLanguage* k = FindLanguageByModule(current_);
    return k ? k->locale : "en";
}

CLanguageModules& LanguageModules() {
    static CLanguageModules modules;
    return modules;
}

bool SelectStartupLanguage() {
    // A sentinel that no stored name can be tells "never stored" from "empty".
    const std::string unset = "\x01";
    std::string module = platform::GetProfileString(kSection, kEntry, unset);
    if (module == unset) {
        module = ModuleForEnvironment();
        // Stored at the first start, so a later change of the environment does not change the
        // language.
        platform::WriteProfileString(kSection, kEntry, module);
    }
    if (module.empty()) module = kProgramModule;
    if (LanguageModules().Select(module)) return true;
    // Replaces the name that did not load, so the next start does not try it again. Selecting the
    // program's module cannot fail.
    platform::WriteProfileString(kSection, kEntry, kProgramModule);
    LanguageModules().Select(kProgramModule);
    return false;
}

// Works out the locale without loading a module or writing the profile, so it tells what start-up
// would choose, not whether that module loads.
std::string StartupLocale() {
    std::string module = platform::GetProfileString(kSection, kEntry, "\x01");
    if (module == "\x01") module = ModuleForEnvironment();
    const KnownLanguage* k = FindLanguageByModule(module.empty() ? kProgramModule : module);
    return k ? k->locale : "en";
}

// The profile is written only after Select succeeded, so a failed switch leaves the stored choice
// alone. An empty name is stored as "Halvo.exe".
bool SwitchLanguage(const std::string& module, std::string* error) {
    if (!LanguageModules().Select(module, error)) return false;
    platform::WriteProfileString(kSection, kEntry, IsProgramModule(module) ? kProgramModule : module);
    return true;
}
