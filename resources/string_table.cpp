#include "resources/string_table.h"

#include <algorithm>

const char* CStringTableModule::FindString(unsigned id) const {
    auto it = std::lower_bound(table_.begin(), table_.end(), id,
                               [](const StringEntry& e, unsigned key) { return e.id < key; });
    if (it == table_.end() || it->id != id) return nullptr;
    return it->text;
}
