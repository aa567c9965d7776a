/*
 * Replaces ${NAME}, $NAME and %NAME% with environment values in one pass from left to right,
 * leaving unset or malformed references as written. Inserted values are not scanned again, so a
 * value that refers to itself cannot loop.
 */
#include "platform/env_expand.h"

#include <cstdlib>

namespace platform {
namespace {

bool NameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9'); }

// Appends the variable's value; false when it is unset.
bool AppendVariable(std::string& out, const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // A variable set to an empty value counts as found, and its reference disappears.
    if (!value) return false;
    out += value;
    return true;
}

}  // namespace

std::string ExpandEnvironmentReferences(const std::string& text, std::size_t limit) {
    std::string out;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && out.size() < limit) {
        char c = text[i];
        if (c == '$' && i + 1 < n && text[i + 1] == '{') {
            std::size_t close = text.find('}', i + 2);
            // "${}" has no name. It and an unset name fall through to copy just the "$", and
            // scanning goes on at the "{".
            if (close != std::string::npos && close > i + 2) {
                std::string name = text.substr(i + 2, close - i - 2);
                if (AppendVariable(out, name)) {
                    i = close + 1;
                    continue;
                }
            }
        } else if (c == '$' && i + 1 < n && NameStart(text[i + 1])) {
            // Takes the longest name: "$HOME2" looks up HOME2, not HOME.
            std::size_t end = i + 1;
            while (end < n && NameChar(text[end])) ++end;
            if (AppendVariable(out, text.substr(i + 1, end - i - 1))) {
                i = end;
                continue;
            }
        } else if (c == '%') {
            std::size_t close = text.find('%', i + 1);
            // In "%%HOME%" the first sign is copied and the second opens the reference.
            if (close != std::string::npos && close > i + 1) {
                // An unset %NAME% stays as written, both signs included.
                std::string name = text.substr(i + 1, close - i - 1);
                if (!AppendVariable(out, name)) out += text.substr(i, close - i + 1);
                // Skips the closing sign too, or it would pair with the next "%" further on.
                i = close + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    // The loop tests the limit between steps, so one long value can overshoot it: limit 4 and
    // "abcdef" give "abcd".
    if (out.size() > limit) out.resize(limit);
    return out;
}

}  // namespace platform
