#pragma once
// A string table as data: {number, text} pairs sorted by number. The English
// set is one; a language module carries another under the same numbers.

#include <cstddef>
#include <span>

#include "resources/strings.h"

struct StringEntry {
    unsigned id;
    const char* text;
};

// The texts of dialogs: {dialog, control, text} sorted by dialog, then control.
struct DialogTextEntry {
    unsigned dialog;
    int control;  // 0: the caption
    const char* text;
};

// A resource module that answers from sorted tables (binary search).
class CStringTableModule : public CResourceModule {
public:
    explicit CStringTableModule(std::span<const StringEntry> table, std::span<const DialogTextEntry> dialogs = {})
        : table_(table), dialogs_(dialogs) {}
    const char* FindString(unsigned id) const override;
    const char* FindDialogText(unsigned dialog, int control) const override;
    std::span<const StringEntry> Entries() const { return table_; }
    std::span<const DialogTextEntry> DialogEntries() const { return dialogs_; }

private:
    std::span<const StringEntry> table_;
    std::span<const DialogTextEntry> dialogs_;
};

// The English tables, sorted.
std::span<const StringEntry> EnglishStringTable();
std::span<const DialogTextEntry> EnglishDialogTable();
