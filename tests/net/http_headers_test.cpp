/*
 * Checks how an HTTP answer's header block becomes a version, a reason phrase and a map of values,
 * and how numbers, dates, lengths and ranges are read from those values. Tests feed literal text
 * to CHttpHeaders::Parse and then ask the object, so no connection is involved. Many cases are
 * about what happens at the edges: repeated and folded lines, numbers too large for 64 bits, and
 * blocks cut off at any byte. The size lines of chunked bodies are tested last, through a free
 * function.
 */
#include "net/http_chunked.h"
#include "net/http_headers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(HttpHeaders, StatusLineGivesVersionAndReasonPhrase) {
    // The version is major * 1000 + minor, so 2.12 gives 2012. Extra blanks between the parts are
    // skipped, a missing phrase is an empty text, and a line that is no status line leaves the
    // version at 0.
    struct Case {
        const char* block;
        int version;
        const char* statusText;
    } cases[] = {
        {"HTTP/1.1 206 Partial Content\r\n\r\n", 1001, "Partial Content"},
        {"HTTP/1.0 200 OK\r\n\r\n", 1000, "OK"},
        {"HTTP/1.0   404   Not Found\n\n", 1000, "Not Found"},
        {"HTTP/2.12 200 OK\r\n\r\n", 2012, "OK"},
        {"HTTP/1.0 200\r\n\r\n", 1000, ""},
        {"HTTP/1.0 200 \r\n\r\n", 1000, ""},
        {"garbage\r\n\r\n", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        CHttpHeaders h;
        h.Parse(c.block);
        EXPECT_EQ(h.version, c.version) << c.block;
        EXPECT_EQ(h.statusText, c.statusText) << c.block;
    }
}

TEST(HttpHeaders, NamesAreCaseFreeAndRepeatsAndFoldsJoinWithCommas) {
    CHttpHeaders h;
    // A line that begins with a blank or tab continues the value above it and is joined by a
    // comma, just like a second header of the same name.
    h.Parse("HTTP/1.1 200 OK\r\n"
            "Content-Type:\t text/plain\r\n"
            "Set-Cookie: a=1; path=/\r\n"
            "X-Long: first part\r\n"
            " \tsecond part\r\n"
            "\tthird part\r\n"
            "set-cookie: b=2\r\n"
            "Empty:\r\n"
            "\r\n");
    EXPECT_EQ(h.Get("content-type"), "text/plain");
    // The map itself compares names without regard to case, so both spellings share one entry.
    EXPECT_EQ(h.headers.count("SET-COOKIE"), 1u);
    EXPECT_EQ(h.Get("Set-Cookie"), "a=1; path=/,b=2");
    EXPECT_EQ(h.Get("X-LONG"), "first part,second part,third part");
    EXPECT_EQ(h.Get("Empty"), "");
    // A missing header and an empty one look the same through Get.
    EXPECT_EQ(h.Get("Missing"), "");

    h.RemoveAll();
    EXPECT_TRUE(h.headers.empty());
}

TEST(HttpHeaders, BlockEndedByTwoLineFeedsParsesLikeCrLf) {
    CHttpHeaders crlf, lf;
    crlf.Parse("HTTP/1.0 200 OK\r\nContent-Length: 5\r\nA: b\r\n\r\n");
    lf.Parse("HTTP/1.0 200 OK\nContent-Length: 5\nA: b\n\n");
    EXPECT_EQ(crlf.headers, lf.headers);
    EXPECT_EQ(lf.GetNumber("Content-Length", 1), 5);
}

TEST(HttpHeaders, LinesWithoutColonAreSkippedAndLongPartsAreCut) {
    CHttpHeaders h;
    const std::string longName(300, 'n');
    const std::string longValue(5000, 'v');
    h.Parse("HTTP/1.0 200 OK\r\nno colon here\r\n" + longName + ": x\r\nBig: " + longValue +
            "\r\nAfter: yes\r\n\r\n");
    EXPECT_EQ(h.Get("After"), "yes");
    // Names are kept up to 127 characters and values up to 1023; the rest is dropped, and the
    // lines that follow are still read.
    EXPECT_EQ(h.Get(std::string(127, 'N')), "x");
    EXPECT_EQ(h.Get("Big"), std::string(1023, 'v'));
}

TEST(HttpHeaders, GetNumberTakesTheNthRunOfDigits) {
    CHttpHeaders h;
    h.Parse("HTTP/1.1 206 Partial Content\r\n"
            "Content-Range: bytes 100-199/1000\r\n"
            "Content-Length: 5000000000\r\n"
            "Huge: 99999999999999999999\r\n"
            "Zeros: bytes */" + std::string(47, '0') + "12345\r\n"
            "Word: none\r\n\r\n");
    // Runs are counted from 1, so 0 finds nothing. In "bytes 100-199/1000" the second run is 199.
    // A run too large for 64 bits gives -1, the same as a missing one.
    struct Case {
        const char* name;
        int n;
        std::int64_t value;
    } cases[] = {
        {"Content-Range", 1, 100}, {"Content-Range", 2, 199}, {"Content-Range", 3, 1000},
        {"Content-Range", 4, -1},  {"Content-Range", 0, -1},
        {"Content-Length", 1, 5000000000LL},  // sizes beyond 2 GiB
        {"Huge", 1, -1},           {"Word", 1, -1},           {"Missing", 1, -1},
        {"Zeros", 1, 12345},  // all of a long run, not its first digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h.GetNumber(c.name, c.n), c.value) << c.name << " #" << c.n;
    }
}

TEST(HttpHeaders, GetSystemTimeReadsTheDateValue) {
    CHttpHeaders h;
    h.Parse("HTTP/1.0 200 OK\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\nBad: x\r\n\r\n");
    SystemTime t;
    // GetSystemTime gives 1 only if the header is there and its value parses; the header "Bad" and
    // the missing one both give 0.
    ASSERT_EQ(h.GetSystemTime("Last-Modified", t), 1);
    EXPECT_EQ(t.year, 1994);
    EXPECT_EQ(t.month, 11);
    EXPECT_EQ(t.second, 37);
    EXPECT_EQ(h.GetSystemTime("Bad", t), 0);
    EXPECT_EQ(h.GetSystemTime("Missing", t), 0);
}

// Every cut of a block is read three times: in an exact-size heap buffer (the
// sanitizer build catches a read past it) and as views whose text goes on in
// two different ways past the cut, which a reader that looked past the view
// would tell apart. A cut only holds headers of the whole block, each value a
// beginning of the whole one.
TEST(HttpHeaders, ACutReadsOnlyWhatItHolds) {
    // The block mixes both kinds of line end, a folded line, a line without a colon and an empty
    // value that is then continued, so the cuts fall into each of these.
    const std::string full =
        "HTTP/1.1 206 Partial Content\r\nA: 1\r\n folded\r\nNoColon\r\nB:\t\r\n\tx\nContent-Length: 123\n\n";
    CHttpHeaders whole;
    whole.Parse(full);
    ASSERT_EQ(whole.Get("A"), "1,folded");
    // The value before the fold is empty, but the comma is added all the same.
    ASSERT_EQ(whole.Get("B"), ",x");
    ASSERT_EQ(whole.GetNumber("Content-Length", 1), 123);
    ASSERT_EQ(whole.headers.size(), 3u);
    for (std::size_t n = 0; n <= full.size(); ++n) {
        // At least one byte is allocated, so that the cut at 0 has a buffer as well.
        auto buffer = std::make_unique<char[]>(n ? n : 1);
        std::memcpy(buffer.get(), full.data(), n);
        // The other text goes on with a 9. Cut after "Content-Length: 12", a reader that ran past
        // the end would find 123 in one view and 129 in the other, where the exact buffer gives
        // 12.
        const std::string other = full.substr(0, n) + "9\r\nX-Past: cut\r\n\r\n";
        CHttpHeaders exact, view, otherView;
        exact.Parse(std::string_view(buffer.get(), n));
        view.Parse(std::string_view(full.data(), n));
        otherView.Parse(std::string_view(other.data(), n));
        ASSERT_EQ(view.headers, exact.headers) << "cut at " << n;
        ASSERT_EQ(otherView.headers, exact.headers) << "cut at " << n;
        ASSERT_EQ(view.statusText, exact.statusText) << "cut at " << n;
        ASSERT_EQ(otherView.version, exact.version) << "cut at " << n;
        ASSERT_EQ(otherView.GetNumber("Content-Length", 1), exact.GetNumber("Content-Length", 1)) << "cut at " << n;
        for (const auto& [name, value] : exact.headers) {
            ASSERT_EQ(whole.headers.count(name), 1u) << name << " cut at " << n;
            // rfind from position 0 tests for a beginning: a cut may hold "1,fol" where the whole
            // block has "1,folded".
            EXPECT_EQ(whole.headers[name].rfind(value, 0), 0u) << name << "=" << value << " cut at " << n;
        }
    }
}

}  // namespace

namespace {

// Each line passed in has to bring its own line end; only the blank line that closes the block is
// added here.
CHttpHeaders HeadersOf(const std::string& lines) {
    CHttpHeaders h;
    h.Parse("HTTP/1.1 200 OK\r\n" + lines + "\r\n");
    return h;
}

}  // namespace

TEST(HttpHeaders, ContentLengthIsAPlainNumberOrAbsent) {
    // A value that is no plain number counts as absent, valid with length -1. Repeated headers
    // arrive joined as "7,7" and pass if all agree, while 7 and 8 make the answer invalid. The
    // text with a zero byte needs its length of 23 spelled out, or the string would end at that
    // byte.
    const struct {
        std::string lines;
        int valid;
        std::int64_t length;
    } cases[] = {
        {"", 1, -1},
        {"Content-Length: 100\r\n", 1, 100},
        {"Content-Length:  \t100 \r\n", 1, 100},
        {"Content-Length: -5\r\n", 1, -1},
        {"Content-Length: 1e5\r\n", 1, -1},
        {std::string("Content-Length: 1\0 00\r\n", 23), 1, -1},
        // A length past any file is no body's length: the largest one, never "absent".
        {"Content-Length: 9223372036854775807\r\n", 1, INT64_MAX},
        {"Content-Length: 9223372036854775808\r\n", 1, INT64_MAX},
        {"Content-Length: 99999999999999999999\r\n", 1, INT64_MAX},
        {"Content-Length: 7\r\nContent-Length: 7\r\n", 1, 7},
        {"Content-Length: 7, 7\r\n", 1, 7},
        {"Content-Length: 7\r\nContent-Length: 8\r\n", 0, -1},
    };
    for (const auto& c : cases) {
        // The 42 is no expected result, so the call has to write the length in every case, also
        // when it reports a conflict.
        std::int64_t length = 42;
        EXPECT_EQ(HeadersOf(c.lines).GetContentLength(length), c.valid) << c.lines;
        EXPECT_EQ(length, c.length) << c.lines;
    }
}

TEST(HttpHeaders, ContentRangeNamesFirstLastAndComplete) {
    // A complete size of "*" gives -1 and is still a valid range. The last position must be below
    // the complete size, so 100-199/150 fails, and a size beyond 64 bits fails instead of being
    // clamped as a content length is.
    const struct {
        const char* value;
        bool ok;
        std::int64_t first, last, complete;
    } cases[] = {
        {"bytes 100-199/1000", true, 100, 199, 1000},
        {"BYTES 0-0/*", true, 0, 0, -1},
        {" bytes  5 - 9 / 10 ", true, 5, 9, 10},
        {"bytes 100-199/150", false, -1, -1, -1},
        {"bytes 200-100/1000", false, -1, -1, -1},
        {"bytes */1000", false, -1, -1, -1},
        {"items 0-9/10", false, -1, -1, -1},
        {"bytes 0-9", false, -1, -1, -1},
        {"bytes -1-9/10", false, -1, -1, -1},
        {"bytes 0-9/9223372036854775807", true, 0, 9, INT64_MAX},
        {"bytes 0-9/9223372036854775808", false, -1, -1, -1},
        {"", false, -1, -1, -1},
    };
    for (const auto& c : cases) {
        ContentRange r;
        EXPECT_EQ(HeadersOf(std::string("Content-Range: ") + c.value + "\r\n").GetContentRange(r), c.ok)
            << c.value;
        // After a failure all three fields are -1, so no half-read range is left behind.
        EXPECT_EQ(r.first, c.first) << c.value;
        EXPECT_EQ(r.last, c.last) << c.value;
        EXPECT_EQ(r.complete, c.complete) << c.value;
    }
}

TEST(HttpChunked, SizeLines) {
    // Sizes are hexadecimal: 1b58 is 4096 + 2816 + 80 + 8 = 7000. Text after a semicolon is
    // ignored. The line with sixteen digits is 2 to the power of 60, which would fit into 64 bits
    // but is refused.
    const struct {
        const char* line;
        bool ok;
        std::int64_t size;
    } cases[] = {
        {"1b58\r\n", true, 7000}, {"0\r\n", true, 0},        {"A;name=value\r\n", true, 10},
        {"ff \n", true, 255},     {"zz\r\n", false, 0},      {"\r\n", false, 0},
        {"-1\r\n", false, 0},     {"1 2\r\n", false, 0},     {"1000000000000000\r\n", false, 0},
    };
    for (const auto& c : cases) {
        std::int64_t size = 0;
        EXPECT_EQ(ParseChunkSizeLine(c.line, size), c.ok) << c.line;
        // What size holds after a failure is left open, so it is compared only on success.
        if (c.ok) {
            EXPECT_EQ(size, c.size) << c.line;
        }
    }
}
