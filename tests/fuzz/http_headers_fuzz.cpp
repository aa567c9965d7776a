// A server's (or a proxy's) reply head: status line and header lines, then
// the values the download procedure reads from it.
#include <cctype>
#include <string>

#include "net/http_headers.h"
#include "tests/fuzz/fuzz_input.h"

// Parses the input as one reply head, then checks what the typed getters make of the resulting
// header map. A getter may refuse a value, but what it accepts must lie in range. At the end a
// fresh object parses the same text, which shows that the result depends on the text alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string_view text = input.Rest();

    CHttpHeaders headers;
    headers.Parse(text);
    FUZZ_CHECK(headers.version >= 0);
    for (const auto& [name, value] : headers.headers) {
        FUZZ_CHECK(name.size() <= CHttpHeaders::kMaxName);
        // Names are stored upper-cased. The casts matter because toupper is undefined for a
        // negative char.
        for (char c : name) FUZZ_CHECK(std::toupper(static_cast<unsigned char>(c)) == static_cast<unsigned char>(c));
        FUZZ_CHECK(headers.Get(name) == value);
        for (int n = 1; n <= 3; ++n) FUZZ_CHECK(headers.GetNumber(name, n) >= -1);
        SystemTime time;
        if (headers.GetSystemTime(name, time)) {
            FUZZ_CHECK(time.month >= 1 && time.month <= 12);
            FUZZ_CHECK(time.day >= 0 && time.hour >= 0 && time.minute >= 0 && time.second >= 0);
        }
    }
    // -7 is outside the accepted range, so a success that never set length fails the check below.
    std::int64_t length = -7;
    const int lengthOk = headers.GetContentLength(length);
    FUZZ_CHECK(lengthOk == 0 || lengthOk == 1);
    if (lengthOk) FUZZ_CHECK(length >= -1);
    ContentRange range;
    if (headers.GetContentRange(range)) {
        FUZZ_CHECK(range.first >= 0 && range.first <= range.last);
        // -1 is allowed as the complete length; otherwise last is an index below it: last 499 of
        // 500 passes, 500 of 500 does not.
        FUZZ_CHECK(range.complete == -1 || range.last < range.complete);
    }
    // Asked for whether or not the input has them; the results are dropped, so the calls need only
    // return.
    for (const char* name : {"Content-Length", "Content-Range", "Last-Modified", "Location",
                             "Transfer-Encoding", "Content-Type", "Set-Cookie"}) {
        headers.Get(name);
        headers.GetNumber(name, 1);
    }

    // A second parse of the same text reads the same.
    CHttpHeaders again;
    again.Parse(text);
    FUZZ_CHECK(again.headers == headers.headers);
    FUZZ_CHECK(again.statusText == headers.statusText && again.version == headers.version);
    return 0;
}
