/*
 * Opens POSIX shared memory by name, checks owner, mode and size on the open descriptor, and maps
 * it read/write. Create and Open both pass the checked descriptor to Map; Close releases mapping
 * and descriptor and leaves the object ready for another Create or Open. UserSharedBlockName gives
 * processes with the same user and runtime folder the same name.
 */
#include "platform/shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/user_dirs.h"

namespace platform {
namespace {

// Ours, private and of the expected size (a fresh block has size 0).
bool Trusted(int fd, const std::string& name, std::size_t size, bool mayBeEmpty) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    // Any permission bit for group or others refuses the block: 0600 & 077 is 0, but 0640 & 077
    // leaves 040.
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        PlatformNotice("Shared memory " + name + " does not belong to this user alone; not used");
        return false;
    }
    auto length = static_cast<std::size_t>(st.st_size);
    return length == size || (mayBeEmpty && length == 0);
}

}  // namespace

SharedBlock::~SharedBlock() { Close(); }

SharedBlock::SharedBlock(SharedBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      fd_(std::exchange(other.fd_, -1)) {}

SharedBlock& SharedBlock::operator=(SharedBlock&& other) noexcept {
    // Without this test a self-move would close the mapping it should keep.
    if (this != &other) {
        Close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool SharedBlock::Create(const std::string& name, std::size_t size) {
    Close();
    // Without O_EXCL an existing block is opened with its content kept.
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // ftruncate of a block that already has the size changes nothing, so a
    // receiver that has it mapped is never cut short.
    if (!Trusted(fd, name, size, true) || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return false;
    }
    return Map(fd, size);
}

bool SharedBlock::Open(const std::string& name, std::size_t size) {
    Close();
    int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0) return false;
    if (!Trusted(fd, name, size, false)) {
        close(fd);
        return false;
    }
    return Map(fd, size);
}

// Takes over fd: it is kept in fd_ on success and closed here on failure, so callers must not
// close it afterwards.
bool SharedBlock::Map(int fd, std::size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return false;
    }
    data_ = static_cast<unsigned char*>(p);
    size_ = size;
    fd_ = fd;
    return true;
}

bool SharedBlock::Close() {
    bool ok = true;
    if (data_ && munmap(data_, size_) != 0) ok = false;
    if (fd_ >= 0 && close(fd_) != 0) ok = false;
    // Reset even after a failure, so a second Close, such as the destructor's, releases nothing
    // twice.
    data_ = nullptr;
    size_ = 0;
    fd_ = -1;
    return ok;
}

bool SharedBlock::Unlink(const std::string& name) { return shm_unlink(name.c_str()) == 0; }

std::string UserSharedBlockName(const std::string& base) {
    // FNV-1a of the folder's path.
    std::uint64_t hash = 14695981039346656037ull;
    // Read as unsigned, so bytes from 0x80 up enter the hash as 128 to 255 without sign extension.
    for (unsigned char c : RuntimeDir()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits for 64 bits, plus the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return "/" + base + "-" + std::to_string(geteuid()) + "-" + hex;
}

}  // namespace platform
