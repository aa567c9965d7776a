/*
 * Checks the exact text FormatSize and FormatSpeed give, by comparing fixed byte counts with
 * literal strings in each format used here.
 */
#include "settings/size_text.h"

#include <gtest/gtest.h>

namespace {

// The readable formats show one decimal below 100 of a unit and none from there on. 99949 is
// 99.949 kB and keeps its decimal, while 99950 would round to 100.0 and becomes "100 kB".
TEST(SizeTextTest, SizesInEveryFormat) {
    const struct {
        std::int64_t bytes;
        int format;
        const char* text;
    } cases[] = {
        {0, kSizeDecimal, "0 B"},
        {999, kSizeDecimal, "999 B"},
        {1000, kSizeDecimal, "1.0 kB"},
        {1500, kSizeDecimal, "1.5 kB"},
        {99949, kSizeDecimal, "99.9 kB"},
        {99950, kSizeDecimal, "100 kB"},
        {999499, kSizeDecimal, "999 kB"},
        {999500, kSizeDecimal, "1.0 MB"},  // never "1000 kB"
        {1500000, kSizeDecimal, "1.5 MB"},
        {123456789, kSizeDecimal, "123 MB"},
        {5000000000, kSizeDecimal, "5.0 GB"},
        {INT64_MAX, kSizeDecimal, "9223 PB"},  // the last unit, no overflow
        {-1500, kSizeDecimal, "-1.5 kB"},
        {1023, kSizeBinary, "1023 B"},
        {1024, kSizeBinary, "1.0 KiB"},
        {1536, kSizeBinary, "1.5 KiB"},
        {1572864, kSizeBinary, "1.5 MiB"},
        {1073741824, kSizeBinary, "1.0 GiB"},
        {1500000, kSizePlain, "1500000"},
        {1500000, kSizeGrouped, "1 500 000"},
        {1500000, kSizeThousands, "1500 K"},
    };
    // All rows share this one check, so the message names the bytes and the format of the row that
    // failed.
    for (const auto& c : cases) EXPECT_EQ(FormatSize(c.bytes, c.format), c.text) << c.bytes << " in " << c.format;
}

TEST(SizeTextTest, SpeedsCarryTheirUnitOnlyWhenReadable) {
    EXPECT_EQ(FormatSpeed(2100000, kSizeDecimal), "2.1 MB/s");
    EXPECT_EQ(FormatSpeed(2100000, kSizeBinary), "2.0 MiB/s");
    EXPECT_EQ(FormatSpeed(20998, kSizePlain), "20998");
    // 20998 / 1000 is 20.998, so "20 K" shows the remainder being cut, not rounded.
    EXPECT_EQ(FormatSpeed(20998, kSizeThousands), "20 K");
    EXPECT_TRUE(IsReadableSizeFormat(kSizeDecimal));
    EXPECT_FALSE(IsReadableSizeFormat(kSizeThousands));
}

}  // namespace
