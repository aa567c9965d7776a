#pragma once
// Numbered texts. Every text shown to the user or written to a log is looked up
// by number through the current resource module, so a language module can take
// over without touching callers.

#include <string>

class CResourceModule {
public:
    virtual ~CResourceModule() = default;
    // The text with that number, or nullptr when the module has none.
    virtual const char* FindString(unsigned id) const = 0;
    // The text of control (0: the caption) of dialog, or nullptr.
    virtual const char* FindDialogText(unsigned dialog, int control) const {
        (void)dialog;
        (void)control;
        return nullptr;
    }
};

// The built-in English module.
const CResourceModule& EnglishResources();
// The module in force (English until another is set). Not owned.
const CResourceModule& CurrentResources();
void SetCurrentResources(const CResourceModule* module);  // nullptr: back to English

// The text with that number from the current module, falling back to English;
// empty when neither has it.
std::string LoadText(unsigned id);
// The text of a dialog's control the same way (control 0: the dialog's caption).
std::string LoadDialogText(unsigned dialog, int control);
