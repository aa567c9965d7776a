/*
 * Turns an address of the running process into a file path and an offset within that file. Load or
 * LoadText fills the fixed buffer first; Find then scans that text line by line and leaves it
 * unchanged, so one load serves many lookups. Until one of them has run the length is zero and
 * Find reports nothing.
 */
#include "app/crash/module_map.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "app/crash/report_line.h"

namespace crash {
namespace {

// Reads a hexadecimal number at p; moves p past it.
std::uint64_t ReadHex(const char*& p, const char* end) {
    std::uint64_t value = 0;
    for (; p < end; ++p) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return value;
}

void SkipField(const char*& p, const char* end) {
    while (p < end && *p != ' ') ++p;
    while (p < end && *p == ' ') ++p;
}

}  // namespace

const char* BaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/') base = p + 1;
    return base;
}

bool ModuleMap::Load() {
    length_ = 0;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The kernel hands the map out in pieces, so reading goes on until the end of the file or a
    // full buffer. Mappings beyond kSize bytes are cut off, and their addresses are not found.
    while (length_ < kSize) {
        const ssize_t n = ::read(fd, text_ + length_, kSize - length_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        length_ += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return length_ > 0;
}

void ModuleMap::LoadText(const char* text, std::size_t length) {
    length_ = length < kSize ? length : kSize;
    for (std::size_t i = 0; i < length_; ++i) text_[i] = text[i];
}

// Lines: "start-end perms offset dev inode   path".
bool ModuleMap::Find(std::uintptr_t address, ModuleAddress& out) const {
    const char* p = text_;
    const char* const end = text_ + length_;
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
        const char* q = p;
        const std::uint64_t start = ReadHex(q, lineEnd);
        if (q < lineEnd && *q == '-') ++q;
        const std::uint64_t stop = ReadHex(q, lineEnd);
        // The end address is exclusive: it is the first byte after the mapping.
        if (address >= start && address < stop) {
            SkipField(q, lineEnd);  // to perms
            SkipField(q, lineEnd);  // to offset
            const std::uint64_t offset = ReadHex(q, lineEnd);
            SkipField(q, lineEnd);  // to dev
            SkipField(q, lineEnd);  // to inode
            SkipField(q, lineEnd);  // to path
            // For "1000-3000 r-xp 00002000 ..." the address 0x1800 gives 0x800 + 0x2000 = 0x2800.
            out.fileOffset = address - start + offset;
            CopyText(out.path, sizeof out.path, q, static_cast<std::size_t>(lineEnd - q));
            // An anonymous mapping leaves the path empty and one like "[stack]" leaves that name
            // in it; both give false although the address was found.
            return out.path[0] == '/';
        }
        p = lineEnd + 1;
    }
    out.path[0] = '\0';
    out.fileOffset = 0;
    return false;
}

}  // namespace crash
