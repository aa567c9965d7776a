#include "engine/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace {

// Gathered bytes are written once this many are waiting; a write at least
// half as large goes to disk at once, without a copy.
constexpr std::size_t kGatherSize = 256 * 1024;
constexpr std::size_t kFirstGather = 16 * 1024;
constexpr auto kFlushInterval = std::chrono::milliseconds(100);

// The monotonic clock at the kernel's tick (a few milliseconds coarse), which
// costs a memory read where the fine one costs a time-stamp read: every small
// write asks it, and the flush interval is a hundred times the tick.
std::chrono::steady_clock::time_point CoarseNow() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) +
                                                 std::chrono::nanoseconds(ts.tv_nsec));
}

// Stamps t (UTC fields) as the file's access and modification time.
void StampFileTime(int fd, const SystemTime& t) {
    const std::time_t when = UtcTimeOf(t);
    if (when == static_cast<std::time_t>(-1)) return;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::futimens(fd, times);
}

int OpenForAppend(const std::string& path) {
    // Writes always land at the end, so the position cannot drift from the
    // local size after a cut.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

std::int64_t FileLength(int fd) {
    struct stat st {};
    // A failed fstat reads as length 0, the same as an empty file.
    return ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

// All of data, or false (errno set; a short write sets ENOSPC).
bool WriteAll(int fd, const char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t r = ::write(fd, data, count);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r == 0) errno = ENOSPC;
            return false;
        }
        // A short write is continued, not failed: if 600 of 1000 bytes are taken, the next round
        // offers the remaining 400.
        data += r;
        count -= static_cast<std::size_t>(r);
    }
    return true;
}

// Reads exactly n bytes at offset; false when fewer could be read.
bool ReadAt(int fd, std::int64_t offset, std::int64_t n, std::string& out) {
    out.resize(static_cast<std::size_t>(n));
    std::int64_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, out.data() + done, static_cast<std::size_t>(n - done), offset + done);
        if (r < 0 && errno == EINTR) continue;
        // 0 means the file ended before n bytes were read. out then still has size n, so its
        // content counts only when the result is true.
        if (r <= 0) return false;
        done += r;
    }
    return true;
}

}  // namespace

CLocalFile::~CLocalFile() {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
}

bool CLocalFile::Open(const std::string& path, std::int64_t& length) {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
    const int fd = OpenForAppend(path);
    if (fd < 0) return false;
    fd_ = fd;
    path_ = path;
    failed_ = false;
    error_ = 0;
    lastFlush_ = CoarseNow();
    length = FileLength(fd_);
    return true;
}

bool CLocalFile::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fd_ >= 0;
}

std::string CLocalFile::Path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

bool CLocalFile::Failed() {
    errno = error_ != 0 ? error_ : EIO;
    return false;
}

bool CLocalFile::Write(const char* data, std::size_t count, const std::atomic<bool>* killed) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0 || (killed && killed->load())) return false;
    if (failed_) return Failed();
    if (count >= kGatherSize / 2) {
        // Whatever waits came before this block, so it goes first.
        if (!FlushLocked()) return false;
        if (WriteAll(fd_, data, count)) return true;
        failed_ = true;  // what follows would leave a gap
        error_ = errno;
        return false;
    }
    if (pendingSize_ + count > kGatherSize && !HandOffLocked(true)) return false;
    if (pendingSize_ + count > pendingCapacity_) {
        // A small file gathers little; a large one reaches the gather size
        // after a few blocks.
        const std::size_t grown =
            std::min(kGatherSize, std::max({pendingSize_ + count, pendingCapacity_ * 2, kFirstGather}));
        std::unique_ptr<char[]> larger(new char[grown]);
        if (pendingSize_ > 0) std::memcpy(larger.get(), pending_.get(), pendingSize_);
        pending_ = std::move(larger);
        pendingCapacity_ = grown;
    }
    std::memcpy(pending_.get() + pendingSize_, data, count);
    pendingSize_ += count;
    if (CoarseNow() - lastFlush_ >= kFlushInterval) return HandOffLocked(false);
    return true;
}

bool CLocalFile::Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    return FlushLocked();
}

void CLocalFile::WaitWrittenLocked() {
    const std::uint64_t queued = queued_.load(std::memory_order_relaxed);
    for (std::uint64_t w; (w = written_.load(std::memory_order_acquire)) != queued;) written_.wait(w);
    if (const int error = writerError_.exchange(0)) {
        failed_ = true;
        error_ = error;
    }
}

bool CLocalFile::FlushLocked() {
    WaitWrittenLocked();
    lastFlush_ = CoarseNow();
    if (failed_) {
        pendingSize_ = 0;  // written after the failed bytes, they would leave a gap
        return Failed();
    }
    if (pendingSize_ == 0 || fd_ < 0) return true;
    const bool ok = WriteAll(fd_, pending_.get(), pendingSize_);
    pendingSize_ = 0;
    if (!ok) {
        failed_ = true;
        error_ = errno;
    }
    return ok;
}

bool CLocalFile::HandOffLocked(bool full) {
    if (!writer_.joinable() && full) {
        try {
            writerFd_ = fd_;
            writer_ = std::thread(&CLocalFile::WriterLoop, this);
        } catch (const std::system_error&) {
            // Without a writer the gathers are written here, as for a small file.
        }
    }
    if (!writer_.joinable()) return FlushLocked();
    lastFlush_ = CoarseNow();
    if (pendingSize_ == 0) return !failed_;
    const std::uint64_t queued = queued_.load(std::memory_order_relaxed);
    // A free slot: the writer is at most kQueue gathers behind.
    for (std::uint64_t w; queued - (w = written_.load(std::memory_order_acquire)) >= kQueue;) written_.wait(w);
    if (writerError_.load() != 0) WaitWrittenLocked();
    if (failed_) {
        pendingSize_ = 0;
        return Failed();
    }
    Slot& slot = slots_[queued % kQueue];
    std::swap(slot.data, pending_);
    std::swap(slot.capacity, pendingCapacity_);
    slot.size = pendingSize_;
    pendingSize_ = 0;
    queued_.store(queued + 1, std::memory_order_release);
    queued_.notify_one();
    return true;
}

void CLocalFile::WriterLoop() {
    for (std::uint64_t next = 0;; ++next) {
        std::uint64_t q;
        while ((q = queued_.load(std::memory_order_acquire)) == next) queued_.wait(q);
        if (q == kStopped) return;
        const Slot& slot = slots_[next % kQueue];
        // After a failure nothing more is written: it would leave a gap.
        if (writerError_.load(std::memory_order_relaxed) == 0 && !WriteAll(writerFd_, slot.data.get(), slot.size))
            writerError_.store(errno != 0 ? errno : EIO);
        written_.store(next + 1, std::memory_order_release);
        written_.notify_all();
    }
}

bool CLocalFile::Reopen(const SystemTime* stamp, const std::atomic<bool>* killed) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0 || (killed && killed->load())) return false;
    FlushLocked();
    if (stamp) StampFileTime(fd_, *stamp);
    ::close(fd_);
    fd_ = OpenForAppend(path_);
    writerFd_ = fd_;  // the writer is idle: it wrote everything queued
    return fd_ >= 0 && !failed_;
}

bool CLocalFile::Cut(std::int64_t size, const SystemTime* stamp, const std::atomic<bool>* killed) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0 || (killed && killed->load())) return false;
    if (size == 0) pendingSize_ = 0;  // nothing of it stays
    FlushLocked();
    // Never longer than what is on disk: after a failed write that would
    // fill the gap with zeros. Only a cut within the file makes it whole again.
    const bool within = size <= FileLength(fd_);
    if (!within) errno = EIO;
    const bool ok = within && ::ftruncate(fd_, size) == 0;
    if (ok) {
        failed_ = false;
        error_ = 0;
    }
    if (stamp) StampFileTime(fd_, *stamp);
    return ok;
}

std::int64_t CLocalFile::Close(const CutRule& cut, const SystemTime* stamp, bool& cutFailed) {
    std::lock_guard<std::mutex> lock(mutex_);
    cutFailed = false;
    if (fd_ < 0) return -1;
    FlushLocked();
    std::int64_t length = FileLength(fd_);
    // cut may be empty, and then nothing is removed. It runs with the mutex held, so it must not
    // call back into this object.
    if (cut) {
        const int fd = fd_;
        const std::int64_t n = cut(length, [fd, length](std::int64_t bytes, std::string& out) {
            // With a length of 1000, asking for 200 bytes reads from offset 800. The reader is
            // usable only during the call to cut, as the descriptor is closed afterwards.
            return bytes >= 0 && bytes <= length && ReadAt(fd, length - bytes, bytes, out);
        });
        // Zero, a negative answer or one larger than the file leaves the length as it is.
        if (n > 0 && n <= length) {
            length -= n;
            if (::ftruncate(fd_, length) != 0) cutFailed = true;
        }
    }
    if (stamp) StampFileTime(fd_, *stamp);
    CloseLocked();
    return length;
}

void CLocalFile::CloseLocked() {
    if (fd_ >= 0) {
        FlushLocked();
        ::close(fd_);
        fd_ = -1;
    }
    if (writer_.joinable()) {
        // Idle now (the flush waited for it), it ends once told.
        queued_.store(kStopped);
        queued_.notify_one();
        writer_.join();
        queued_.store(0);
        written_.store(0);
    }
    pending_.reset();
    pendingCapacity_ = 0;
    pendingSize_ = 0;
    for (Slot& slot : slots_) slot = Slot();
}
