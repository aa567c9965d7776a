#pragma once
// Reading and writing the text of a settings store file (format described in
// settings_store.h). The reader never reads past its input and stops at the
// first line it cannot read.

#include <optional>
#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace platform {

inline constexpr const char* kStoreHeader = "Halvo Settings Store 1";
inline constexpr const char* kStoreEnd = "; end";

struct StoreParseResult {
    bool damaged = false;  // a line could not be read, or the end line is missing
    int badLine = 0;       // 1-based number of the first unreadable line (0: none)
};

// Parses text into tree (which is cleared first); everything before the first
// unreadable line is kept.
StoreParseResult ParseStoreText(std::string_view text, StoreTree& tree);
std::string FormatStoreText(const StoreTree& tree);

// ASCII lower case, the form keys and value names are compared in.
std::string StoreLower(std::string_view s);
// The key path with empty parts removed ("\\a\\\\b\\" -> "a\\b"); nullopt when
// nothing is left or a part holds a control character.
std::optional<std::string> NormalizeKeyPath(std::string_view key);
// Adds key (normalized) and its parents to tree; returns the key's entry.
StoreKey& AddKeyPath(StoreTree& tree, const std::string& normalizedKey);

}  // namespace platform
