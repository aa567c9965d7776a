#pragma once
// Small non-blocking socket helpers for the test servers and the test client.
// Every wait is bounded by a deadline and ends early when the stop descriptor
// (an eventfd or pipe, -1 for none) becomes readable.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include <netinet/in.h>

namespace testsupport {

using Clock = std::chrono::steady_clock;

enum class IoResult { Ok, Timeout, Stopped, Closed, Reset, Error };

// A one-shot stop signal whose descriptor can be polled beside sockets.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;
    void Set();
    bool IsSet() const;
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Listening TCP socket on 127.0.0.1 and a kernel-chosen port (non-blocking,
// close-on-exec). Returns -1 and fills *error on failure.
int ListenLoopback(int* port, std::string* error);
int LocalPort(int fd);

void SetNonBlocking(int fd);
void SetNoDelay(int fd);

// Waits for `events` on fd. Ok when ready.
IoResult WaitFd(int fd, short events, int stopFd, Clock::time_point deadline);
// Sleeps until the deadline unless stopped first (returns Stopped then).
IoResult Pause(int stopFd, std::chrono::milliseconds ms);

int AcceptWithin(int listenFd, int stopFd, Clock::time_point deadline, IoResult* result);
int ConnectWithin(const sockaddr_in& to, int stopFd, Clock::time_point deadline, IoResult* result);
int ConnectLoopback(int port, std::chrono::milliseconds timeout);

IoResult SendAll(int fd, const char* data, std::size_t size, int stopFd,
                 Clock::time_point deadline, int flags = 0);
// One receive of at most `capacity` bytes; *got is set on Ok.
IoResult RecvSome(int fd, char* buffer, std::size_t capacity, std::size_t* got, int stopFd,
                  Clock::time_point deadline);
// Whatever is readable right now, without waiting.
std::string RecvAvailable(int fd, bool* closed);

// Waits (bounded) until the peer acknowledged every byte sent on fd, so that
// an abortive close does not discard data still queued for sending.
void WaitSendQueueEmpty(int fd, int stopFd, Clock::time_point deadline);
void AbortiveClose(int fd);

std::string ErrnoText(const char* what);

}  // namespace testsupport
