/*
 * Extracts a file name from a header value and, as a separate step, reduces a name to one usable
 * path component. ContentDispositionFileName walks the parameters with one index, which ReadValue
 * moves past each value, and sends the extended form through DecodeExtValue. CleanServerFileName
 * is not called from there, so a caller has to apply it before using the name as a path: quoted or
 * percent-decoded text can contain slashes.
 */
#include "engine/server_file_name.h"

#include <strings.h>

namespace {

constexpr std::size_t kMaxNameBytes = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One parameter value at i: a quoted string (backslash escapes) or a token
// up to the next ";". i ends after it.
std::string ReadValue(const std::string& text, std::size_t& i) {
    std::string out;
    if (i < text.size() && text[i] == '"') {
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            // The backslash is dropped and the next character taken literally, so an escaped quote
            // does not end the string.
            if (text[i] == '\\' && i + 1 < text.size()) ++i;
            out += text[i];
        }
        if (i < text.size()) ++i;  // the closing quote
        return out;
    }
    while (i < text.size() && text[i] != ';') out += text[i++];
    while (!out.empty() && IsBlank(out.back())) out.pop_back();
    return out;
}

// An RFC 5987 ext-value ("UTF-8''na%C3%AFve.txt") as UTF-8; "" for another
// charset or a malformed value.
std::string DecodeExtValue(const std::string& value) {
    const std::size_t first = value.find('\'');
    if (first == std::string::npos) return {};
    // The text between the two apostrophes is the language tag; it is skipped, and the data starts
    // after the second one.
    const std::size_t second = value.find('\'', first + 1);
    if (second == std::string::npos) return {};
    const std::string charset = value.substr(0, first);
    const bool utf8 = strcasecmp(charset.c_str(), "UTF-8") == 0;
    if (!utf8 && strcasecmp(charset.c_str(), "ISO-8859-1") != 0) return {};
    std::string out;
    for (std::size_t i = second + 1; i < value.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(value[i]);
        if (value[i] == '%') {
            // Both digits must lie inside the value. "%C3" gives 12 * 16 + 3 = 195, while a
            // cut-off "%C" makes the whole value malformed.
            const int high = i + 2 < value.size() ? HexValue(value[i + 1]) : -1;
            const int low = i + 2 < value.size() ? HexValue(value[i + 2]) : -1;
            if (high < 0 || low < 0) return {};
            byte = static_cast<unsigned char>(high * 16 + low);
            i += 2;
        }
        // ISO-8859-1 bytes from 0x80 up need two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9. UTF-8
        // input is copied as it is, without a check of its sequences.
        if (!utf8 && byte >= 0x80) {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

// Length of the UTF-8 sequence that starts with lead, 0 for a byte that
// cannot start one.
std::size_t SequenceLength(unsigned char lead) {
    // Only the lead byte is judged. Continuation bytes, 0x80 to 0xBF, match none of the tests and
    // give 0.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

std::string ContentDispositionFileName(const std::string& value) {
    std::string plain;
    std::string extended;
    // What stands before the first ";" is the disposition type and is ignored; without a ";" the
    // result is empty.
    std::size_t i = value.find(';');
    while (i != std::string::npos && i < value.size()) {
        ++i;  // past ";"
        while (i < value.size() && IsBlank(value[i])) ++i;
        const std::size_t nameStart = i;
        while (i < value.size() && value[i] != '=' && value[i] != ';') ++i;
        std::string name = value.substr(nameStart, i - nameStart);
        while (!name.empty() && IsBlank(name.back())) name.pop_back();
        // A parameter without "=" is skipped; i already stands on its ";" or at the end, where the
        // loop expects it.
        if (i >= value.size() || value[i] == ';') continue;
        ++i;  // past "="
        while (i < value.size() && IsBlank(value[i])) ++i;
        const std::string v = ReadValue(value, i);
        // The first non-empty value of each kind wins. A filename* that fails to decode leaves
        // extended empty, so a later one or the plain name can still serve.
        if (strcasecmp(name.c_str(), "filename*") == 0 && extended.empty())
            extended = DecodeExtValue(v);
        else if (strcasecmp(name.c_str(), "filename") == 0 && plain.empty())
            plain = v;
        // Passes over anything left between a closing quote and the next ";".
        i = value.find(';', i);
    }
    return extended.empty() ? plain : extended;
}

std::string CleanServerFileName(const std::string& name) {
    const std::size_t cut = name.find_last_of("/\\");
    std::string part = cut == std::string::npos ? name : name.substr(cut + 1);
    std::string out;
    for (char c : part) {
        // Where char is signed, UTF-8 bytes would compare as negative and be dropped as control
        // characters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) continue;
        out += c;
    }
    std::size_t first = 0;
    while (first < out.size() && (out[first] == '.' || out[first] == ' ')) ++first;
    // Stops at first, so a name of only dots and blanks such as ".." becomes empty.
    std::size_t last = out.size();
    while (last > first && (out[last - 1] == '.' || out[last - 1] == ' ')) --last;
    out = out.substr(first, last - first);
    if (out.size() > kMaxNameBytes) {
        // Cut before the character that would not fit whole.
        std::size_t end = 0;
        while (end < out.size()) {
            const std::size_t n = SequenceLength(static_cast<unsigned char>(out[end]));
            // After 254 one-byte characters a two-byte one would end at 256, so the cut falls at
            // 254. In a name this long, a byte that cannot start a character also ends it.
            if (n == 0 || end + n > kMaxNameBytes) break;
            end += n;
        }
        // The cut can expose a dot or blank that stood inside the longer name, so the end is
        // trimmed again.
        out.resize(end);
        while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    }
    return out;
}
