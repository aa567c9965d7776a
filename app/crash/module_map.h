#pragma once
// Which file an address of the process belongs to, from /proc/self/maps read
// into a fixed buffer. Safe inside a signal handler (open, read, close only).

#include <cstddef>
#include <cstdint>

namespace crash {

struct ModuleAddress {
    char path[512] = {};             // empty when the address is in no file mapping
    std::uint64_t fileOffset = 0;    // offset of the address within that file
};

class ModuleMap {
public:
    // Reads the map of this process; false when it cannot be read.
    bool Load();
    // Takes the map text as it is (tests).
    void LoadText(const char* text, std::size_t length);
    // False when no mapping holds the address.
    bool Find(std::uintptr_t address, ModuleAddress& out) const;

private:
    // Large enough for a desktop program with a few hundred mappings.
    static constexpr std::size_t kSize = 512 * 1024;
    char text_[kSize];
    std::size_t length_ = 0;
};

// The part of path after its last "/".
const char* BaseName(const char* path);

}  // namespace crash
