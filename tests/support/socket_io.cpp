/*
 * Gives sockets waits that end at a deadline or once a stop descriptor becomes readable. Sending
 * and receiving try the call first and turn to WaitFd when the socket would block, so they expect
 * non-blocking descriptors. Outcomes travel as IoResult, with errno left for details on some
 * failures. ConnectLoopback differs: it blocks for a bounded time and takes no stop descriptor.
 */
#include "tests/support/socket_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace testsupport {

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal()
{
    if (fd_ >= 0)
        close(fd_);
}

void StopSignal::Set()
{
    // An eventfd takes writes of eight bytes, hence the 64-bit type. The waits here poll the
    // counter without reading it, so one Set ends current and later waits in all threads.
    std::uint64_t one = 1;
    ssize_t n = write(fd_, &one, sizeof one);
    (void)n;
}

bool StopSignal::IsSet() const
{
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

// Reads errno, so call it before anything else can change it.
std::string ErrnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

void SetNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

void SetNoDelay(int fd)
{
    // Turns off Nagle's algorithm, so small pieces leave at once instead of waiting for an
    // acknowledgement.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int ListenLoopback(int* port, std::string* error)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error)
            *error = ErrnoText("socket");
        return -1;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port at bind; LocalPort reads it back afterwards.
    a.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
        // The text is built before close, which may overwrite errno.
        if (error)
            *error = ErrnoText("bind/listen on 127.0.0.1");
        close(fd);
        return -1;
    }
    if (port)
        *port = LocalPort(fd);
    return fd;
}

int LocalPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    return ntohs(a.sin_port);
}

IoResult WaitFd(int fd, short events, int stopFd, Clock::time_point deadline)
{
    for (;;) {
        // The cast cuts towards zero, so 0.4 ms left counts as 0 and still gets a poll.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0)
            return IoResult::Timeout;
        pollfd p[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
        // Adding 1 rounds up, so a remainder of 0 waits 1 ms rather than spinning. With 5000 ms
        // left the cap gives 1000, and the loop then measures again.
        int n = poll(p, stopFd >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left.count() + 1, 1000)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return IoResult::Error;
        }
        // Tested before the socket, so a stop wins when both are ready.
        if (stopFd >= 0 && (p[1].revents & POLLIN))
            return IoResult::Stopped;
        // Error and hang-up flags also count as ready; the caller's next socket call reveals what
        // happened.
        if (p[0].revents)
            return IoResult::Ok;
    }
}

IoResult Pause(int stopFd, std::chrono::milliseconds ms)
{
    auto deadline = Clock::now() + ms;
    for (;;) {
        // Cutting to whole milliseconds can end the pause just under 1 ms early: 0.9 ms left
        // becomes 0.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return IoResult::Ok;
        if (stopFd < 0) {
            usleep(static_cast<useconds_t>(left.count()) * 1000);
            continue;
        }
        pollfd p{stopFd, POLLIN, 0};
        // An interrupted or expired poll falls through to the loop, which works out the remaining
        // time again.
        int n = poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0)
            return IoResult::Stopped;
    }
}

int AcceptWithin(int listenFd, int stopFd, Clock::time_point deadline, IoResult* result)
{
    for (;;) {
        IoResult r = WaitFd(listenFd, POLLIN, stopFd, deadline);
        if (r != IoResult::Ok) {
            *result = r;
            return -1;
        }
        // Linux does not pass the listener's non-blocking mode on to accepted sockets, so it is
        // requested here.
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            SetNoDelay(fd);
            *result = IoResult::Ok;
            return fd;
        }
        // The client may vanish between poll and accept. These codes mean waiting again under the
        // same deadline.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
            *result = IoResult::Error;
            return -1;
        }
    }
}

int ConnectWithin(const sockaddr_in& to, int stopFd, Clock::time_point deadline, IoResult* result)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *result = IoResult::Error;
        return -1;
    }
    SetNoDelay(fd);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        *result = IoResult::Ok;
        return fd;
    }
    // A non-blocking connect normally reports EINPROGRESS; anything else is a real failure.
    if (errno != EINPROGRESS) {
        *result = IoResult::Error;
        close(fd);
        return -1;
    }
    IoResult r = WaitFd(fd, POLLOUT, stopFd, deadline);
    int err = 0;
    socklen_t len = sizeof err;
    // Writable means the attempt has ended, not that it succeeded. SO_ERROR holds the outcome, for
    // example ECONNREFUSED, and is copied to errno for the caller.
    if (r == IoResult::Ok && (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)) {
        errno = err;
        r = IoResult::Error;
    }
    *result = r;
    if (r != IoResult::Ok) {
        // Kept across close, which may change it.
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

int ConnectLoopback(int port, std::chrono::milliseconds timeout)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    // A blocking connect, bounded by SO_SNDTIMEO: a peer that sends its bytes
    // and resets at once must leave them readable, which a non-blocking connect
    // loses when it reads the reset as the connect's own error (SO_ERROR).
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    timeval tv{};
    // Splits the timeout: 1500 ms becomes 1 s and 500000 us. Zero would mean no limit to the
    // kernel.
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const int r = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    // Switched after connecting, because RecvSome and SendAll rely on EAGAIN to reach their
    // bounded waits.
    if (r != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    SetNoDelay(fd);
    return fd;
}

IoResult SendAll(int fd, const char* data, std::size_t size, int stopFd, Clock::time_point deadline,
                 int flags)
{
    std::size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE, reported as Closed, instead of a
        // SIGPIPE that would by default end the process.
        ssize_t n = send(fd, data + done, size - done, flags | MSG_NOSIGNAL);
        if (n > 0) {
            // A send may take part of the data: after 60000 of 100000 bytes the next call starts
            // at offset 60000.
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            IoResult r = WaitFd(fd, POLLOUT, stopFd, deadline);
            if (r != IoResult::Ok)
                return r;
            continue;
        }
        if (errno == ECONNRESET)
            return IoResult::Reset;
        return errno == EPIPE ? IoResult::Closed : IoResult::Error;
    }
    return IoResult::Ok;
}

IoResult RecvSome(int fd, char* buffer, std::size_t capacity, std::size_t* got, int stopFd,
                  Clock::time_point deadline)
{
    for (;;) {
        // Reading before waiting returns buffered bytes even after a stop or past the deadline.
        // Capacity must be above zero, since a zero-length read returns 0 and would look like
        // Closed.
        ssize_t n = recv(fd, buffer, capacity, 0);
        if (n > 0) {
            *got = static_cast<std::size_t>(n);
            return IoResult::Ok;
        }
        if (n == 0)
            return IoResult::Closed;
        if (errno == EINTR)
            continue;
        if (errno == ECONNRESET)
            return IoResult::Reset;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return IoResult::Error;
        IoResult r = WaitFd(fd, POLLIN, stopFd, deadline);
        if (r != IoResult::Ok)
            return r;
    }
}

std::string RecvAvailable(int fd, bool* closed)
{
    std::string out;
    char buf[16384];
    for (;;) {
        // MSG_DONTWAIT makes this return at once on a blocking descriptor too.
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Errno is looked at after a failed call, not after end of stream. Merely having no more
        // data now leaves the flag false.
        if (closed)
            *closed = (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK));
        return out;
    }
}

void WaitSendQueueEmpty(int fd, int stopFd, Clock::time_point deadline)
{
    for (;;) {
        int queued = 0;
        // SIOCOUTQ counts bytes the peer has not acknowledged, so zero means its kernel has them,
        // not that the program read them.
        if (ioctl(fd, SIOCOUTQ, &queued) != 0 || queued <= 0)
            return;
        if (Clock::now() >= deadline || Pause(stopFd, std::chrono::milliseconds(2)) != IoResult::Ok)
            return;
    }
}

void AbortiveClose(int fd)
{
    // Lingering for zero seconds makes close send a reset and drop unsent data. Call
    // WaitSendQueueEmpty first if earlier bytes should arrive.
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(fd);
}

}  // namespace testsupport
