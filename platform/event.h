#pragma once
// Manual-reset event. Besides Wait(), its file descriptor is readable exactly
// while the event is set, so a socket wait can poll() it together with a socket.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class Event {
public:
    explicit Event(bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Returns true when the event is (or becomes) set within the time-out.
    bool Wait(std::chrono::milliseconds timeout) const;
    // Readable (POLLIN) while the event is set. Never -1 after construction.
    int Fd() const { return fd_; }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    // Written under mutex_; read without it by IsSet, which every received
    // block asks.
    std::atomic<bool> set_{false};
    int fd_ = -1;       // eventfd, or the read end of a pipe when eventfd is unavailable
    int writeFd_ = -1;  // the pipe's write end (-1 with an eventfd)
};

}  // namespace platform
