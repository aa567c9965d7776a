#pragma once
// HTTP dates in their three forms (RFC 1123, RFC 850, asctime), read into
// calendar fields as they stand, without a time-zone conversion.

#include <ctime>
#include <string_view>

struct SystemTime {
    int year = 0;
    int month = 0;  // 1-12
    int dayOfWeek = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

// The calendar fields of tm (milliseconds 0).
SystemTime SystemTimeFromTm(const std::tm& tm);
// The moment t names, its fields read as UTC (milliseconds dropped); -1 when
// it names none.
std::time_t UtcTimeOf(const SystemTime& t);

// 1 with the fields filled (day of week and milliseconds 0), else 0 and the
// fields untouched.
int ParseHttpDate(std::string_view text, SystemTime& out);
