/*
 * Turns the text of a settings store into a tree of keys and back again. ParseStoreText walks the
 * text line by line: a bracketed key line goes through NormalizeKeyPath and AddKeyPath and becomes
 * the current key, and the value lines after it are decoded by ParseValueLine and stored in that
 * key. FormatStoreText writes the same grammar, with AppendQuoted and ReadQuoted as exact
 * counterparts, so a change to an escape or a prefix has to be made on both sides. Both maps are
 * indexed by the StoreLower form, while the spelling to be written is kept beside it in the entry.
 */
#include "platform/store_text.h"

#include <cstdio>

namespace platform {
namespace {

// Gives 0 to 15, or -1 for any other character, so callers use the sign as the test for a hex
// digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendQuoted(std::string& out, const std::string& text) {
    out += '"';
    // The bytes are taken as unsigned so that those from 0x80 up, such as UTF-8 sequences, are not
    // negative and do not fall under the control character test; they are written unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    // Holds a backslash, an x, two digits and the closing NUL: byte 0x01 becomes
                    // the four characters \x01.
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// Reads a quoted text at line[pos] (which must be '"'); pos ends after the closing quote.
bool ReadQuoted(std::string_view line, std::size_t& pos, std::string& out) {
    out.clear();
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the text counts as cut.
        if (pos >= line.size()) return false;
        char e = line[pos++];
        switch (e) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Both digits must lie inside the line before they are looked at; exactly two are
                // taken, so \x414 gives "A" followed by "4".
                if (pos + 2 > line.size()) return false;
                int hi = HexDigit(line[pos]);
                int lo = HexDigit(line[pos + 1]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                pos += 2;
                break;
            }
            default: return false;
        }
    }
    return false;  // no closing quote: the line was cut
}

bool OnlyBlanks(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// The line must not be empty, because its first character is read unchecked. On failure value is
// left as it was, but name may already have been changed.
bool ParseValueLine(std::string_view line, std::string& name, StoreValue& value) {
    std::size_t pos = 0;
    // A bare @ stands for the value with the empty name, which FormatStoreText writes the same
    // way.
    if (line[0] == '@') {
        name.clear();
        pos = 1;
    } else if (!ReadQuoted(line, pos, name)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    ++pos;
    std::string_view rest = line.substr(pos);
    if (rest.starts_with("dword:")) {
        std::size_t p = pos + 6;
        std::uint32_t number = 0;
        int digits = 0;
        while (p < line.size() && HexDigit(line[p]) >= 0) {
            // Eight hex digits fill 32 bits, so a ninth is refused before number could overflow.
            // With "1f" number goes 1, then 1 * 16 + 15 = 31.
            if (++digits > 8) return false;
            number = number * 16 + static_cast<std::uint32_t>(HexDigit(line[p]));
            ++p;
        }
        if (digits == 0 || !OnlyBlanks(line.substr(p))) return false;
        value = StoreValue::Number(number);
        return true;
    }
    ValueType type = ValueType::String;
    if (rest.starts_with("expand:")) {
        type = ValueType::ExpandString;
        // Skips the prefix so that pos stands on the opening quote, as ReadQuoted requires.
        pos += 7;
    }
    std::string text;
    if (!ReadQuoted(line, pos, text) || !OnlyBlanks(line.substr(pos))) return false;
    value.type = type;
    value.text = std::move(text);
    value.number = 0;
    return true;
}

}  // namespace

std::string StoreLower(std::string_view s) {
    std::string out(s);
    // Only A to Z are changed, whatever the locale; bytes of other letters stay as they are, so
    // those letters still compare by case.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::string> NormalizeKeyPath(std::string_view key) {
    std::string out;
    std::size_t i = 0;
    while (i < key.size()) {
        std::size_t end = key.find('\\', i);
        if (end == std::string_view::npos) end = key.size();
        std::string_view part = key.substr(i, end - i);
        if (!part.empty()) {
            // Key names are written without escapes, so a line break inside one would split its
            // line in the file.
            for (unsigned char c : part)
                if (c < 0x20 || c == 0x7f) return std::nullopt;
            if (!out.empty()) out += '\\';
            out += part;
        }
        // After the last part this goes one past the size, which ends the loop.
        i = end + 1;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// For "A\B\C" the entries "a", "a\b" and "a\b\c" are made where they are missing. An entry that
// already has a name keeps its first spelling.
StoreKey& AddKeyPath(StoreTree& tree, const std::string& normalizedKey) {
    // Parents first, so that every key's parents exist as keys too.
    for (std::size_t pos = normalizedKey.find('\\'); pos != std::string::npos;
         pos = normalizedKey.find('\\', pos + 1)) {
        std::string parent = normalizedKey.substr(0, pos);
        auto& k = tree[StoreLower(parent)];
        if (k.name.empty()) k.name = parent;
    }
    auto& k = tree[StoreLower(normalizedKey)];
    if (k.name.empty()) k.name = normalizedKey;
    return k;
}

StoreParseResult ParseStoreText(std::string_view text, StoreTree& tree) {
    tree.clear();
    StoreParseResult result;
    // An empty text is a valid empty store: it needs neither the header nor the end line.
    if (text.empty()) return result;
    StoreKey* current = nullptr;
    bool sawEnd = false;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (lineNo == 1) {
            if (line == kStoreHeader) continue;
            // A file with a garbled or missing first line is read on, but counts as damaged.
            result.damaged = true;
            result.badLine = 1;
            bool looksLikeContent = !line.empty() && (line[0] == '[' || line[0] == ';' ||
                                                      line[0] == '"' || line[0] == '@');
            if (!looksLikeContent) continue;
        }
        if (OnlyBlanks(line)) continue;
        if (line[0] == ';') {
            // The end line counts only when nothing but blank lines follows it: a later comment,
            // key or value clears the flag again.
            sawEnd = line == kStoreEnd;
            continue;
        }
        sawEnd = false;
        bool ok = false;
        if (line[0] == '[') {
            // Only the outer brackets are checked, so a key name may itself contain "]".
            if (line.size() >= 2 && line.back() == ']') {
                auto key = NormalizeKeyPath(line.substr(1, line.size() - 2));
                if (key) {
                    current = &AddKeyPath(tree, *key);
                    ok = true;
                }
            }
        } else if ((line[0] == '"' || line[0] == '@') && current) {
            std::string name;
            StoreValue value;
            if (ParseValueLine(line, name, value)) {
                // A name that comes twice in a key, in whatever letter case, keeps the later
                // spelling and value.
                auto& entry = current->values[StoreLower(name)];
                entry.name = name;
                entry.value = std::move(value);
                ok = true;
            }
        }
        if (!ok) {
            result.damaged = true;
            // Keeps the 1 that a bad header has already put there.
            if (result.badLine == 0) result.badLine = lineNo;
            return result;
        }
    }
    if (!sawEnd) {
        // Cut short: the writer always ends with the end line.
        result.damaged = true;
        // Points just past the last line read: five lines without an end line give 6.
        if (result.badLine == 0) result.badLine = lineNo + 1;
    }
    return result;
}

std::string FormatStoreText(const StoreTree& tree) {
    std::string out = kStoreHeader;
    out += "\n";
    for (const auto& [lower, key] : tree) {
        out += "\n[";
        out += key.name;
        out += "]\n";
        for (const auto& [lname, entry] : key.values) {
            if (entry.name.empty()) {
                out += '@';
            } else {
                AppendQuoted(out, entry.name);
            }
            out += '=';
            switch (entry.value.type) {
                case ValueType::Dword: {
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "dword:%08x", entry.value.number);
                    out += hex;
                    break;
                }
                case ValueType::ExpandString:
                    out += "expand:";
                    AppendQuoted(out, entry.value.text);
                    break;
                case ValueType::String:
                    AppendQuoted(out, entry.value.text);
                    break;
            }
            out += '\n';
        }
    }
    out += "\n";
    out += kStoreEnd;
    out += "\n";
    return out;
}

}  // namespace platform
