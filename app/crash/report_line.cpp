/*
 * Formats report text into a fixed buffer and writes it with plain system calls. The append
 * methods all go through Text, which enforces the size limit, and return the line so calls can be
 * chained. WriteTo then sends the bytes and empties the buffer for reuse.
 */
#include "app/crash/report_line.h"

#include <unistd.h>

#include <cerrno>

namespace crash {

std::size_t TextLength(const char* text) {
    std::size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

void CopyText(char* out, std::size_t size, const char* text, std::size_t length) {
    if (size == 0) return;
    // One byte is kept for the terminator, so a size of 4 holds at most three characters.
    if (length > size - 1) length = size - 1;
    for (std::size_t i = 0; i < length; ++i) out[i] = text[i];
    out[length] = '\0';
}

ReportLine& ReportLine::Text(const char* text, std::size_t length) {
    // Text beyond kSize is dropped silently; the part that fits is kept.
    for (std::size_t i = 0; i < length && length_ < kSize; ++i) buffer_[length_++] = text[i];
    return *this;
}

ReportLine& ReportLine::Text(const char* text) { return Text(text, TextLength(text)); }

ReportLine& ReportLine::RightAligned(const char* text, int width) {
    const std::size_t length = TextLength(text);
    // A negative width counts as 0, since converted to size_t it would become a huge padding
    // count.
    for (std::size_t pad = length; pad < static_cast<std::size_t>(width > 0 ? width : 0); ++pad)
        Text(" ", 1);
    return Text(text, length);
}

ReportLine& ReportLine::Hex(std::uint64_t value, int width) {
    char digits[16];
    int n = 0;
    // Digits come out lowest first and are emitted backwards: 0x2F with width 4 stores 'F', '2'
    // and gives "002F". The loop body runs once even for 0, which gives "0".
    do {
        digits[n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int pad = n; pad < width; ++pad) Text("0", 1);
    while (n > 0) Text(&digits[--n], 1);
    return *this;
}

ReportLine& ReportLine::Dec(long long value) {
    char digits[20];
    int n = 0;
    // Works on the negative side so that the smallest value needs no special case.
    const bool negative = value < 0;
    if (!negative) value = -value;
    do {
        // The remainder is zero or negative here, so subtracting it adds: -123 % 10 is -3, giving
        // '3'.
        digits[n++] = static_cast<char>('0' - value % 10);
        value /= 10;
    } while (value != 0);
    if (negative) Text("-", 1);
    while (n > 0) Text(&digits[--n], 1);
    return *this;
}

bool WriteAll(int fd, const char* text, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, text + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure, otherwise the loop might never end.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReportLine::WriteTo(int fd) {
    const bool ok = WriteAll(fd, buffer_, length_);
    // Cleared even after a failed write, so the next line does not begin with old text.
    length_ = 0;
    return ok;
}

}  // namespace crash
