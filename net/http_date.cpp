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

}  // namespace

int ParseHttpDate(std::string_view text, SystemTime& out) {
    SystemTime t;
    t.month = Month(text);
    if (t.month == 0) return 0;
    if (std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        // Sunday, 06-Nov-94 08:49:37 GMT
        const auto p = static_cast<std::ptrdiff_t>(dash);
        t.day = Digits(text, p - 2, 2);
        const int year = Digits(text, p + 5, 2);
        t.year = year < 0 ? -1 : 1900 + year;
        t.hour = Digits(text, p + 8, 2);
        t.minute = Digits(text, p + 11, 2);
        t.second = Digits(text, p + 14, 2);
    } else if (text.size() > 3 && text[3] == ',') {
        // Sun, 06 Nov 1994 08:49:37 GMT
        t.day = Digits(text, 5, 2);
        t.year = Digits(text, 12, 4);
        t.hour = Digits(text, 17, 2);
        t.minute = Digits(text, 20, 2);
        t.second = Digits(text, 23, 2);
    } else if (text.size() > 13 && text[13] == ':') {
        // Sun Nov  6 08:49:37 1994
        t.day = Digits(text, 8, 2);
        t.hour = Digits(text, 11, 2);
        t.minute = Digits(text, 14, 2);
        t.second = Digits(text, 17, 2);
        t.year = Digits(text, 20, 4);
    } else {
        return 0;
    }
    if (t.day < 0 || t.year < 0 || t.hour < 0 || t.minute < 0 || t.second < 0) return 0;
    out = t;
    return 1;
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
