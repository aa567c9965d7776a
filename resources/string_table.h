#pragma once
// A resource set as data: the string table ({number, text} pairs sorted by
// number) and the menus, accelerators, toolbars, dialog texts, icons and
// bitmaps. The English set is one; a language module carries another under
// the same numbers (icons and bitmaps only where it has pictures of its own).

#include <cstddef>
#include <span>

#include "resources/resource_tables.h"
#include "resources/strings.h"

struct StringEntry {
    unsigned id;
    const char* text;
};

// True when the table is sorted by number without duplicates (checked at
// compile time for every table, since lookups search it by halves).
constexpr bool StrictlyAscending(std::span<const StringEntry> table) {
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i - 1].id >= table[i].id) return false;
    return true;
}

struct ResourceTables {
    std::span<const StringEntry> strings;  // sorted by number
    std::span<const MenuResource> menus;
    std::span<const AccelResource> accelerators;
    std::span<const ToolbarResource> toolbars;
    std::span<const DialogResource> dialogs;
    std::span<const ImageResource> icons;
    std::span<const ImageResource> bitmaps;
};

// A resource module that answers from tables (strings by binary search).
class CStringTableModule : public CResourceModule {
public:
    explicit CStringTableModule(std::span<const StringEntry> table) { tables_.strings = table; }
    explicit CStringTableModule(const ResourceTables& tables) : tables_(tables) {}
    const char* FindString(unsigned id) const override;
    const MenuResource* FindMenu(unsigned id) const override;
    const AccelResource* FindAccelerators(unsigned id) const override;
    const ToolbarResource* FindToolbar(unsigned id) const override;
    const DialogResource* FindDialog(unsigned id) const override;
    const ImageResource* FindIcon(unsigned id) const override;
    const ImageResource* FindBitmap(unsigned id) const override;
    std::span<const StringEntry> Entries() const { return tables_.strings; }

private:
    ResourceTables tables_;
};

// The English tables.
std::span<const StringEntry> EnglishStringTable();
std::span<const MenuResource> EnglishMenus();
std::span<const AccelResource> EnglishAccelerators();
std::span<const ToolbarResource> EnglishToolbars();
std::span<const DialogResource> EnglishDialogs();
// Embedded by the build from resources/art/.
std::span<const ImageResource> EnglishIcons();
std::span<const ImageResource> EnglishBitmaps();
