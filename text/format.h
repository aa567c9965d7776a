#pragma once
// printf-style formatting into the program's 1000-byte buffers: a longer result
// is cut, never written past the buffer.

#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <string>

inline constexpr std::size_t kFormatBufferSize = 1000;

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, std::va_list args);
// Same with a format taken at run time (a numbered text).
std::string FormatRuntime(const char* format, ...);

std::string FormatDuration(std::int64_t seconds, int withSeconds);
std::string FormatInt(std::int64_t value);
std::string FormatNumber(std::int64_t value, int format);
std::string VersionText();
// strftime of a local time into a small buffer.
std::string FormatLocalTime(const char* format, std::time_t t);
