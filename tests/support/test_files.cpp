/*
 * Produces repeatable test data and moves it to and from disk with positioned reads and writes.
 * Both writers create the parent folder, truncate any old file and share WriteAt. They report
 * success only if every step they check, including close, succeeded. ReadFile is ReadFileRange
 * with an open end.
 */
#include "tests/support/test_files.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

bool MakeParent(const std::string& path)
{
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has no parent, so there is nothing to create.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    return !ec;
}

bool WriteAt(int fd, std::string_view bytes, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite may accept fewer bytes than asked; the loop goes on behind those already written.
        ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string RandomBytes(std::size_t n, std::uint32_t seed)
{
    // splitmix64: fast, and its output does not depend on the library.
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1ull);
    std::string out(n, '\0');
    for (std::size_t i = 0; i < n; i += 8) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Each 64-bit value yields 8 bytes, lowest first, whatever the machine's byte order. For n
        // = 10 the second value supplies just 2 bytes. A shorter result is therefore a prefix of a
        // longer one with the same seed.
        for (std::size_t k = 0; k < 8 && i + k < n; ++k)
            out[i + k] = static_cast<char>((z >> (8 * k)) & 0xFF);
    }
    return out;
}

bool WriteFile(const std::string& path, std::string_view content)
{
    if (!MakeParent(path))
        return false;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = WriteAt(fd, content, 0);
    // The mode given to open is trimmed by the umask and ignored for an existing file; fchmod sets
    // it in both cases.
    fchmod(fd, 0644);
    return close(fd) == 0 && ok;
}

bool WriteSparseFile(const std::string& path, std::int64_t size,
                     const std::vector<std::pair<std::int64_t, std::string>>& patches)
{
    if (!MakeParent(path))
        return false;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Extending a file this way leaves a hole that reads as zeros, so a file of several GiB needs
    // hardly any disk space.
    bool ok = ftruncate(fd, size) == 0;
    // A patch must end within size, or it would make the file longer. After the first failure the
    // remaining patches are skipped.
    for (const auto& [offset, bytes] : patches)
        ok = ok && offset >= 0 && offset + static_cast<std::int64_t>(bytes.size()) <= size && WriteAt(fd, bytes, offset);
    fchmod(fd, 0644);
    return close(fd) == 0 && ok;
}

std::string ReadFileRange(const std::string& path, std::int64_t offset, std::int64_t length)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string out;
    char buf[65536];
    std::int64_t at = offset;
    while (length < 0 || at < offset + length) {
        std::size_t want = sizeof buf;
        // A length of 100000 is read as 65536 and then 34464 bytes. End of file or a read error
        // ends the loop, and what was gathered so far is returned.
        if (length >= 0)
            want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(want), offset + length - at));
        ssize_t n = pread(fd, buf, want, at);
        if (n <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    close(fd);
    return out;
}

std::string ReadFile(const std::string& path)
{
    return ReadFileRange(path, 0, -1);
}

}  // namespace testsupport
