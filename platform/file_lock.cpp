/*
 * Takes an exclusive flock on a file opened for it and keeps the lock for as long as the
 * descriptor stays in fd_. Both constructors close the descriptor when the lock is not obtained, a
 * move hands it over, and Unlock gives it up but leaves the lock file on disk. MutexLockPath turns
 * a free-form name into the path of such a file.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "platform/user_dirs.h"

namespace platform {
namespace {

int OpenLockFile(const std::string& path) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. O_CLOEXEC
    // matters because an flock lives as long as a copy of its descriptor: an exec'ed child would
    // keep it.
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

FileLock::FileLock(const std::string& path) : path_(path) {
    int fd = OpenLockFile(path);
    if (fd < 0) return;
    int rc;
    while ((rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        close(fd);
        return;
    }
    fd_ = fd;
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds timeout) : path_(path) {
    int fd = OpenLockFile(path);
    if (fd < 0) return;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        // The deadline is looked at only after a failed try, so a time-out of 0 still makes one
        // attempt.
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(fd);
}

FileLock::~FileLock() { Unlock(); }

FileLock::FileLock(FileLock&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
    other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // Without this the descriptor held so far would leak and its lock would stay taken.
        Unlock();
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void FileLock::Unlock() {
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        close(fd_);
        fd_ = -1;
    }
}

std::string MutexLockPath(const std::string& mutexName) {
    std::string file;
    for (unsigned char c : mutexName) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.';
        if (plain) {
            file += static_cast<char>(c);
        } else {
            char hex[4];
            // "%" itself becomes %25, so an escaped byte cannot be confused with literal text.
            // "Global\Job 1" gives "Global%5CJob%201".
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            file += hex;
        }
    }
    // Stay well below the 255-byte limit of a file name.
    if (file.size() > 200) {
        std::uint64_t h = 1469598103934665603ull;  // FNV-1a of the whole name
        for (unsigned char c : mutexName) {
            h ^= c;
            h *= 1099511628211ull;
        }
        char tail[24];
        std::snprintf(tail, sizeof tail, "-%016llx", static_cast<unsigned long long>(h));
        // 150 characters plus "-" and 16 hex digits make 167; with ".lock" the file name has 172.
        file = file.substr(0, 150) + tail;
    }
    return RuntimeDir() + "/" + file + ".lock";
}

}  // namespace platform
