// HTTP dates of "Last-Modified" and FTP listings: the three forms. Any text
// read as a date gives fields in range; a date of the input written in each
// form as servers write it reads back as the same fields.
#include <cstdio>
#include <string>

#include "net/http_date.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void CheckRead(const char* text, const SystemTime& want) {
    SystemTime got;
    FUZZ_CHECK(ParseHttpDate(text, got) == 1);
    FUZZ_CHECK(got.year == want.year && got.month == want.month && got.day == want.day);
    FUZZ_CHECK(got.hour == want.hour && got.minute == want.minute && got.second == want.second);
}

void CheckWrittenForms(FuzzInput& input) {
    SystemTime t;
    const int weekday = input.Byte() % 7;
    t.year = (input.Byte() << 8 | input.Byte()) % 10000;
    t.month = 1 + input.Byte() % 12;
    t.day = 1 + input.Byte() % 31;
    t.hour = input.Byte() % 24;
    t.minute = input.Byte() % 60;
    t.second = input.Byte() % 61;  // a leap second too
    char text[128];
    // Sun, 06 Nov 1994 08:49:37 GMT
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[weekday], t.day,
                  kMonths[t.month - 1], t.year, t.hour, t.minute, t.second);
    CheckRead(text, t);
    // Sun Nov  6 08:49:37 1994
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d", kDays[weekday], kMonths[t.month - 1],
                  t.day, t.hour, t.minute, t.second, t.year);
    CheckRead(text, t);
    // Sunday, 06-Nov-94 08:49:37 GMT: two digits, a year of the 1900s
    SystemTime old = t;
    old.year = 1900 + t.year % 100;
    std::snprintf(text, sizeof text, "%s, %02d-%s-%02d %02d:%02d:%02d GMT", kLongDays[weekday], old.day,
                  kMonths[old.month - 1], old.year % 100, old.hour, old.minute, old.second);
    CheckRead(text, old);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string_view text = input.Rest();
    SystemTime time;
    time.year = -7;
    if (ParseHttpDate(text, time)) {
        FUZZ_CHECK(time.month >= 1 && time.month <= 12);
        FUZZ_CHECK(time.day >= 0 && time.day <= 99);
        FUZZ_CHECK(time.year >= 0 && time.year <= 9999);
        FUZZ_CHECK(time.hour >= 0 && time.hour <= 99);
        FUZZ_CHECK(time.minute >= 0 && time.minute <= 99);
        FUZZ_CHECK(time.second >= 0 && time.second <= 99);
    } else {
        FUZZ_CHECK(time.year == -7);  // untouched
    }
    FuzzInput fields(data, size);
    CheckWrittenForms(fields);
    return 0;
}
