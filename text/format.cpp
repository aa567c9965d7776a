/*
 * Builds the program's texts for numbers, durations, the version and local times. The printf-style
 * functions meet in FormatTextV, which writes to a fixed buffer on the stack, cuts what is too
 * long and returns a copy. The number, duration and version functions go through FormatText and
 * share that limit; local times use strftime with a buffer of the same size. No state is kept
 * between calls.
 */
#include "text/format.h"

#include <cstdio>
#include <cstdlib>

#include "platform/version.h"

// A null format or a formatting error gives an empty string. The argument list is used up by the
// call, so the caller must not read from it again, only end it.
std::string FormatTextV(const char* format, std::va_list args) {
    if (format == nullptr) return {};
    char buffer[kFormatBufferSize];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) return {};
    // vsnprintf reports the untruncated length; the buffer holds at most size-1.
    std::size_t len = static_cast<std::size_t>(n);
    // A result of 1500 characters would report 1500, but only 999 and the zero were written;
    // without the clamp the copy would read past the buffer.
    if (len > kFormatBufferSize - 1) len = kFormatBufferSize - 1;
    return std::string(buffer, len);
}

std::string FormatText(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

// Does the same as FormatText but is declared without the printf attribute, so the compiler does
// not check the arguments. The caller must make sure that they match the format.
std::string FormatRuntime(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

// Hours are not limited to a day or to two digits. 3725 seconds give "1:02:05", or "1:02" without
// seconds: the rest is dropped, not rounded. The sign is written separately, so -90 gives "-0:01"
// without seconds.
std::string FormatDuration(std::int64_t seconds, int withSeconds) {
    // Negate through unsigned so that INT64_MIN does not overflow.
    const char* sign = seconds < 0 ? "-" : "";
    std::uint64_t magnitude = static_cast<std::uint64_t>(seconds);
    if (seconds < 0) magnitude = 0 - magnitude;
    auto hours = static_cast<unsigned long long>(magnitude / 3600);
    auto minutes = static_cast<unsigned long long>(magnitude / 60 % 60);
    if (withSeconds)
        return FormatText("%s%llu:%02llu:%02llu", sign, hours, minutes,
                          static_cast<unsigned long long>(magnitude % 60));
    return FormatText("%s%llu:%02llu", sign, hours, minutes);
}

std::string FormatInt(std::int64_t value) {
    return FormatText("%lld", static_cast<long long>(value));
}

namespace {

// "1234567" -> "1 234 567"; a leading "-" stays in front.
std::string GroupThousands(std::int64_t value) {
    std::string digits = FormatInt(value);
    std::size_t first = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    std::string out(digits, 0, first);
    std::size_t count = digits.size() - first;
    // A blank follows a digit when a multiple of three digits is still to come. For 1234567 that
    // is after the 1 with six left and after the 4 with three left; the check for 0 keeps a blank
    // off the end.
    for (std::size_t i = first; i < digits.size(); ++i) {
        out += digits[i];
        std::size_t following = count - (i - first) - 1;
        if (following != 0 && following % 3 == 0) out += ' ';
    }
    return out;
}

}  // namespace

std::string FormatNumber(std::int64_t value, int format) {
    switch (format) {
    case 0:
        return FormatInt(value);
    case 1:
        return GroupThousands(value);
    // The short form changes units late, so that at least two digits remain: 9999 stays, 10000
    // gives "10 K", 9999999 gives "9999 K" and 10000000 gives "10 M". The division drops the rest.
    // Negative values are below both limits and are written in full.
    case 2:
        if (value >= 10000000) return FormatText("%lld M", static_cast<long long>(value / 1000000));
        if (value >= 10000) return FormatText("%lld K", static_cast<long long>(value / 1000));
        return FormatInt(value);
    default:
        return "Invalid format";
    }
}

std::string VersionText() {
    return FormatText("%s version %d.%d.%d (build %d)", kProductName, kVersionMajor, kVersionMinor,
                      kVersionRelease, kVersionBuild);
}

std::string FormatLocalTime(const char* format, std::time_t t) {
    if (format == nullptr || *format == '\0') return {};
    std::tm local{};
    // localtime_r fills the local structure instead of a shared one, so other threads cannot
    // change it. It fails when the year does not fit, and the result is then empty.
    if (localtime_r(&t, &local) == nullptr) return {};
    char buffer[kFormatBufferSize];
    // strftime returns 0 when the result does not fit, so a text that is too long comes back empty
    // here and not cut as in FormatTextV.
    std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}
