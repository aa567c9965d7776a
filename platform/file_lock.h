#pragma once
// Cross-process exclusive lock: flock on a lock file. Each FileLock opens the
// file itself, so two guards on the same file exclude each other whether they
// live in one process (any threads) or in two.

#include <chrono>
#include <string>

namespace platform {

class FileLock {
public:
    // Opens (creating it with mode 0600) the lock file at path and waits without
    // a time limit for the lock. Locked() tells whether it was taken.
    explicit FileLock(const std::string& path);
    // Same, giving up after timeout (polled in small steps).
    FileLock(const std::string& path, std::chrono::milliseconds timeout);
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Locked() const { return fd_ >= 0; }
    // Releases the lock early (the destructor does it otherwise).
    void Unlock();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// The lock file of a named lock shared by processes: RuntimeDir()/<name>.lock,
// with bytes other than letters, digits, "-", "_" and "." written as %XX so that
// distinct names give distinct files (very long names end in a hash).
std::string MutexLockPath(const std::string& mutexName);

// A named system mutex shared by every process of the user.
class NamedMutexLock : public FileLock {
public:
    explicit NamedMutexLock(const std::string& mutexName) : FileLock(MutexLockPath(mutexName)) {}
    NamedMutexLock(const std::string& mutexName, std::chrono::milliseconds timeout)
        : FileLock(MutexLockPath(mutexName), timeout) {}
};

}  // namespace platform
