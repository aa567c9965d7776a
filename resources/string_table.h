#pragma once
// A resource set as data: the string table ({number, text} pairs sorted by
// number) and the menus, accelerators, toolbars and dialog texts. The English
// set is one; a language module carries another under the same numbers.

#include <cstddef>
#include <span>

#include "resources/resource_tables.h"
#include "resources/strings.h"

struct StringEntry {
    unsigned id;
    const char* text;
};

struct ResourceTables {
    std::span<const StringEntry> strings;  // sorted by number
    std::span<const MenuResource> menus;
    std::span<const AccelResource> accelerators;
    std::span<const ToolbarResource> toolbars;
    std::span<const DialogResource> dialogs;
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
