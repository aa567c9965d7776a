/*
 * Keeps a running hash in step with a file that grows by appended blocks. Add and Digest both go
 * through CatchUp, which compares seen_ with the length the caller gives and reads the file from
 * disk only when they differ.
 */
#include "engine/file_hash.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

void CFileHash::Expect(const Checksum& expected) {
    // The same sum again must not throw away the bytes already hashed.
    if (expected == expected_) return;
    expected_ = expected;
    hasher_.Reset(expected.algorithm);
    seen_ = 0;
}

bool HashFileRange(CHasher& hasher, const std::string& path, std::int64_t from, std::int64_t to) {
    if (from >= to) return true;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The buffer is at most 1 MiB, and a shorter range gets just its own length.
    std::vector<char> block(static_cast<std::size_t>(std::min<std::int64_t>(to - from, 1 << 20)));
    bool ok = true;
    while (from < to) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(to - from, block.size()));
        const ssize_t got = pread(fd, block.data(), want, from);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // pread leaves errno alone at the end of the file, so a value is set for the caller.
            if (got == 0) errno = EIO;  // shorter than its length
            ok = false;
            break;
        }
        hasher.Add(block.data(), static_cast<std::size_t>(got));
        from += got;
    }
    // close may overwrite errno, which the caller reads for the reason.
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

bool CFileHash::CatchUp(const std::string& path, std::int64_t size) {
    if (seen_ == size) return true;
    // Only a file that grew by the bytes this hash took is known to it: any
    // other length (a resume, a cut) is read from its first byte.
    hasher_.Reset(expected_.algorithm);
    seen_ = 0;
    if (!HashFileRange(hasher_, path, 0, size)) {
        hasher_.Reset(expected_.algorithm);
        // No length equals -1, so the next CatchUp cannot take its early return.
        seen_ = -1;  // read again at the next chance
        return false;
    }
    seen_ = size;
    return true;
}

bool CFileHash::Add(const std::string& path, std::int64_t size, const char* data, std::size_t count) {
    if (!Wanted()) return true;
    if (!CatchUp(path, size)) return false;
    hasher_.Add(data, count);
    // After 50 bytes added at size 100 seen_ is 150, so the next block at size 150 needs no read.
    seen_ += static_cast<std::int64_t>(count);
    return true;
}

std::string CFileHash::Digest(const std::string& path, std::int64_t size) {
    if (!Wanted()) return {};
    if (!CatchUp(path, size)) return {};
    // Finish ends this hash; with seen_ at 0, a later call for a file that is not empty resets it
    // and reads from the start.
    seen_ = 0;
    return hasher_.Finish();
}
