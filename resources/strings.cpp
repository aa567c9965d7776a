/*
 * Keeps the module in force in one atomic pointer and answers lookups by number through it. A
 * lookup asks that module first and the built-in English one second, so a language module may
 * leave gaps. Texts come back as copies, while menus, images and the other resources come back as
 * pointers into the module's tables. The dialog and command functions build on these lookups and
 * take single texts out of the result.
 */
#include "resources/strings.h"

#include <atomic>

#include "resources/string_table.h"

namespace {

// Null stands for English, so lookups work before SetCurrentResources has been called.
std::atomic<const CResourceModule*> g_current{nullptr};

// The resource from the current module, else from the English one.
template <class R>
const R* Load(const R* (CResourceModule::*find)(unsigned) const, unsigned id) {
    // The module is fetched once and kept for this lookup, so a switch by another thread in
    // between cannot redirect it halfway.
    const CResourceModule& current = CurrentResources();
    const R* r = (current.*find)(id);
    // The address comparison spares a second, equally fruitless search when English is already the
    // current module.
    if (!r && &current != &EnglishResources()) r = (EnglishResources().*find)(id);
    return r;
}

}  // namespace

const CResourceModule& EnglishResources() {
    // Built on the first call, which C++ makes safe against several threads arriving together, and
    // independent of the order in which source files initialise their globals.
    static const CStringTableModule english(ResourceTables{
        EnglishStringTable(), EnglishMenus(), EnglishAccelerators(), EnglishToolbars(), EnglishDialogs(),
        EnglishIcons(), EnglishBitmaps()});
    return english;
}

const CResourceModule& CurrentResources() {
    // Acquire pairs with the release in SetCurrentResources: a thread that sees the new pointer
    // also sees the module's contents as they were filled in before the switch.
    const CResourceModule* module = g_current.load(std::memory_order_acquire);
    return module ? *module : EnglishResources();
}

// Stores the bare pointer without taking ownership, so the module has to outlive its time as the
// current one and also the use of resource pointers obtained from it.
void SetCurrentResources(const CResourceModule* module) {
    g_current.store(module, std::memory_order_release);
}

std::string LoadText(unsigned id) {
    const CResourceModule& current = CurrentResources();
    const char* text = current.FindString(id);
    if (!text && &current != &EnglishResources()) text = EnglishResources().FindString(id);
    // Building a std::string from a null pointer is not allowed, so a missing text becomes an
    // empty one here.
    return text ? std::string(text) : std::string();
}

const MenuResource* LoadMenu(unsigned id) { return Load(&CResourceModule::FindMenu, id); }
const AccelResource* LoadAccelerators(unsigned id) { return Load(&CResourceModule::FindAccelerators, id); }
const ToolbarResource* LoadToolbar(unsigned id) { return Load(&CResourceModule::FindToolbar, id); }
const DialogResource* LoadDialog(unsigned id) { return Load(&CResourceModule::FindDialog, id); }
const ImageResource* LoadIcon(unsigned id) { return Load(&CResourceModule::FindIcon, id); }
const ImageResource* LoadBitmap(unsigned id) { return Load(&CResourceModule::FindBitmap, id); }

std::string LoadDialogCaption(unsigned dialog) {
    const DialogResource* d = LoadDialog(dialog);
    // A dialog may be found and still have a null caption; both cases give an empty string.
    return d && d->caption ? std::string(d->caption) : std::string();
}

// The fallback to English works on whole dialogs: once the current module supplies the dialog, its
// items alone are searched, and a control it does not list gives an empty text. The first item
// with the control number decides.
std::string LoadDialogText(unsigned dialog, unsigned control) {
    if (const DialogResource* d = LoadDialog(dialog))
        for (const DialogItem& item : d->items)
            if (item.control == control) return item.text ? std::string(item.text) : std::string();
    return std::string();
}

std::string CommandPrompt(unsigned command) {
    const std::string text = LoadText(command);
    // Without a "\n", find gives npos and substr then returns the whole text, so a text with no
    // tip is all prompt.
    return text.substr(0, text.find('\n'));
}

std::string CommandTip(unsigned command) {
    const std::string text = LoadText(command);
    const std::size_t nl = text.find('\n');
    // The npos test has to come first: npos + 1 wraps round to 0, and substr(0) would return the
    // whole prompt as the tip.
    return nl == std::string::npos ? std::string() : text.substr(nl + 1);
}
