#pragma once
// One line of the crash report, built in a fixed buffer and written with one
// write(2). Nothing here allocates, locks or touches the locale, so it may run
// inside a signal handler.

#include <cstddef>
#include <cstdint>

namespace crash {

class ReportLine {
public:
    static constexpr std::size_t kSize = 1024;

    ReportLine& Text(const char* text);
    ReportLine& Text(const char* text, std::size_t length);
    // Right-aligned in width characters (longer text is kept whole).
    ReportLine& RightAligned(const char* text, int width);
    // Upper-case hexadecimal, zero-padded to at least width digits.
    ReportLine& Hex(std::uint64_t value, int width = 1);
    ReportLine& Dec(long long value);

    const char* Data() const { return buffer_; }
    std::size_t Length() const { return length_; }
    void Clear() { length_ = 0; }
    // Writes the line to fd (retrying short writes) and clears it; false when
    // the write failed.
    bool WriteTo(int fd);

private:
    char buffer_[kSize];
    std::size_t length_ = 0;
};

// Writes length bytes of text to fd, retrying short writes.
bool WriteAll(int fd, const char* text, std::size_t length);
// Length of a NUL-terminated text.
std::size_t TextLength(const char* text);
// Copies text into out (size bytes, always NUL-terminated).
void CopyText(char* out, std::size_t size, const char* text, std::size_t length);

}  // namespace crash
