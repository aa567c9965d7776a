#include "net/http_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace {

void ExpectFields(const SystemTime& t, int y, int mo, int d, int h, int mi, int s) {
    EXPECT_EQ(t.year, y);
    EXPECT_EQ(t.month, mo);
    EXPECT_EQ(t.day, d);
    EXPECT_EQ(t.hour, h);
    EXPECT_EQ(t.minute, mi);
    EXPECT_EQ(t.second, s);
    // The weekday in the text is not carried over: a Thursday is expected to give 0 just like a
    // Sunday.
    EXPECT_EQ(t.dayOfWeek, 0);
    EXPECT_EQ(t.milliseconds, 0);
}

TEST(HttpDate, ThreeFormsOfOneInstantGiveTheSameFields) {
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994"}) {
        SystemTime t;
        ASSERT_EQ(ParseHttpDate(text, t), 1) << text;
        ExpectFields(t, 1994, 11, 6, 8, 49, 37);
    }
}

TEST(HttpDate, MonthsAndYearsOfEachForm) {
    SystemTime t;
    ASSERT_EQ(ParseHttpDate("Thu, 01 Jan 2026 23:59:58 GMT", t), 1);
    ExpectFields(t, 2026, 1, 1, 23, 59, 58);
    // A two-digit year is completed, so 99 becomes 1999.
    ASSERT_EQ(ParseHttpDate("Tuesday, 31-Dec-99 00:00:01 GMT", t), 1);
    ExpectFields(t, 1999, 12, 31, 0, 0, 1);
    ASSERT_EQ(ParseHttpDate("Wed Feb 29 12:00:00 2012", t), 1);
    ExpectFields(t, 2012, 2, 29, 12, 0, 0);
}

TEST(HttpDate, RejectsTextsThatAreNoDate) {
    for (const char* text : {"", "Sun, 06 xxx 1994 08:49:37 GMT", "06 Nov", "Sun, 06 Nov",
                             "Sun, 06 Nov 19x4 08:49:37 GMT", "Nov-", "sun, 06 nov 1994 08:49:37"}) {
        SystemTime t;
        // The value set beforehand shows whether a failed parse wrote to the result.
        t.year = 42;
        EXPECT_EQ(ParseHttpDate(text, t), 0) << text;
        EXPECT_EQ(t.year, 42) << "fields untouched on failure";
    }
}

// Every cut of a date is read twice: in an exact-size heap buffer (the
// sanitizer build catches a read past it) and as a view into the whole text,
// whose rest a reader that looked past the view would see. A cut parses only
// once it holds every field of its form, with the fields of the whole date.
TEST(HttpDate, ACutReadsOnlyWhatItHolds) {
    const struct {
        std::string full;
        std::size_t firstWhole;  // the shortest cut that is a date
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 25},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 26},
        {"Sun Nov  6 08:49:37 1994", 24},
    };
    for (const auto& c : cases) {
        for (std::size_t n = 0; n <= c.full.size(); ++n) {
            auto buffer = std::make_unique<char[]>(n ? n : 1);
            std::memcpy(buffer.get(), c.full.data(), n);
            SystemTime exact, view;
            const int expected = n >= c.firstWhole ? 1 : 0;
            ASSERT_EQ(ParseHttpDate(std::string_view(buffer.get(), n), exact), expected) << c.full << " cut at " << n;
            ASSERT_EQ(ParseHttpDate(std::string_view(c.full.data(), n), view), expected) << c.full << " cut at " << n;
            if (expected) {
                ExpectFields(exact, 1994, 11, 6, 8, 49, 37);
                ExpectFields(view, 1994, 11, 6, 8, 49, 37);
            }
        }
    }
    for (std::string part : {"-Nov", "Nov-94", "Nov", "Sun, 06 Nov"}) {
        SystemTime t;
        EXPECT_EQ(ParseHttpDate(part, t), 0) << part;
    }
}

// The fields are UTC whatever the zone of the process: a file dated by them
// carries the server's moment.
TEST(HttpDate, UtcTimeOfIgnoresTheLocalZone) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "EST5EDT", 1);
    ::tzset();
    SystemTime t;
    ASSERT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT", t), 1);
    EXPECT_EQ(UtcTimeOf(t), 784111777);
    if (old) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
