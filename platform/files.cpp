/*
 * Wraps POSIX file calls in simple results and replaces files by way of a temporary one.
 * AtomicFile carries that second part: the constructor creates the temporary file beside the
 * target, Write appends to it, and Commit syncs it and renames it over the target. The first
 * failure is kept in error_, after which Write and Commit only report it. WriteFileAtomically runs
 * one such round for bytes already in memory.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t FileSize(const std::string& path) {
    struct stat st;
    // Only a regular file passes, since st_size of a folder or device is not a length of content.
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::time_t FileModifiedTime(const std::string& path) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return -1;
    return st.st_mtime;
}

int CreateFolders(const std::string& path, mode_t mode) {
    if (path.empty()) {
        errno = ENOENT;
        return 0;
    }
    if (IsDirectory(path)) return 1;
    // Make every prefix that ends before a "/" and then the whole path.
    for (std::size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
        // "/a/b/c" gives "/a", "/a/b" and "/a/b/c" in turn; the search starts at 1 to pass over
        // the root's slash.
        std::string part = pos == std::string::npos ? path : path.substr(0, pos);
        // A prefix that ends in "/" comes from a doubled or trailing slash and names a folder the
        // round before has dealt with: "a//b" makes "a", skips "a/" and goes on to "a//b".
        if (!part.empty() && part.back() != '/') {
            // EEXIST is accepted because the parents usually exist and another process may be
            // making the same folders. It is also what mkdir reports for a plain file of that
            // name, hence the check after the loop.
            if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return 0;
        }
        if (pos == std::string::npos) break;
    }
    if (!IsDirectory(path)) {
        errno = ENOTDIR;
        return 0;
    }
    return 1;
}

int RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 ? 1 : 0; }

int RenameFile(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

int SetFileTime(const std::string& path, std::time_t t) {
    struct timespec times[2];
    times[0].tv_sec = t;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 1 : 0;
}

int ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::string data;
    // Room for the whole file at once: growing by doubling would hold up to
    // twice a large queue's text while it is read.
    struct stat st {};
    // The size is only a hint for the reservation. The loop below reads until read returns 0, so a
    // file that grows meanwhile, or one that reports size 0, is still read to its end.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may overwrite errno, so the value from read is saved and put back for the
            // caller.
            int err = errno;
            close(fd);
            errno = err;
            return 0;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    out.swap(data);
    return 1;
}

void RemoveEmptyFolders(const std::string& folder, const std::string& stopAt) {
    // The character after the prefix must be "/", so that only real subfolders qualify: with
    // stopAt "/data/q", "/data/q/a" is accepted and "/data/queue/a" is not. A stopAt that equals
    // folder removes nothing.
    if (stopAt.empty() || folder.size() <= stopAt.size() || folder.compare(0, stopAt.size(), stopAt) != 0 ||
        folder[stopAt.size()] != '/')
        return;
    std::string current = folder;
    // Each round drops the last path component; the climb ends when the path is no longer than
    // stopAt, or earlier when rmdir refuses.
    while (current.size() > stopAt.size()) {
        if (rmdir(current.c_str()) != 0) return;  // not empty (or not ours to remove)
        current = ParentFolder(current);
    }
}

std::string ParentFolder(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int WriteFileAtomically(const std::string& path, const std::string& bytes, mode_t mode) {
    AtomicFile file(path, mode);
    return file.Write(bytes.data(), bytes.size()) ? file.Commit() : 0;
}

AtomicFile::AtomicFile(const std::string& path, mode_t mode) : path_(path) {
    // With a trailing "/" the temporary file would land inside the folder instead of beside the
    // target.
    if (path.empty() || path.back() == '/') {
        error_ = EINVAL;
        return;
    }
    // The same folder means the same file system, which rename needs: it cannot move a file across
    // two of them.
    std::string tmpl = path + ".tmpXXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    temp_ = name.data();
    // mkostemp creates the file with mode 0600. fchmod sets the requested mode exactly, without
    // the umask.
    if (fchmod(fd_, mode) != 0) {
        error_ = errno;
        Discard();
    }
}

AtomicFile::~AtomicFile() { Discard(); }

// Resets both members, so a second call does nothing; the destructor relies on this after a Commit
// or a failed Write.
void AtomicFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

bool AtomicFile::Write(const char* data, std::size_t size) {
    if (error_ == 0 && !WriteAll(fd_, data, size)) {
        error_ = errno;
        Discard();
    }
    // Discard may have changed errno, and a Write after a failure makes no system call at all, so
    // the stored error is put back in both cases.
    if (error_ != 0) errno = error_;
    return error_ == 0;
}

int AtomicFile::Commit() {
    // The contents must reach the disk before the rename; otherwise a crash could leave the
    // target's name on incomplete data.
    if (error_ == 0 && fsync(fd_) != 0) error_ = errno;
    // The descriptor is closed even after an earlier failure. An error from close counts too, as
    // some file systems report a failed write only then, but it does not replace an earlier one.
    if (fd_ >= 0 && close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    if (error_ == 0 && rename(temp_.c_str(), path_.c_str()) != 0) error_ = errno;
    if (error_ != 0) {
        Discard();
        errno = error_;
        return 0;
    }
    temp_.clear();
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dir = open(ParentFolder(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return 1;
}

std::string LastErrorText(int err) {
    char buf[256];
    // GNU strerror_r returns the text (possibly not in buf).
    const char* text = strerror_r(err, buf, sizeof buf);
    return text ? std::string(text) : std::string("Unknown error");
}

}  // namespace platform
