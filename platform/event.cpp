/*
 * Keeps a flag and a kernel descriptor in step under one mutex, so a thread can wait on the
 * condition variable or poll the descriptor beside a socket. Set and Reset act on the descriptor
 * only when the flag really changes, which leaves at most one token in it.
 */
#include "platform/event.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

Event::Event(bool initiallySet) {
    fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd_ < 0) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            fd_ = fds[0];
            writeFd_ = fds[1];
        }
    }
    // Needs the descriptor opened above, since Set also writes the token.
    if (initiallySet) Set();
}

Event::~Event() {
    if (fd_ >= 0) close(fd_);
    if (writeFd_ >= 0) close(writeFd_);
}

void Event::Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!set_) {
        set_ = true;
        // The descriptor holds exactly one token while set: written here, drained by Reset.
        if (writeFd_ >= 0) {
            char c = 1;
            while (write(writeFd_, &c, 1) < 0 && errno == EINTR) {
            }
        } else if (fd_ >= 0) {
            std::uint64_t one = 1;
            while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
            }
        }
    }
    cv_.notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!set_) return;
    set_ = false;
    if (fd_ >= 0) {
        if (writeFd_ >= 0) {
            char c;
            while (read(fd_, &c, 1) < 0 && errno == EINTR) {
            }
        } else {
            // One read takes the eventfd's whole counter back to zero; it needs an eight-byte
            // buffer.
            std::uint64_t value;
            while (read(fd_, &value, sizeof value) < 0 && errno == EINTR) {
            }
        }
    }
}

bool Event::IsSet() const { return set_.load(std::memory_order_acquire); }

bool Event::Wait(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Zero or a negative time-out only looks at the flag.
    if (timeout.count() <= 0) return set_.load();
    return cv_.wait_for(lock, timeout, [this] { return set_.load(); });
}

}  // namespace platform
