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

// A resource module that answers from one sorted table (binary search).
class CStringTableModule : public CResourceModule {
public:
    explicit CStringTableModule(std::span<const StringEntry> table) : table_(table) {}
    const char* FindString(unsigned id) const override;
    std::span<const StringEntry> Entries() const { return table_; }

private:
    std::span<const StringEntry> table_;
};

// The English table, sorted by number.
std::span<const StringEntry> EnglishStringTable();
