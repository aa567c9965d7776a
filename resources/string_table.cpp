#include "resources/string_table.h"

#include <algorithm>
#include <utility>

const char* CStringTableModule::FindString(unsigned id) const {
    auto it = std::lower_bound(table_.begin(), table_.end(), id,
                               [](const StringEntry& e, unsigned key) { return e.id < key; });
    if (it == table_.end() || it->id != id) return nullptr;
    return it->text;
}

const char* CStringTableModule::FindDialogText(unsigned dialog, int control) const {
    auto before = [](const DialogTextEntry& e, std::pair<unsigned, int> key) {
        return e.dialog < key.first || (e.dialog == key.first && e.control < key.second);
    };
    auto it = std::lower_bound(dialogs_.begin(), dialogs_.end(), std::pair<unsigned, int>(dialog, control), before);
    if (it == dialogs_.end() || it->dialog != dialog || it->control != control) return nullptr;
    return it->text;
}
