/*
 * Scans text by index, leaving it unchanged. Both NextToken forms share one scanner whose only
 * memory between calls is the caller's position, so a loop starts at 0 and passes the same
 * variable back until the result is empty.
 */
#include "text/tokens.h"

#include <climits>
#include <cstring>

namespace {

std::string NextTokenOf(std::string_view text, std::string_view separators, std::size_t& position) {
    auto isSeparator = [&](char c) { return separators.find(c) != std::string_view::npos; };
    std::size_t pos = position < text.size() ? position : text.size();
    while (pos < text.size() && isSeparator(text[pos])) ++pos;
    std::size_t start = pos;
    while (pos < text.size() && !isSeparator(text[pos])) ++pos;
    std::size_t end = pos;
    while (pos < text.size() && isSeparator(text[pos])) ++pos;
    // With "a, b" and separators ", " the first call returns "a" and leaves 3, the second returns
    // "b" and leaves 4, the third returns an empty string.
    position = pos;
    return std::string(text.substr(start, end - start));
}

}  // namespace

std::string NextToken(const std::string& text, const std::string& separators, std::size_t& position) {
    return NextTokenOf(text, separators, position);
}

std::string NextToken(const char* text, const char* separators, std::size_t& position) {
    std::string_view t = text ? std::string_view(text, std::strlen(text)) : std::string_view();
    // With no separators the whole rest of the text is one token.
    std::string_view s = separators ? std::string_view(separators, std::strlen(separators)) : std::string_view();
    return NextTokenOf(t, s, position);
}

int ExtractNumbers(std::string_view text, std::int64_t* values, int capacity) {
    // Any 19-digit number fits in 64 unsigned bits; a twentieth digit could wrap before the clamp.
    constexpr int kMaxDigits = 19;
    int runs = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        // Nineteen digits can exceed INT64_MAX; accumulate unsigned and clamp.
        std::uint64_t value = 0;
        int digits = 0;
        // Digits past the limit are still consumed, or they would count as another run.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (digits < kMaxDigits) {
                value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
                ++digits;
            }
        }
        // Runs that don't fit are only counted: "1 2 3" with capacity 2 stores 1 and 2 and returns
        // 3.
        if (values != nullptr && runs < capacity)
            values[runs] = value > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX
                                                                         : static_cast<std::int64_t>(value);
        if (runs < INT_MAX) ++runs;
    }
    return runs;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
