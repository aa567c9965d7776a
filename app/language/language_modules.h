#pragma once
// The language modules: which commands and files there are, which one the
// desktop's language asks for, and the module in force. A module once loaded
// stays loaded until the process ends, because worker threads may be copying
// one of its texts at the moment of a switch (and there are only a few).

#include <map>
#include <memory>
#include <span>
#include <string>

#include "resources/strings.h"

struct KnownLanguage {
    unsigned command;    // the View -> Language command
    const char* module;  // the stored module name
    const char* locale;  // the language's code, for the toolkit's own texts
};

// The program's own set first ("Halvo.exe", English).
std::span<const KnownLanguage> KnownLanguages();
const KnownLanguage* FindLanguageByCommand(unsigned command);
// Case-insensitive; nullptr for a module of nobody's knowing.
const KnownLanguage* FindLanguageByModule(const std::string& module);
// "" and "Halvo.exe" name the English set built into the program.
bool IsProgramModule(const std::string& module);
// Whether the language can be chosen: the program's own set always, another
// when its module's file is where the program loads modules from.
bool IsLanguageInstalled(const KnownLanguage& language);

// The module for the desktop's language: the first of LANGUAGE (a list),
// LC_ALL, LC_MESSAGES and LANG that is set decides; ru and de have modules,
// anything else is English.
std::string ModuleForLocale(const char* language, const char* lcAll, const char* lcMessages,
                            const char* lang);
// The same from this process's environment.
std::string ModuleForEnvironment();

class CLanguageModules {
public:
    // Makes the module current (the program's own set for "Halvo.exe");
    // false, with the loader's reason in *error, when it does not load. The
    // current module stays then.
    bool Select(const std::string& module, std::string* error = nullptr);
    // The stored name of the module in force.
    const std::string& Current() const { return current_; }
    // The toolkit's language code of the module in force ("en" for English).
    std::string CurrentLocale() const;

private:
    struct Loaded;
    std::map<std::string, std::unique_ptr<Loaded>> loaded_;
    std::string current_ = "Halvo.exe";
};

// The one set of modules of the process.
CLanguageModules& LanguageModules();

// Start-up: the module "LangDll" names (on the very first start, when the
// value is not stored yet, the one of the desktop's language, stored then).
// False when it did not load: "LangDll" is reset to "Halvo.exe" and the caller
// shows the message.
bool SelectStartupLanguage();

// The language code of the module the start-up will choose, without loading
// it: the toolkit's own texts are set up with it before any thread runs.
std::string StartupLocale();

// The run-time switch of the View -> Language commands: on success the name
// is stored as "LangDll"; on failure nothing changes.
bool SwitchLanguage(const std::string& module, std::string* error = nullptr);
