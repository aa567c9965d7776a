// A server's LIST answer: ParseListLine on each line, and the walk of
// CFtp::NextListEntry over the whole listing. Numbers are checked against a
// reading of their own here, and a line written as servers write it, from a
// size, a date and a name of the input, reads back as those.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/ftp.h"
#include "net/ftp_list.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// NumberAt as its contract says: the digit run holding position, else the run
// starting right after it; beyond 64 bits the largest value.
std::int64_t ReferenceNumberAt(const std::string& text, std::size_t position) {
    if (position >= text.size()) return 0;
    std::size_t start = position;
    if (!IsDigit(text[start])) {
        if (++start >= text.size() || !IsDigit(text[start])) return 0;
    }
    while (start > 0 && IsDigit(text[start - 1])) --start;
    std::size_t end = start;
    while (end < text.size() && IsDigit(text[end])) ++end;
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + end, value);
    return result.ec == std::errc::result_out_of_range ? INT64_MAX : value;
}

void CheckWrittenLine(FuzzInput& input) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static constexpr const char* kModes[] = {"-rw-r--r--", "drwxr-xr-x", "lrwxrwxrwx"};
    const int kind = input.Byte() % 3;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | input.Byte();
    const std::int64_t size = static_cast<std::int64_t>(bits >> (1 + input.Byte() % 63));
    const int month = 1 + input.Byte() % 12;
    const int day = 1 + input.Byte() % 28;  // no day that mktime rolls over
    const bool withYear = input.Byte() & 1;
    const int year = 1971 + input.Byte() % 65;
    const int hour = input.Byte() % 24, minute = input.Byte() % 60;
    // The name: what the input has left, on one line, without blanks around it.
    std::string name;
    for (char c : input.Rest())
        if (c != '\r' && c != '\n' && c != '\0') name += c;
    const std::size_t first = name.find_first_not_of(" \t\v\f");
    name = first == std::string::npos ? "f" : name.substr(first);
    name.erase(name.find_last_not_of(" \t\v\f") + 1);

    char date[64];
    if (withYear)
        std::snprintf(date, sizeof date, "%s %2d  %d", kMonths[month - 1], day, year);
    else
        std::snprintf(date, sizeof date, "%s %2d %02d:%02d", kMonths[month - 1], day, hour, minute);
    const std::string line = std::string(kModes[kind]) + "   1 owner    group  " + std::to_string(size) + " " +
                             date + " " + name;
    FtpListEntry entry;
    FUZZ_CHECK(ParseListLine(line, entry) == 1);
    FUZZ_CHECK(entry.size == size);
    FUZZ_CHECK(entry.name == name);
    FUZZ_CHECK(entry.flags == (kind == 1 ? kFtpEntryDirectory : kind == 2 ? kFtpEntryLink : 0));
    FUZZ_CHECK(entry.time.month == month && entry.time.day == day);
    if (withYear) {
        FUZZ_CHECK(entry.time.year == year && entry.time.hour == 0 && entry.time.minute == 0);
    } else {
        FUZZ_CHECK(entry.time.hour == hour && entry.time.minute == minute);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool utc = ::setenv("TZ", "UTC", 1) == 0;  // local times without a gap or a repeat
    FUZZ_CHECK(utc);
    FuzzInput input(data, size);
    const std::string listing(input.Rest());

    std::size_t lineStart = 0;
    while (lineStart <= listing.size()) {
        std::size_t end = listing.find_first_of("\r\n", lineStart);
        if (end == std::string::npos) end = listing.size();
        const std::string line = listing.substr(lineStart, end - lineStart);
        FtpListEntry entry;
        if (ParseListLine(line, entry)) {
            FUZZ_CHECK(!entry.name.empty());
            FUZZ_CHECK(entry.size >= 0);
            FUZZ_CHECK(entry.time.month >= 1 && entry.time.month <= 12);
            FUZZ_CHECK((entry.flags & ~(kFtpEntryDirectory | kFtpEntryLink)) == 0);
        }
        for (std::size_t at = 0; at <= line.size(); ++at) FUZZ_CHECK(NumberAt(line, at) == ReferenceNumberAt(line, at));
        lineStart = end + 1;
    }

    CFtp ftp(nullptr, nullptr, 1);
    std::size_t position = 0;
    FtpListEntry entry;
    for (;;) {
        const std::size_t before = position;
        if (!ftp.NextListEntry(listing, position, entry)) break;
        FUZZ_CHECK(position > before && position <= listing.size());
        FUZZ_CHECK(!entry.name.empty());
    }

    FuzzInput fields(data, size);
    CheckWrittenLine(fields);
    return 0;
}
