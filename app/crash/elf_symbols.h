#pragma once
// The function around an address of an ELF file, read from the file's symbol
// table with pread. Safe inside a signal handler (open, pread, close only).

#include <cstddef>
#include <cstdint>

namespace crash {

struct ElfLocation {
    std::uint64_t address = 0;       // the address as the file's own (virtual) address
    char symbol[512] = {};           // empty when no function symbol holds it
    std::uint64_t displacement = 0;  // from the symbol's start
};

// fileOffset is an offset into the file at path; false when the file is no
// 64-bit ELF file or no loaded segment holds the offset. The symbol is looked
// up in the full symbol table, else in the dynamic one.
bool LocateInElf(const char* path, std::uint64_t fileOffset, ElfLocation& out);

}  // namespace crash
