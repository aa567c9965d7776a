/*
 * Keeps the data file of an unfinished download together with the map of its finished ranges. Open
 * comes first and either takes up the ranges of a matching map or empties the data file. WriteAt
 * and ReadAt then work at explicit offsets on the one descriptor, with no shared file position,
 * and SaveMap records progress. Finish or Remove ends the pair, and both close the descriptor.
 */
#include "engine/pieces/part_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace {

// A map larger than this is not one this program wrote.
constexpr std::size_t kMaxMapBytes = 8 * 1024 * 1024;

bool ReadSmallFile(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    out.clear();
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the file and the only success; a read error and a file over the limit
        // both give false.
        if (n <= 0 || out.size() + static_cast<std::size_t>(n) > kMaxMapBytes) {
            ::close(fd);
            return n == 0;
        }
        out.append(block, static_cast<std::size_t>(n));
    }
}

}  // namespace

CPartFile::CPartFile(std::string finalPath)
    : final_(std::move(finalPath)), data_(DataPath(final_)), map_(MapPath(final_)) {}

CPartFile::~CPartFile() { Close(); }

void CPartFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second Close harmless, such as the destructor's after Finish.
    fd_ = -1;
}

bool CPartFile::Open(std::int64_t total, const std::string& validator, std::vector<ByteRange>& done) {
    Close();
    done.clear();
    // No O_TRUNC, because the bytes already there may be resumed.
    fd_ = ::open(data_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    std::string text;
    PartMap map;
    // The ranges are sorted, so the last end is the highest: a map ending at 500 is refused for a
    // file of 400 bytes.
    if (ReadSmallFile(map_, text) && ParsePartMap(text, map) && map.total == total && map.validator == validator &&
        (map.done.empty() || map.done.back().end <= st.st_size)) {
        done = map.done;
        return true;
    }
    // No map, a damaged one or one of another file: nothing of it is trusted.
    platform::RemoveFile(map_);
    if (st.st_size != 0 && ::ftruncate(fd_, 0) != 0) return false;
    return true;
}

bool CPartFile::WriteAt(std::int64_t offset, const char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::pwrite(fd_, data, count, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, and callers are promised one.
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        count -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool CPartFile::ReadAt(std::int64_t offset, std::size_t count, std::string& out) const {
    out.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, out.data() + got, count - got, offset + static_cast<std::int64_t>(got));
        if (n < 0 && errno == EINTR) continue;
        // Also the end of the file. out already has its full size then, so its content counts only
        // on true.
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool CPartFile::SaveMap(const PartMap& map) {
    std::lock_guard<std::mutex> lock(saveMutex_);
    // Flushes only what is already written, so a range may enter the map only after its WriteAt
    // has returned.
    if (::fdatasync(fd_) != 0) return false;
    return platform::WriteFileAtomically(map_, FormatPartMap(map)) != 0;
}

bool CPartFile::Finish() {
    if (::fdatasync(fd_) != 0) return false;
    Close();
    // The map is removed only after this succeeds; if the final name is taken, data and map both
    // stay for another Open.
    if (::renameat2(AT_FDCWD, data_.c_str(), AT_FDCWD, final_.c_str(), RENAME_NOREPLACE) != 0) return false;
    platform::RemoveFile(map_);
    return true;
}

void CPartFile::Remove() {
    Close();
    platform::RemoveFile(data_);
    platform::RemoveFile(map_);
}
