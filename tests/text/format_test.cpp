/*
 * Fixed inputs are turned into text and compared with the exact result, mostly at the points where
 * the output changes form: the length limit, the unit thresholds, negative values and the ends of
 * the 64-bit range.
 */
#include "text/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

TEST(FormatText, CutsLongTextAt999Bytes) {
    std::string long_arg(5000, 'x');
    std::string text = FormatText("<%s>", long_arg.c_str());
    // The cut takes the end of the text: "<" and 998 of the x's remain, and the closing ">" is
    // lost.
    ASSERT_EQ(text.size(), kFormatBufferSize - 1);
    EXPECT_EQ(text.substr(0, 3), "<xx");

    std::string runtime_format = "%s and %d";  // as a numbered text arrives
    EXPECT_EQ(FormatRuntime(runtime_format.c_str(), "seven", 7), "seven and 7");
    EXPECT_EQ(FormatRuntime(runtime_format.c_str(), long_arg.c_str(), 7).size(), kFormatBufferSize - 1);

    // Exactly 999 bytes fit whole.
    EXPECT_EQ(FormatText("%s", std::string(999, 'y').c_str()), std::string(999, 'y'));
}

TEST(FormatDuration, HoursMinutesSeconds) {
    // 9246 is 2 * 3600 + 34 * 60 + 6. A second argument of 0 drops the seconds without rounding,
    // so 59 seconds give "0:00".
    EXPECT_EQ(FormatDuration(9246, 1), "2:34:06");
    EXPECT_EQ(FormatDuration(9246, 0), "2:34");
    EXPECT_EQ(FormatDuration(0, 1), "0:00:00");
    EXPECT_EQ(FormatDuration(59, 0), "0:00");
    EXPECT_EQ(FormatDuration(100 * 3600 + 61, 1), "100:01:01");  // hours are not capped at 24
    EXPECT_EQ(FormatDuration(5000000000LL, 1), "1388888:53:20");  // beyond 32 bits
    EXPECT_EQ(FormatDuration(-65, 1), "-0:01:05");
    // This value has no positive counterpart in 64 bits, so plain negation would overflow. Only a
    // non-empty result is asked for.
    EXPECT_FALSE(FormatDuration(LLONG_MIN, 1).empty());
}

// Format 1 groups digits by threes. Format 2 shortens from 10000 with K and from 10000000 with M,
// cutting the remainder: 9999999 gives "9999 K". Negative values are not shortened.
TEST(FormatNumber, ByFormat) {
    struct Case {
        std::int64_t value;
        int format;
        const char* expected;
    } cases[] = {
        {123456, 0, "123456"},
        {-42, 0, "-42"},
        {5000000000LL, 0, "5000000000"},
        {123456, 1, "123 456"},
        {1234567, 1, "1 234 567"},
        {1000, 1, "1 000"},
        {999, 1, "999"},
        {0, 1, "0"},
        {-1234567, 1, "-1 234 567"},
        {9223372036854775807LL, 1, "9 223 372 036 854 775 807"},
        {9999, 2, "9999"},
        {10000, 2, "10 K"},
        {9999999, 2, "9999 K"},
        {10000000, 2, "10 M"},
        {12345678, 2, "12 M"},
        {5000000000LL, 2, "5000 M"},
        {-20000, 2, "-20000"},
        {1, 3, "Invalid format"},
        {1, -1, "Invalid format"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.format), c.expected) << c.value << " format " << c.format;
    EXPECT_EQ(FormatInt(-5000000000LL), "-5000000000");
}

TEST(VersionText, NamesProductAndBuild) { EXPECT_EQ(VersionText(), "Halvo version 1.3.0 (build 157)"); }

TEST(FormatLocalTime, FormatsAndHandlesEmptyFormat) {
    // 400 days after the epoch is early February 1971, far enough from New Year that the local
    // time zone cannot change the year.
    EXPECT_EQ(FormatLocalTime("%Y", 86400 * 400), "1971");
    EXPECT_EQ(FormatLocalTime("", 0), "");
    EXPECT_EQ(FormatLocalTime(nullptr, 0), "");
}
