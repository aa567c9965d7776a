#pragma once
// Numbered texts and resources. Every text shown to the user or written to a
// log, every menu, accelerator table, toolbar and dialog text is looked up by
// number through the current resource module (pictures too), so a language module can take
// over without touching callers.

#include <string>

#include "resources/resource_tables.h"

class CResourceModule {
public:
    virtual ~CResourceModule() = default;
    // The text with that number, or nullptr when the module has none.
    virtual const char* FindString(unsigned id) const = 0;
    // The other resources by number, or nullptr when the module has none.
    virtual const MenuResource* FindMenu(unsigned) const { return nullptr; }
    virtual const AccelResource* FindAccelerators(unsigned) const { return nullptr; }
    virtual const ToolbarResource* FindToolbar(unsigned) const { return nullptr; }
    virtual const DialogResource* FindDialog(unsigned) const { return nullptr; }
    virtual const ImageResource* FindIcon(unsigned) const { return nullptr; }
    virtual const ImageResource* FindBitmap(unsigned) const { return nullptr; }
};

// The built-in English module.
const CResourceModule& EnglishResources();
// The module in force (English until another is set). Not owned.
const CResourceModule& CurrentResources();
void SetCurrentResources(const CResourceModule* module);  // nullptr: back to English

// The text with that number from the current module, falling back to English;
// empty when neither has it.
std::string LoadText(unsigned id);

// The resource from the current module, falling back to English; nullptr
// when neither has it.
const MenuResource* LoadMenu(unsigned id);
const AccelResource* LoadAccelerators(unsigned id);
const ToolbarResource* LoadToolbar(unsigned id);
const DialogResource* LoadDialog(unsigned id);
// Pictures: a module need not carry any; what it lacks comes from English.
const ImageResource* LoadIcon(unsigned id);
const ImageResource* LoadBitmap(unsigned id);
// The caption of a dialog, and the text of one of its controls; empty when
// missing.
std::string LoadDialogCaption(unsigned dialog);
std::string LoadDialogText(unsigned dialog, unsigned control);

// The parts of a "prompt\ntip" command text: the status-bar prompt and the
// tooltip.
std::string CommandPrompt(unsigned command);
std::string CommandTip(unsigned command);
