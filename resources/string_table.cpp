/*
 * Looks up entries by number in the tables a module was given. Strings go through a binary search
 * over the sorted table; menus, accelerators, toolbars, dialogs, icons and bitmaps share one
 * linear search. Both return pointers into the tables' own data, or nullptr when the number is
 * absent, which the loading functions take as the cue to try English.
 */
#include "resources/string_table.h"

#include <algorithm>

namespace {

// Scans from the front, so these lists may stand in any order; with a repeated number the first
// entry wins. The pointer leads into the array behind the span, which therefore has to outlive its
// use.
template <class R>
const R* FindById(std::span<const R> list, unsigned id) {
    for (const R& r : list)
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace

const char* CStringTableModule::FindString(unsigned id) const {
    const auto table = tables_.strings;
    auto it = std::lower_bound(table.begin(), table.end(), id,
                               [](const StringEntry& e, unsigned key) { return e.id < key; });
    // lower_bound stops at the first number not below id, which may be a larger one: with 1002 and
    // 1005 as neighbours, a search for 1003 lands on 1005 and has to be turned down here. The end
    // test comes first because end cannot be dereferenced.
    if (it == table.end() || it->id != id) return nullptr;
    return it->text;
}

const MenuResource* CStringTableModule::FindMenu(unsigned id) const { return FindById(tables_.menus, id); }
const AccelResource* CStringTableModule::FindAccelerators(unsigned id) const {
    return FindById(tables_.accelerators, id);
}
const ToolbarResource* CStringTableModule::FindToolbar(unsigned id) const {
    return FindById(tables_.toolbars, id);
}
const DialogResource* CStringTableModule::FindDialog(unsigned id) const {
    return FindById(tables_.dialogs, id);
}
const ImageResource* CStringTableModule::FindIcon(unsigned id) const { return FindById(tables_.icons, id); }
const ImageResource* CStringTableModule::FindBitmap(unsigned id) const { return FindById(tables_.bitmaps, id); }
