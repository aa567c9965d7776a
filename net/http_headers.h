#pragma once
// The response header map of one HTTP answer: the status line's version and
// reason phrase, and the headers by upper-case name.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "net/http_date.h"

// A "bytes first-last/complete" range of a 206 answer; complete is -1 for "*".
struct ContentRange {
    std::int64_t first = -1;
    std::int64_t last = -1;
    std::int64_t complete = -1;
};

class CHttpHeaders {
public:
    // Kept lengths of a name, of one value or continuation line.
    static constexpr std::size_t kMaxName = 127;
    static constexpr std::size_t kMaxValue = 1023;

    void RemoveAll();
    // Reads the status line and the header lines of a complete header block.
    void Parse(std::string_view text);
    // The value under the upper-case form of name, or empty.
    std::string Get(std::string_view name) const;
    // The n-th (from 1) run of decimal digits in the value; -1 when the value
    // is empty, has fewer runs, or the number does not fit.
    std::int64_t GetNumber(std::string_view name, int n) const;
    // Content-Length as a plain decimal number (blanks around it allowed):
    // 1 with length, or with -1 when the header is missing or not such a
    // number (the body then runs to the close); 0 when repeated headers give
    // different numbers (the answer cannot be trusted). Digits past the
    // largest std::int64_t give that largest one.
    int GetContentLength(std::int64_t& length) const;
    // Content-Range "bytes first-last/complete" (complete may be "*"), with
    // first <= last < complete; false when missing or anything else.
    bool GetContentRange(ContentRange& range) const;
    // 1 with out filled when the value is an HTTP date, else 0.
    int GetSystemTime(std::string_view name, SystemTime& out) const;

    // Name in upper case -> value; repeated names keep all values joined by ",".
    std::map<std::string, std::string> headers;
    std::string statusText;
    int version = 0;  // major * 1000 + minor

private:
    void Add(std::string_view name, std::string_view value);
};
