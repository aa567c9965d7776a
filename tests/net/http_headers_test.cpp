#include "net/http_headers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(HttpHeaders, StatusLineGivesVersionAndReasonPhrase) {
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
    EXPECT_EQ(h.headers.count("SET-COOKIE"), 1u);
    EXPECT_EQ(h.Get("Set-Cookie"), "a=1; path=/,b=2");
    EXPECT_EQ(h.Get("X-LONG"), "first part,second part,third part");
    EXPECT_EQ(h.Get("Empty"), "");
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
    EXPECT_EQ(h.Get(std::string(127, 'N')), "x");
    EXPECT_EQ(h.Get("Big"), std::string(1023, 'v'));
}

TEST(HttpHeaders, GetNumberTakesTheNthRunOfDigits) {
    CHttpHeaders h;
    h.Parse("HTTP/1.1 206 Partial Content\r\n"
            "Content-Range: bytes 100-199/1000\r\n"
            "Content-Length: 5000000000\r\n"
            "Huge: 99999999999999999999\r\n"
            "Word: none\r\n\r\n");
    struct Case {
        const char* name;
        int n;
        std::int64_t value;
    } cases[] = {
        {"Content-Range", 1, 100}, {"Content-Range", 2, 199}, {"Content-Range", 3, 1000},
        {"Content-Range", 4, -1},  {"Content-Range", 0, -1},
        {"Content-Length", 1, 5000000000LL},  // sizes beyond 2 GiB
        {"Huge", 1, -1},           {"Word", 1, -1},           {"Missing", 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h.GetNumber(c.name, c.n), c.value) << c.name << " #" << c.n;
    }
}

TEST(HttpHeaders, GetSystemTimeReadsTheDateValue) {
    CHttpHeaders h;
    h.Parse("HTTP/1.0 200 OK\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\nBad: x\r\n\r\n");
    SystemTime t;
    ASSERT_EQ(h.GetSystemTime("Last-Modified", t), 1);
    EXPECT_EQ(t.year, 1994);
    EXPECT_EQ(t.month, 11);
    EXPECT_EQ(t.second, 37);
    EXPECT_EQ(h.GetSystemTime("Bad", t), 0);
    EXPECT_EQ(h.GetSystemTime("Missing", t), 0);
}

// Every cut of a block sits in an exact-size heap buffer, so the sanitizer
// build catches any read past the text.
TEST(HttpHeaders, NeverReadsPastTheText) {
    const std::string full =
        "HTTP/1.1 206 Partial Content\r\nA: 1\r\n folded\r\nNoColon\r\nB:\t\r\n\tx\n\n";
    for (std::size_t n = 0; n <= full.size(); ++n) {
        auto buffer = std::make_unique<char[]>(n ? n : 1);
        std::memcpy(buffer.get(), full.data(), n);
        CHttpHeaders h;
        h.Parse(std::string_view(buffer.get(), n));
        h.GetNumber("A", 1);
    }
}

}  // namespace
