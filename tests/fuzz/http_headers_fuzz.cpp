// A server's (or a proxy's) reply head: status line and header lines, then
// the values the download procedure reads from it, each against a reading of
// its own here (std::from_chars on the pieces the grammar names), and numbers
// of the input written as headers and read back.
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "net/http_headers.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::string_view Blankless(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A run of decimal digits as a number; nothing when it is beyond 64 bits.
std::optional<std::int64_t> Decimal(std::string_view digits) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// The n-th run of digits of value.
void CheckNumber(const CHttpHeaders& headers, const std::string& value, const std::string& name, int n) {
    std::vector<std::string_view> runs;
    for (std::size_t i = 0; i < value.size();) {
        if (!std::isdigit(static_cast<unsigned char>(value[i]))) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) ++i;
        runs.push_back(std::string_view(value).substr(start, i - start));
    }
    const std::int64_t got = headers.GetNumber(name, n);
    if (static_cast<int>(runs.size()) < n) {
        FUZZ_CHECK(got == -1);
        return;
    }
    const std::optional<std::int64_t> want = Decimal(runs[n - 1]);
    FUZZ_CHECK(got == (want ? *want : -1));
}

// Content-Length: blank-trimmed decimal pieces between the commas of joined
// headers, a number past 64 bits as the largest (no body reaches it).
void CheckContentLength(const CHttpHeaders& headers) {
    const std::string value = headers.Get("Content-Length");
    std::int64_t length = -7;
    const int ok = headers.GetContentLength(length);
    if (value.empty()) {
        FUZZ_CHECK(ok == 1 && length == -1);
        return;
    }
    std::vector<std::int64_t> numbers;
    bool plain = true;
    for (std::size_t from = 0;;) {
        const std::size_t comma = value.find(',', from);
        const std::string_view piece =
            Blankless(std::string_view(value).substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (AllDigits(piece)) numbers.push_back(Decimal(piece).value_or(INT64_MAX));
        else plain = false;
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    if (!plain) {
        FUZZ_CHECK(ok == 1 && length == -1);
        return;
    }
    bool same = true;
    for (std::int64_t n : numbers) same = same && n == numbers.front();
    FUZZ_CHECK(ok == (same ? 1 : 0));
    if (same) FUZZ_CHECK(length == numbers.front());
}

// "bytes first-last/complete" with blanks around each part, complete "*" or
// above last; numbers within 64 bits.
void CheckContentRange(const CHttpHeaders& headers) {
    const std::string value = headers.Get("Content-Range");
    ContentRange range;
    const bool got = headers.GetContentRange(range);
    std::string_view v = Blankless(value);
    std::optional<ContentRange> want;
    if (v.size() > 6 && (v[5] == ' ' || v[5] == '\t')) {
        std::string unit(v.substr(0, 5));
        for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t dash = v.find('-'), slash = v.find('/');
        if (unit == "bytes" && dash != std::string_view::npos && slash != std::string_view::npos && dash < slash) {
            const std::string_view a = Blankless(v.substr(6, dash - 6));
            const std::string_view b = Blankless(v.substr(dash + 1, slash - dash - 1));
            const std::string_view c = Blankless(v.substr(slash + 1));
            auto number = [](std::string_view t) {
                return AllDigits(t) ? Decimal(t) : std::nullopt;
            };
            const auto first = number(a), last = number(b);
            const auto complete = c == "*" ? std::optional<std::int64_t>(-1) : number(c);
            if (first && last && complete && *first <= *last && (*complete == -1 || *last < *complete))
                want = ContentRange{*first, *last, *complete};
        }
    }
    FUZZ_CHECK(got == want.has_value());
    if (want)
        FUZZ_CHECK(range.first == want->first && range.last == want->last && range.complete == want->complete);
}

// Three numbers of the input, written as the server would, read back.
void CheckWritten(FuzzInput& input) {
    std::int64_t n[3];
    for (std::int64_t& v : n) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | input.Byte();
        v = static_cast<std::int64_t>(bits >> 2);  // up to 19 digits, room for one more
    }
    // The file's size around the range's end: below, at, or just past it.
    const std::int64_t complete = n[2] + input.Byte() % 3 - 1;
    CHttpHeaders headers;
    headers.Parse("HTTP/1.1 206 Partial Content\r\nContent-Length: " + std::to_string(n[0]) +
                  "\r\nContent-Range: bytes " + std::to_string(n[1]) + "-" + std::to_string(n[2]) + "/" +
                  std::to_string(complete) + "\r\n\r\n");
    std::int64_t length = -7;
    FUZZ_CHECK(headers.GetContentLength(length) == 1 && length == n[0]);
    ContentRange range;
    const bool valid = n[1] <= n[2] && n[2] < complete;
    FUZZ_CHECK(headers.GetContentRange(range) == valid);
    if (valid) FUZZ_CHECK(range.first == n[1] && range.last == n[2] && range.complete == complete);
    FUZZ_CHECK(headers.GetNumber("Content-Range", 2) == n[2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string_view text = input.Rest();

    CHttpHeaders headers;
    headers.Parse(text);
    FUZZ_CHECK(headers.version >= 0);
    for (const auto& [name, value] : headers.headers) {
        FUZZ_CHECK(name.size() <= CHttpHeaders::kMaxName);
        for (char c : name) FUZZ_CHECK(std::toupper(static_cast<unsigned char>(c)) == static_cast<unsigned char>(c));
        FUZZ_CHECK(headers.Get(name) == value);
        for (int n = 1; n <= 3; ++n) CheckNumber(headers, value, name, n);
        SystemTime time;
        if (headers.GetSystemTime(name, time)) {
            FUZZ_CHECK(time.month >= 1 && time.month <= 12);
            FUZZ_CHECK(time.day >= 0 && time.hour >= 0 && time.minute >= 0 && time.second >= 0);
        }
    }
    CheckContentLength(headers);
    CheckContentRange(headers);

    // A second parse of the same text reads the same.
    CHttpHeaders again;
    again.Parse(text);
    FUZZ_CHECK(again.headers == headers.headers);
    FUZZ_CHECK(again.statusText == headers.statusText && again.version == headers.version);

    FuzzInput numbers(data, size);
    CheckWritten(numbers);
    return 0;
}
