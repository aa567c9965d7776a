#include "net/http_headers.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Decimal digits at the start of text, saturated so that absurd numbers in a
// status line cannot overflow.
int SmallNumber(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (value < 100000) value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

void CHttpHeaders::RemoveAll() { headers.clear(); }

void CHttpHeaders::Add(std::string_view name, std::string_view value) {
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
            Add(name, text.substr(i, contEnd - i));
            i = contEnd;
            skipLineEnds();
        }
    }
}

std::string CHttpHeaders::Get(std::string_view name) const {
    auto it = headers.find(Upper(name));
    return it == headers.end() ? std::string() : it->second;
}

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
        const std::string_view digits =
            std::string_view(value).substr(start, std::min(i - start, kMaxDigits));
        std::int64_t number = 0;
        for (char c : digits) {
            if (number > (INT64_MAX - (c - '0')) / 10) return -1;
            number = number * 10 + (c - '0');
        }
        return number;
    }
}

int CHttpHeaders::GetSystemTime(std::string_view name, SystemTime& out) const {
    return ParseHttpDate(Get(name), out);
}
