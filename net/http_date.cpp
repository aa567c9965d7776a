#include "net/http_date.h"

#include <cstddef>

namespace {

// count digits at pos, leading blanks standing for zeros; -1 when they do not
// fit in text or are not digits.
int Digits(std::string_view text, std::ptrdiff_t pos, int count) {
    if (pos < 0 || static_cast<std::size_t>(pos) + count > text.size()) return -1;
    int value = 0;
    bool leading = true;
    for (int i = 0; i < count; ++i) {
        const char c = text[static_cast<std::size_t>(pos) + i];
        if (leading && c == ' ' && i + 1 < count) continue;
        leading = false;
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

int Month(std::string_view text) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        if (text.find(kMonths[i]) != std::string_view::npos) return i + 1;
    }
    return 0;
}

// Where the fields of one date form stand, from the form's anchor. Hours,
// minutes and seconds are "hh:mm:ss" in every form.
struct Layout {
    int day;
    int year;
    int yearDigits;  // 2: a year of the 1900s
    int clock;
};

void ReadFields(std::string_view text, std::ptrdiff_t at, const Layout& l, SystemTime& t) {
    t.day = Digits(text, at + l.day, 2);
    const int year = Digits(text, at + l.year, l.yearDigits);
    t.year = year >= 0 && l.yearDigits == 2 ? 1900 + year : year;
    t.hour = Digits(text, at + l.clock, 2);
    t.minute = Digits(text, at + l.clock + 3, 2);
    t.second = Digits(text, at + l.clock + 6, 2);
}

}  // namespace

int ParseHttpDate(std::string_view text, SystemTime& out) {
    SystemTime t;
    t.month = Month(text);
    if (t.month == 0) return 0;
    if (std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        // Sunday, 06-Nov-94 08:49:37 GMT
        ReadFields(text, static_cast<std::ptrdiff_t>(dash), {-2, 5, 2, 8}, t);
    } else if (text.size() > 3 && text[3] == ',') {
        // Sun, 06 Nov 1994 08:49:37 GMT
        ReadFields(text, 0, {5, 12, 4, 17}, t);
    } else if (text.size() > 13 && text[13] == ':') {
        // Sun Nov  6 08:49:37 1994
        ReadFields(text, 0, {8, 20, 4, 11}, t);
    } else {
        return 0;
    }
    if (t.day < 0 || t.year < 0 || t.hour < 0 || t.minute < 0 || t.second < 0) return 0;
    out = t;
    return 1;
}

std::time_t UtcTimeOf(const SystemTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return timegm(&tm);
}

SystemTime SystemTimeFromTm(const std::tm& tm) {
    SystemTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.dayOfWeek = tm.tm_wday;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}
