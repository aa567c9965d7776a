/*
 * Flattens settings values into single lines and reads integers back, clamping where a number
 * would overflow.
 */
#include "settings/value_text.h"

#include <cstdint>
#include <limits>

void WriteTextLine(std::string& out, std::string_view name, std::string_view text) {
    out.append(name);
    out += '=';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        out += ' ';
        // The other half of a CR LF or LF CR pair belongs to the same break.
        const char pair = c == '\r' ? '\n' : '\r';
        // "a\r\nb" gives one blank, but "a\n\nb" gives two, since equal characters are separate
        // breaks.
        if (i + 1 < text.size() && text[i + 1] == pair) ++i;
    }
    out += "\r\n";
}

void WriteIntLine(std::string& out, std::string_view name, int value) {
    out.append(name);
    out += '=';
    out += std::to_string(value);
    out += "\r\n";
}

int ParseIntValue(std::string_view text) {
    std::size_t i = 0;
    // C locale white space, as atol skips it.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // One past the largest int, so that the magnitude of the smallest int fits too.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once limit is reached further digits are skipped, which keeps value below ten times
        // limit.
        if (value < limit) value = value * 10 + (text[i] - '0');
    }
    if (value > limit) value = limit;
    if (negative) return static_cast<int>(-value);
    // 3000000000 gives 2147483647 here, while -3000000000 has already returned -2147483648.
    return static_cast<int>(value >= limit ? limit - 1 : value);
}
