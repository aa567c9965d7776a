#pragma once
// The open local file of one download. It has a lock of its own, so that no
// disk write, reopen or date stamp ever holds the record lock that the
// user-interface thread takes to read a row. Small writes are gathered and
// written together: before the session waits (for data or for the traffic
// allowance), at least every 100 ms, and before every truncate, reopen and
// close. What is on disk is therefore always a prefix of what was received.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/http_date.h"

class CLocalFile {
public:
    // Reads the last n bytes into out; false when fewer could be read.
    using TailReader = std::function<bool(std::int64_t n, std::string& out)>;
    // Given the file's length, how many bytes to cut off its end.
    using CutRule = std::function<std::int64_t(std::int64_t length, const TailReader& tail)>;

    CLocalFile() = default;
    ~CLocalFile();
    CLocalFile(const CLocalFile&) = delete;
    CLocalFile& operator=(const CLocalFile&) = delete;

    // Opens path for appending, creating it; length gets the file's length.
    // A file still open is closed first. False with errno set.
    bool Open(const std::string& path, std::int64_t& length);
    bool IsOpen() const;
    std::string Path() const;

    // Appends count bytes (gathered when small). False when this write or an
    // earlier one failed or was short (until a cut or an open makes the file
    // whole again), or when killed (looked at under the file's lock, which the
    // kill's close takes) is set.
    bool Write(const char* data, std::size_t count, const std::atomic<bool>* killed);
    // Writes what was gathered; false when that failed.
    bool Flush();
    // Closes and opens the same path again; stamps the date when one is given.
    bool Reopen(const SystemTime* stamp, const std::atomic<bool>* killed);
    // Cuts the file to size bytes (after what was gathered is written);
    // stamps the date when given. False, the file left as it is, when it is
    // shorter than size (a write failed): a cut never adds bytes.
    bool Cut(std::int64_t size, const SystemTime* stamp, const std::atomic<bool>* killed);
    // Writes what was gathered, cuts what cut says off the end, stamps the
    // date when given and closes. The final length, or -1 when none was open;
    // cutFailed is set when the cut could not be made.
    std::int64_t Close(const CutRule& cut, const SystemTime* stamp, bool& cutFailed);

private:
    bool FlushLocked();
    // Queues the gathered bytes for the writer (started on the first full
    // gather), or writes them here when there is none.
    bool HandOffLocked(bool full);
    // Waits until the writer wrote every queued gather and takes its result.
    void WaitWrittenLocked();
    bool Failed();  // errno set from the failed write
    void CloseLocked();
    void WriterLoop();

    mutable std::mutex mutex_;
    int fd_ = -1;
    std::string path_;
    // Gathered bytes; grown as blocks come, up to the gather size.
    std::unique_ptr<char[]> pending_;
    std::size_t pendingCapacity_ = 0;
    std::size_t pendingSize_ = 0;
    bool failed_ = false;  // a gathered write failed: the next Write says so
    int error_ = 0;        // its errno
    // Full gathers queued for the writer, which takes no lock: queued_ and
    // written_ count them, the slot of gather n is n % kQueue, and a slot
    // belongs to the writer from its queuing until written_ passes it.
    static constexpr std::size_t kQueue = 4;
    struct Slot {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
        std::size_t size = 0;
    };
    Slot slots_[kQueue];
    int writerFd_ = -1;
    alignas(64) std::atomic<std::uint64_t> queued_{0};
    alignas(64) std::atomic<std::uint64_t> written_{0};
    std::atomic<int> writerError_{0};  // set by the writer, which then writes no more
    static constexpr std::uint64_t kStopped = ~std::uint64_t{0};  // queued_ when the writer is to end
    std::thread writer_;
    std::chrono::steady_clock::time_point lastFlush_{};
};
