/*
 * Checks with a table of inputs that well-formed UTF-8 passes unchanged, line ends included, while
 * NUL and bytes that form no valid character turn into "?".
 */
#include <gtest/gtest.h>

#include "urllist/queue_text_utf8.h"

TEST(QueueTextFromUtf8Test, KeepsWellFormedTextAndReplacesTheRest) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"ASCII lines", "http://h/a\r\nhttp://h/b\n", "http://h/a\r\nhttp://h/b\n"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"NUL", std::string("a\0b", 3), "a?b"},
        {"stray continuation byte", "a\x80z", "a?z"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"encoded surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"sequence cut at the end", "ok\xE2\x82", "ok??"},
        {"sequence cut by ASCII", "\xE2\x82z", "??z"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QueueTextFromUtf8(c.in), c.out);
    }
}
