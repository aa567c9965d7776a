#include "resources/strings.h"

#include <atomic>

#include "resources/string_table.h"

namespace {

std::atomic<const CResourceModule*> g_current{nullptr};

}  // namespace

const CResourceModule& EnglishResources() {
    static const CStringTableModule english(EnglishStringTable(), EnglishDialogTable());
    return english;
}

const CResourceModule& CurrentResources() {
    const CResourceModule* module = g_current.load(std::memory_order_acquire);
    return module ? *module : EnglishResources();
}

void SetCurrentResources(const CResourceModule* module) {
    g_current.store(module, std::memory_order_release);
}

std::string LoadText(unsigned id) {
    const CResourceModule& current = CurrentResources();
    const char* text = current.FindString(id);
    if (!text && &current != &EnglishResources()) text = EnglishResources().FindString(id);
    return text ? std::string(text) : std::string();
}

std::string LoadDialogText(unsigned dialog, int control) {
    const CResourceModule& current = CurrentResources();
    const char* text = current.FindDialogText(dialog, control);
    if (!text && &current != &EnglishResources()) text = EnglishResources().FindDialogText(dialog, control);
    return text ? std::string(text) : std::string();
}
