#include "net/ftp_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

int ThisYear() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t.tm_year + 1900;
}

struct DatedCase {
    const char* line;
    int year, month, day, hour, minute;
    std::int64_t size;
    const char* name;
    int flags;
};

TEST(FtpListTest, ParsesDatedEntries) {
    const int y = ThisYear();
    const DatedCase cases[] = {
        {"-rw-r--r--   1 owner group   12345 Jan  5 12:30 two words", y, 1, 5, 12, 30, 12345, "two words", 0},
        {"-rw-r--r--   1 owner group   12345 Jan  5  1998 two words", 1998, 1, 5, 0, 0, 12345, "two words", 0},
        {"-rw-r--r--   1 owner group   12345 Jan  5    98 two words", 1998, 1, 5, 0, 0, 12345, "two words", 0},
        {"-rw-r--r--   1 owner group   12345 Jan  5    05 two words", 2005, 1, 5, 0, 0, 12345, "two words", 0},
        {"-rw-r--r--   1 owner group       7 Dec 31  9:05 late.txt  \t", y, 12, 31, 9, 5, 7, "late.txt", 0},
        {"drwxr-xr-x   2 owner group    4096 Mar 10  2020 sub", 2020, 3, 10, 0, 0, 4096, "sub", kFtpEntryDirectory},
        {"lrwxrwxrwx   1 owner group      11 oct 2 2003 ln -> target.bin", 2003, 10, 2, 0, 0, 11,
         "ln -> target.bin", kFtpEntryLink},
        // Beyond 32 bits the size stays whole.
        {"-rw-r--r--   1 o g 5000000000 Feb  1  2024 big.iso", 2024, 2, 1, 0, 0, 5000000000LL, "big.iso", 0},
        // A month word in the owner column without a day: the later month wins.
        {"-rw-r--r--   1 may group  300 Aug  9  2001 a", 2001, 8, 9, 0, 0, 300, "a", 0},
        // Month names in the file's name are part of the name, whatever the months.
        {"-rw-r--r--   1 o g 4096 Nov  3  2023 notes Feb 1 2024 x", 2023, 11, 3, 0, 0, 4096,
         "notes Feb 1 2024 x", 0},
    };
    for (const DatedCase& c : cases) {
        SCOPED_TRACE(c.line);
        FtpListEntry e;
        ASSERT_EQ(ParseListLine(c.line, e), 1);
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.size, c.size);
        EXPECT_EQ(e.flags, c.flags);
        EXPECT_EQ(e.time.year, c.year);
        EXPECT_EQ(e.time.month, c.month);
        EXPECT_EQ(e.time.day, c.day);
        EXPECT_EQ(e.time.hour, c.hour);
        EXPECT_EQ(e.time.minute, c.minute);
        EXPECT_EQ(e.time.second, 0);
    }
}

// Workers read listings at once: the dates roll over the same in every
// thread, and (in the thread checker's build) share no state unguarded.
TEST(FtpListTest, DatesRollOverTheSameInManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 200; ++n) {
                FtpListEntry e;
                if (ParseListLine("-rw-r--r--   1 owner group   10 Feb 31  2020 f.bin", e) != 1 ||
                    e.time.year != 2020 || e.time.month != 3 || e.time.day != 2 || e.time.hour != 0)
                    ++wrong;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(FtpListTest, RejectsLinesWithoutADate) {
    const char* lines[] = {
        "",
        "total 24",
        "-rw-r--r--   1 owner group   12345 Foo  5 12:30 name",
        "-rw-r--r--   1 owner group   12345 Jan",           // month at the end, no room for a day
        "-rw-r--r--   1 owner group   12345 Jan  x",        // no day
        "-rw-r--r--   1 owner group   12345 Jan  5 ",       // no year or time
        "-rw-r--r--   1 owner group   12345 Jan  5 12:30",  // no name
        "-rw-r--r--   1 owner group   12345 Jan  5 12:30   ",
        "Jan 5 1998 x",  // no space before the month
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        FtpListEntry e;
        EXPECT_EQ(ParseListLine(line, e), 0);
    }
}

TEST(FtpListTest, OddTextStaysInBounds) {
    // Cut-off fields right after the month, and digit runs too long for 64 bits.
    const char* lines[] = {
        " JAN 5",   " JAN 5 1", " JAN 5 1:", " JAN 5 12:", " JAN 99999999999999999999999 1999 n",
        "9999999999999999999999 JAN 5 1998 n", " JAN 5 99999999999999999999:99999999999999 n",
    };
    for (const char* line : lines) {
        FtpListEntry e;
        ParseListLine(line, e);
    }
    FtpListEntry e;
    ASSERT_EQ(ParseListLine("9999999999999999999999 JAN 5 1998 n", e), 1);
    EXPECT_EQ(e.size, INT64_MAX);
}

TEST(FtpListTest, NumberAtReadsTheRunAroundThePosition) {
    const std::string text = "ab 1234 x56";
    EXPECT_EQ(NumberAt(text, 3), 1234);   // first digit
    EXPECT_EQ(NumberAt(text, 6), 1234);   // last digit: the run that holds it
    EXPECT_EQ(NumberAt(text, 2), 1234);   // a blank just before the run
    EXPECT_EQ(NumberAt(text, 8), 56);     // "x" before "56"
    EXPECT_EQ(NumberAt(text, 0), 0);      // no digit at or after
    EXPECT_EQ(NumberAt(text, 100), 0);
    EXPECT_EQ(NumberAt("", 0), 0);
}

}  // namespace
