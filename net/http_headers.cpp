/*
 * Turns the head of an HTTP answer into a map and reads typed values out of it. Parse takes the
 * status line apart, then passes each header line and each continuation to Add, which stores names
 * in upper case and joins repeats with a comma. The getters go through Get, which changes the name
 * in the same way, so the case of a name does not matter. Parse does not empty the map; an object
 * used again needs RemoveAll first.
 */
#include "net/http_headers.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Upper(std::string_view text) {
    std::string out(text);
    // std::toupper is undefined for negative values, which a plain char above 127 can have.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Decimal digits at the start of text, saturated so that absurd numbers in a
// status line cannot overflow.
int SmallNumber(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Growth stops at six digits. With 999999 for both parts, major * 1000 + minor is
        // 1000998999, which still fits an int.
        if (value < 100000) value = value * 10 + (c - '0');
    }
    return value;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

constexpr std::int64_t kTooLarge = -2;

// All of text as a decimal number, else -1; kTooLarge when it has only digits
// but is past the largest std::int64_t.
std::int64_t PlainNumber(std::string_view text) {
    if (text.empty()) return -1;
    std::int64_t value = 0;
    bool tooLarge = false;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        const int digit = c - '0';
        // Tested before multiplying, so value never overflows. The loop goes on afterwards because
        // a later character that is no digit must still give -1.
        if (value > (INT64_MAX - digit) / 10) tooLarge = true;
        if (!tooLarge) value = value * 10 + digit;
    }
    return tooLarge ? kTooLarge : value;
}

}  // namespace

void CHttpHeaders::RemoveAll() { headers.clear(); }

void CHttpHeaders::Add(std::string_view name, std::string_view value) {
    // The limits hold for each piece added; a value joined from several pieces can be longer than
    // kMaxValue.
    if (name.size() > kMaxName) name = name.substr(0, kMaxName);
    if (value.size() > kMaxValue) value = value.substr(0, kMaxValue);
    auto [it, inserted] = headers.try_emplace(Upper(name), value);
    if (!inserted) {
        it->second += ',';
        it->second += value;
    }
}

void CHttpHeaders::Parse(std::string_view text) {
    const std::size_t size = text.size();
    std::size_t i = 0;
    auto lineEnd = [&](std::size_t from) {
        while (from < size && !IsLineEnd(text[from])) ++from;
        return from;
    };
    // Passes a whole run of line ends, so "\r\n" and "\n" both work and an empty line does not
    // stop the parsing.
    auto skipLineEnds = [&] {
        while (i < size && IsLineEnd(text[i])) ++i;
    };
    auto skipBlanks = [&] {
        while (i < size && IsBlank(text[i])) ++i;
    };

    // Status line: "HTTP/1.1 206 Partial Content".
    const std::size_t statusEnd = lineEnd(0);
    const std::string_view status = text.substr(0, statusEnd);
    version = 0;
    statusText.clear();
    if (std::size_t slash = status.find('/'); slash != std::string_view::npos) {
        const std::size_t dot = status.find('.', slash + 1);
        const int major = SmallNumber(status.substr(slash + 1));
        const int minor = dot == std::string_view::npos ? 0 : SmallNumber(status.substr(dot + 1));
        // "HTTP/1.1" gives 1001. Without a slash the version stays 0.
        version = major * 1000 + minor;
    }
    if (std::size_t blank = status.find(' '); blank != std::string_view::npos) {
        i = blank;
        skipBlanks();
        while (i < statusEnd && !IsBlank(text[i])) ++i;  // the code
        skipBlanks();
        if (i < statusEnd) statusText.assign(text.substr(i, statusEnd - i));
    }
    i = statusEnd;
    skipLineEnds();

    while (i < size) {
        const std::size_t end = lineEnd(i);
        const std::string_view line = text.substr(i, end - i);
        const std::size_t colon = line.find(':');
        i = end;
        skipLineEnds();
        if (colon == std::string_view::npos) continue;  // not a header: ignored
        const std::string_view name = line.substr(0, colon);
        std::size_t v = colon + 1;
        while (v < line.size() && IsBlank(line[v])) ++v;
        Add(name, line.substr(v));
        // Folded continuation lines join the same header.
        while (i < size && IsBlank(text[i])) {
            skipBlanks();
            const std::size_t contEnd = lineEnd(i);
            // Joined through Add like a repeated header, so "A: x" continued by " y" becomes
            // "x,y".
            Add(name, text.substr(i, contEnd - i));
            i = contEnd;
            skipLineEnds();
        }
    }
}

std::string CHttpHeaders::Get(std::string_view name) const {
    auto it = headers.find(Upper(name));
    // A missing header and one with an empty value look the same to the caller.
    return it == headers.end() ? std::string() : it->second;
}

// In "bytes 200-999/5000" run 1 is 200, run 2 is 999 and run 3 is 5000. The loop ends only by a
// return: at the wanted run or at the end of the value.
std::int64_t CHttpHeaders::GetNumber(std::string_view name, int n) const {
    const std::string value = Get(name);
    if (value.empty() || n < 1) return -1;
    std::size_t i = 0;
    for (int run = 1;; ++run) {
        while (i < value.size() && !std::isdigit(static_cast<unsigned char>(value[i]))) ++i;
        if (i == value.size()) return -1;
        const std::size_t start = i;
        while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) ++i;
        if (run < n) continue;
        // The whole run counts: leading zeros are no reason to read only a
        // part of it ("bytes */00...012345" is 12345, not a prefix of it).
        std::int64_t number = 0;
        for (char c : std::string_view(value).substr(start, i - start)) {
            if (number > (INT64_MAX - (c - '0')) / 10) return -1;
            number = number * 10 + (c - '0');
        }
        return number;
    }
}

int CHttpHeaders::GetSystemTime(std::string_view name, SystemTime& out) const {
    return ParseHttpDate(Get(name), out);
}

// "5,5" gives 5 and "5,6" returns 0. "5,x" returns 1 with length -1, since one part that is no
// number voids the whole header.
int CHttpHeaders::GetContentLength(std::int64_t& length) const {
    length = -1;
    const std::string value = Get("Content-Length");
    if (value.empty()) return 1;
    // Repeated headers arrive joined by ",".
    std::int64_t found = -1;
    bool differ = false;
    std::string_view rest(value);
    for (;;) {
        const std::size_t comma = rest.find(',');
        std::int64_t n = PlainNumber(TrimBlanks(rest.substr(0, comma)));
        // A length past any file is kept as the largest one: no body reaches
        // it, so the attempt fails rather than reading to the close as Ok.
        if (n == kTooLarge) n = INT64_MAX;
        if (n < 0) return 1;  // not a number: as if there were none
        // The result waits until all parts are read, because a later part that is no number takes
        // precedence over a difference.
        if (found >= 0 && n != found) differ = true;
        found = n;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (differ) return 0;
    length = found;
    return 1;
}

bool CHttpHeaders::GetContentRange(ContentRange& range) const {
    // Reset first, so a false result leaves all three fields at -1.
    range = ContentRange{};
    const std::string value = Get("Content-Range");
    std::string_view v = TrimBlanks(value);
    constexpr std::string_view kUnit = "bytes";
    // The size test comes first: it makes sure there is a character after the unit for the blank
    // test to read.
    if (v.size() <= kUnit.size() || Upper(v.substr(0, kUnit.size())) != "BYTES" ||
        !IsBlank(v[kUnit.size()]))
        return false;
    v = TrimBlanks(v.substr(kUnit.size()));
    const std::size_t dash = v.find('-');
    const std::size_t slash = v.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return false;
    const std::int64_t first = PlainNumber(TrimBlanks(v.substr(0, dash)));
    const std::int64_t last = PlainNumber(TrimBlanks(v.substr(dash + 1, slash - dash - 1)));
    const std::string_view completeText = TrimBlanks(v.substr(slash + 1));
    const std::int64_t complete = completeText == "*" ? -1 : PlainNumber(completeText);
    // Positions count from 0, so "bytes 0-499/500" is the whole of 500 bytes and a last of 500
    // would be refused. kTooLarge is negative, so numbers that do not fit fail here too.
    if (first < 0 || last < first || (completeText != "*" && (complete < 0 || last >= complete)))
        return false;
    range = {first, last, complete};
    return true;
}
