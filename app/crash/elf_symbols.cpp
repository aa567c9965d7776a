#include "app/crash/elf_symbols.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace crash {
namespace {

bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    char* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool ReadSection(int fd, const Elf64_Ehdr& header, unsigned index, Elf64_Shdr& section) {
    if (index >= header.e_shnum || header.e_shentsize != sizeof(Elf64_Shdr)) return false;
    return ReadAt(fd, &section, sizeof section, header.e_shoff + std::uint64_t{index} * sizeof section);
}

// The function symbol of table that holds address: the nearest start at or
// below it whose size reaches it.
bool FindSymbol(int fd, const Elf64_Ehdr& header, const Elf64_Shdr& table, std::uint64_t address,
                ElfLocation& out) {
    if (table.sh_entsize != sizeof(Elf64_Sym)) return false;
    Elf64_Shdr strings;
    if (!ReadSection(fd, header, table.sh_link, strings)) return false;

    const std::uint64_t count = table.sh_size / sizeof(Elf64_Sym);
    Elf64_Sym chunk[128];
    bool found = false;
    Elf64_Sym best{};
    for (std::uint64_t first = 0; first < count; first += 128) {
        const std::uint64_t n = count - first < 128 ? count - first : 128;
        if (!ReadAt(fd, chunk, n * sizeof(Elf64_Sym), table.sh_offset + first * sizeof(Elf64_Sym)))
            return false;
        for (std::uint64_t i = 0; i < n; ++i) {
            const Elf64_Sym& s = chunk[i];
            const int type = ELF64_ST_TYPE(s.st_info);
            if ((type != STT_FUNC && type != STT_GNU_IFUNC) || s.st_shndx == SHN_UNDEF) continue;
            const std::uint64_t size = s.st_size ? s.st_size : 1;
            if (address < s.st_value || address - s.st_value >= size) continue;
            if (!found || s.st_value > best.st_value) best = s;
            found = true;
        }
    }
    if (!found || best.st_name >= strings.sh_size) return false;

    std::uint64_t length = strings.sh_size - best.st_name;
    if (length > sizeof out.symbol - 1) length = sizeof out.symbol - 1;
    if (!ReadAt(fd, out.symbol, static_cast<std::size_t>(length), strings.sh_offset + best.st_name))
        return false;
    out.symbol[length] = '\0';
    out.displacement = address - best.st_value;
    return out.symbol[0] != '\0';
}

bool Locate(int fd, std::uint64_t fileOffset, ElfLocation& out) {
    Elf64_Ehdr header;
    if (!ReadAt(fd, &header, sizeof header, 0)) return false;
    if (header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 ||
        header.e_ident[EI_MAG2] != ELFMAG2 || header.e_ident[EI_MAG3] != ELFMAG3 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr))
        return false;

    // File offset to the file's own address, through the segment that loads it.
    bool mapped = false;
    for (unsigned i = 0; i < header.e_phnum && !mapped; ++i) {
        Elf64_Phdr segment;
        if (!ReadAt(fd, &segment, sizeof segment, header.e_phoff + std::uint64_t{i} * sizeof segment))
            return false;
        if (segment.p_type != PT_LOAD || fileOffset < segment.p_offset ||
            fileOffset - segment.p_offset >= segment.p_filesz)
            continue;
        out.address = fileOffset - segment.p_offset + segment.p_vaddr;
        mapped = true;
    }
    if (!mapped) return false;

    for (const unsigned type : {unsigned{SHT_SYMTAB}, unsigned{SHT_DYNSYM}}) {
        for (unsigned i = 0; i < header.e_shnum; ++i) {
            Elf64_Shdr section;
            if (!ReadSection(fd, header, i, section)) break;
            if (section.sh_type == type && FindSymbol(fd, header, section, out.address, out)) return true;
        }
    }
    return true;  // located, without a symbol
}

}  // namespace

bool LocateInElf(const char* path, std::uint64_t fileOffset, ElfLocation& out) {
    out.address = 0;
    out.symbol[0] = '\0';
    out.displacement = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = Locate(fd, fileOffset, out);
    ::close(fd);
    return ok;
}

}  // namespace crash
