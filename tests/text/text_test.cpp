/*
 * Trimming and case-free comparison are checked on short literals, including empty text and bytes
 * above 127.
 */
#include "text/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, TrimTakesEveryBlankOffBothEndsOnly) {
    EXPECT_EQ(Trim(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("x"), "x");
}

TEST(Text, CaseFreeComparisonsFoldAsciiOnlyAndNeverReadPastTheText) {
    // The last two fields are the expected answers for the piece at the start and at the end of
    // the text.
    struct Case { const char* text; const char* piece; bool starts, ends; };
    const Case cases[] = {
        {"HTTP://h/a", "http://", true, false},
        {"list.LST", ".lst", false, true},
        {"ftp", "ftp://", false, false},  // shorter than the piece
        {"", "", true, true},
        {"\xc4x", "\xe4", false, false},  // no folding beyond ASCII
        {"a.dll", "A.DLL", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StartsWithNoCase(c.text, c.piece), c.starts);
        EXPECT_EQ(EndsWithNoCase(c.text, c.piece), c.ends);
    }
    EXPECT_TRUE(EqualsNoCase("_IsOk", "_ISOK"));
    // A text that merely begins with the other one is not equal to it.
    EXPECT_FALSE(EqualsNoCase("_IsOk", "_IsO"));
}

}  // namespace
