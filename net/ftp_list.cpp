#include "net/ftp_list.h"

#include <cstdint>
#include <ctime>

#include "text/paths.h"
#include "platform/clock.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::size_t SkipSpace(const std::string& text, std::size_t pos) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    return pos;
}

std::size_t SkipField(const std::string& text, std::size_t pos) {
    while (pos < text.size() && !IsSpace(text[pos])) ++pos;
    return pos;
}

int CurrentLocalYear() {
    std::time_t now = platform::GetClock().Now();
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Two-digit years 0-35 are 2000-2035, 36-99 are 1936-1999.
std::int64_t NormaliseYear(std::int64_t year) {
    // The first step lifts the year into 1971-2070, the second lowers values from 2036 on, so
    // results lie in 1936-2035. 99 becomes 1999 at once; 36 becomes 2036 and then 1936.
    if (year <= 1970) year += 100 * ((2070 - year) / 100);
    if (year >= 2036) year -= 100 * ((year - 1936) / 100);
    return year;
}

void FillTime(std::int64_t year, int month, std::int64_t day, std::int64_t hour, std::int64_t minute,
              SystemTime& out) {
    // Out-of-range fields are clamped before timegm so that its int fields cannot
    // overflow; timegm then rolls over what is left (31 Feb is 3 March). The
    // fields are a calendar date, not an instant: no time zone takes part, so
    // no daylight-saving hour is added and workers never share the C
    // library's zone state (mktime re-reads it at every call).
    auto clamp = [](std::int64_t v, std::int64_t hi) { return static_cast<int>(v > hi ? hi : v); };
    auto fill = [&](std::tm& t) {
        t.tm_year = clamp(year, 100000) - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = clamp(day, 10000);
        t.tm_hour = clamp(hour, 10000);
        t.tm_min = clamp(minute, 10000);
    };
    std::tm t{};
    fill(t);
    if (timegm(&t) == static_cast<std::time_t>(-1)) {
        // Not representable: keep the fields as they were read.
        fill(t);
        t.tm_wday = 0;
    }
    t.tm_sec = 0;
    out = SystemTimeFromTm(t);
}

}  // namespace

std::int64_t NumberAt(const std::string& text, std::size_t position) {
    if (position >= text.size()) return 0;
    std::size_t start = position;
    // Any digit of a run will do: a position on the 6 of "4096" walks back to the 4. ParseListLine
    // relies on this for the size, which it reaches from the right.
    if (IsDigit(text[start])) {
        while (start > 0 && IsDigit(text[start - 1])) --start;
    } else {
        ++start;
        if (start >= text.size() || !IsDigit(text[start])) return 0;
    }
    std::int64_t value = 0;
    for (std::size_t i = start; i < text.size() && IsDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (value > (INT64_MAX - digit) / 10) return INT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

int ParseListLine(const std::string& line, FtpListEntry& entry) {
    static const char* const kMonths[12] = {" JAN ", " FEB ", " MAR ", " APR ", " MAY ", " JUN ",
                                            " JUL ", " AUG ", " SEP ", " OCT ", " NOV ", " DEC "};
    entry = FtpListEntry{};
    if (!line.empty() && line[0] == 'd') entry.flags |= kFtpEntryDirectory;
    if (!line.empty() && line[0] == 'l') entry.flags |= kFtpEntryLink;

    const std::string upper = UpperCopy(line);
    // The date is the first month name from the left that a day and a time or
    // year follow: a name after it may hold month names of its own ("notes
    // Feb 1 2024.txt"), which must not be read as the date.
    std::size_t next[12];  // where each month name occurs next
    for (int i = 0; i < 12; ++i) next[i] = upper.find(kMonths[i]);
    std::size_t monthAt = std::string::npos;
    while (monthAt == std::string::npos) {
        int m = 0;
        for (int i = 1; i < 12; ++i)
            if (next[i] < next[m]) m = i;
        const std::size_t p = next[m];
        if (p == std::string::npos) break;
        next[m] = upper.find(kMonths[m], p + 1);

        std::size_t pos = SkipSpace(line, p + 4);
        const std::int64_t day = NumberAt(line, pos);
        pos = SkipSpace(line, SkipField(line, pos));

        std::int64_t year, hour = 0, minute = 0;
        if ((pos + 1 < line.size() && line[pos + 1] == ':') ||
            (pos + 2 < line.size() && line[pos + 2] == ':')) {
            hour = NumberAt(line, pos);
            std::size_t colon = pos;
            while (colon < line.size() && IsDigit(line[colon])) ++colon;
            minute = colon + 1 < line.size() ? NumberAt(line, colon + 1) : 0;
            year = CurrentLocalYear();
        } else {
            year = NumberAt(line, pos);
        }
        pos = SkipSpace(line, SkipField(line, pos));

        if (year == 0 || day == 0) continue;
        std::size_t end = line.size();
        while (end > pos && IsSpace(line[end - 1])) --end;
        entry.name = line.substr(pos, end - pos);
        FillTime(NormaliseYear(year), m + 1, day, hour, minute, entry.time);
        monthAt = p;
    }
    if (monthAt == std::string::npos || entry.name.empty()) return 0;

    std::size_t pos = monthAt;
    while (pos > 0 && IsSpace(line[pos])) --pos;
    entry.size = NumberAt(line, pos);
    return 1;
}
