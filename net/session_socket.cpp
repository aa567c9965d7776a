/*
 * Opens one TCP connection and moves bytes through it, plain or over TLS. Connect resets the
 * session, looks the host up and tries the addresses until ConnectWithin succeeds; after that
 * ReceiveCounted and Send carry the data and keep the byte counts. ConnectWithin and WaitForSocket
 * poll the stop event beside the socket, so a stop wakes them at once. A socket_ of 0 stands for
 * no connection throughout, and a stopReason_ once set blocks further waits until Reset clears it.
 */
#include "net/session_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "log/log.h"
#include "net/name_lookup.h"
#include "net/traffic.h"
#include "platform/clock.h"
#include "platform/event.h"

namespace {

std::atomic<PeerWaitHook> g_peerWaitHook{nullptr};

std::int64_t NowMs() { return CSessionControl::MonotonicMs(); }

// A new socket never takes descriptors 0-2, so 0 can mean "no socket".
int NewSocket(int family) {
    int s = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        SetLastSocketError(errno);
        return kSocketError;
    }
    if (s < 3) {
        // Duplicates onto the lowest free descriptor from 3 up. If the program runs with
        // descriptor 0 closed, socket() may return 0, which the rest of the code would take for no
        // socket.
        int moved = ::fcntl(s, F_DUPFD_CLOEXEC, 3);
        // Kept before close, which may overwrite errno.
        int saved = errno;
        ::close(s);
        if (moved < 0) {
            SetLastSocketError(saved);
            return kSocketError;
        }
        s = moved;
    }
    return s;
}

}  // namespace

void SetPeerWaitHook(PeerWaitHook hook) { g_peerWaitHook.store(hook); }
PeerWaitHook GetPeerWaitHook() { return g_peerWaitHook.load(std::memory_order_relaxed); }

// A result above 0 may mean that only the stop event fired, so callers go by sockReady for the
// socket. poll also reports errors and hang-ups that were not asked for; they count as ready, and
// the socket call that follows finds out which it was.
int PollSocket(int sock, short events, const platform::Event* stop, int waitMs, bool& sockReady) {
    sockReady = false;
    if (sock <= 0) {  // no socket: never poll descriptor 0
        errno = ENOTSOCK;
        return -1;
    }
    pollfd fds[2] = {{sock, events, 0}, {stop ? stop->Fd() : -1, POLLIN, 0}};
    int r;
    do {
        r = ::poll(fds, stop ? 2 : 1, waitMs);
    } while (r < 0 && errno == EINTR);
    sockReady = r > 0 && fds[0].revents != 0;
    return r;
}

CSessionSocket::CSessionSocket(SessionSettings settings) : CSessionControl(std::move(settings)) {
    // During construction the ForgetReads call inside Reset cannot reach CSession's override,
    // whose members do not exist yet; those start from their own initial values.
    CSessionSocket::Reset();
    if (settings_.log) {
        utsname u{};
        std::string status = ::uname(&u) == 0 ? std::string(u.sysname) + " " + u.release
                                              : std::string("Running");
        settings_.log->AddFormatId(1602, kindInfo, "BSD sockets", status.c_str());
    }
}

CSessionSocket::~CSessionSocket() { CloseSocket(); }

void CSessionSocket::CloseSocket() {
    // The TLS object goes first, while the descriptor it works on is still open.
    tls_.reset();
    if (socket_ > 0) ::close(socket_);
    socket_ = 0;
}

void CSessionSocket::Reset() {
    CloseSocket();
    stopReason_ = 0;
    tlsRefused_ = false;
    // The silence of a new connection is measured from here, not from the last byte of the one
    // before.
    if (settings_.receiveClock) settings_.receiveClock->store(platform::GetClock().Now(), std::memory_order_relaxed);
    bytesReceived_ = 0;
    bytesSent_ = 0;
    ForgetReads();
}

int CSessionSocket::Connect(const std::string& host, int port) {
    Reset();
    if (!CanContinue()) return 0;
    if (port == 0) return 0;

    // Each address is tried in the resolver's order.
    std::vector<LookedUpAddress> found;
    const LookupEnd lookup = LookUpHost(host, settings_.stopEvent, static_cast<int>(settings_.timeout), found);
    // A worker stopped or killed during the look-up writes no line after the stop.
    if (!CanContinue() || lookup == LookupEnd::Stopped) return 0;
    if (lookup != LookupEnd::Found) {
        if (settings_.log) settings_.log->AddTextId(1607, kindError);
        SetLastSocketError(10022);
        return 0;
    }
    int connected = 0;
    for (auto a = found.begin(); a != found.end() && !connected; ++a) {
        CloseSocket();
        socket_ = NewSocket(a->family);
        if (socket_ == kSocketError) {
            // kSocketError must not stay in socket_, where 0 is the mark for no socket.
            socket_ = 0;
            CheckOk(0, "CSession::Connect->connect");
            continue;
        }
        sockaddr_storage address = a->address;
        if (a->family == AF_INET) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
            v4->sin_port = htons(static_cast<std::uint16_t>(port));
            // The address is held in network byte order, so its bytes in memory order are the
            // dotted parts from left to right on any machine.
            const auto* b = reinterpret_cast<const unsigned char*>(&v4->sin_addr);
            if (settings_.log) settings_.log->AddFormatId(1605, kindInfo, host.c_str(), b[0], b[1], b[2], b[3], port);
        } else {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
            v6->sin6_port = htons(static_cast<std::uint16_t>(port));
            char text[INET6_ADDRSTRLEN] = "";
            ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            if (settings_.log) settings_.log->AddFormatId(1670, kindInfo, host.c_str(), text, port);
        }
        connected = CheckOk(ConnectWithin(socket_, &address, static_cast<unsigned>(a->length)),
                            "CSession::Connect->connect");
        // A stop ends the attempts here; a refusal or a time-out of one address only moves on to
        // the next.
        if (!CanContinue()) break;
    }
    if (!connected) return 0;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        SetLastSocketError(errno);
        return CheckOk(0, "CSession::Connect->getsockname");
    }
    return 1;
}

// A non-blocking connect, so that the stop event and the time-out break it off.
int CSessionSocket::ConnectWithin(int sock, const void* address, unsigned addressLength) {
    // The old flags are put back on success and failure alike, because later sends and receives
    // count on a blocking socket.
    const int flags = ::fcntl(sock, F_GETFL);
    ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(sock, static_cast<const sockaddr*>(address), addressLength);
    int error = r == 0 ? 0 : errno;
    // An interrupted connect carries on in the background just like one in progress, so it is
    // waited for and not called again.
    if (r != 0 && (error == EINPROGRESS || error == EINTR)) {
        const std::int64_t start = NowMs();
        for (;;) {
            const std::int64_t left = static_cast<std::int64_t>(settings_.timeout) - (NowMs() - start);
            bool ready = false;
            // The extra millisecond lets the poll run past the limit: with a time-out of 1000 and
            // 400 gone it waits 601, and the check below then sees 1001 > 1000 instead of going
            // round again.
            if (PollSocket(sock, POLLOUT, settings_.stopEvent, left > 0 ? static_cast<int>(left) + 1 : 0,
                         ready) < 0) {
                error = errno;
                break;
            }
            if (!CanContinue()) {
                // Only fills the error slot; CheckOk reports nothing while the stop event is set.
                error = EINTR;
                break;
            }
            if (ready) {
                // Writable means that the attempt is over, not that it succeeded. SO_ERROR holds
                // the outcome, 0 for a connection.
                socklen_t length = sizeof error;
                if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
                break;
            }
            if (NowMs() - start > static_cast<std::int64_t>(settings_.timeout)) {
                error = ETIMEDOUT;
                break;
            }
        }
    }
    ::fcntl(sock, F_SETFL, flags);
    if (error != 0) {
        SetLastSocketError(error);
        return 0;
    }
    return 1;
}

// Returns 1 when the socket is ready and 0 on a stop, a time-out or a failed poll. The stop is
// checked before readiness, so it wins over waiting data; readiness is checked before the clock,
// so data that arrives at the last moment still counts.
int CSessionSocket::WaitForSocket(int sock, short events) {
    const std::int64_t start = NowMs();
    const std::int64_t limit = WaitLimit(start);
    for (;;) {
        const std::int64_t left = limit - (NowMs() - start);
        bool ready = false;
        if (PollSocket(sock, events, settings_.stopEvent, left > 0 ? static_cast<int>(left) + 1 : 0, ready) <
            0) {
            SetLastSocketError(errno);
            return CheckOk(0, "CFtp::IsReadyToRead");
        }
        if (!CanContinue()) return 0;
        if (ready) return 1;
        if (NowMs() - start > limit) {
            if (settings_.log) settings_.log->AddTextId(1604, kindError);
            stopReason_ = 1;
            return 0;
        }
    }
}

int CSessionSocket::RawReceive(int sock, char* buffer, int size, int flags) {
    if (sock <= 0) {
        SetLastSocketError(ENOTSOCK);
        return kSocketError;
    }
    ssize_t r;
    if (TlsOn(sock)) {
        r = tls_->Receive(buffer, size, (flags & MSG_PEEK) != 0);
        if (r < 0) return kSocketError;
    } else {
        do {
            // A negative size would turn into a huge one in the conversion, so it becomes 0.
            r = ::recv(sock, buffer, static_cast<std::size_t>(size > 0 ? size : 0), flags);
        } while (r < 0 && errno == EINTR);
        if (r < 0) {
            SetLastSocketError(errno);
            return kSocketError;
        }
    }
    return static_cast<int>(r);
}

int CSessionSocket::ReceiveCounted(int sock, char* buffer, int size, int flags) {
    // Wait for some allowance rather than for all of size, and take no more
    // than is allowed: a buffer larger than what a slow limit ever grants
    // would otherwise wait for good. Peeks consume nothing and are not cut.
    if (settings_.beforeBlockingWait && Traffic().Allowance() < 1) settings_.beforeBlockingWait();
    std::int64_t allowed = 0;
    if (!Traffic().WaitForAllowance(1, settings_.stopEvent, &allowed)) {
        stopReason_ = 2;
        return kSocketError;
    }
    if (flags == 0 && allowed > 0 && allowed < size) size = static_cast<int>(allowed);
    const int r = RawReceive(sock, buffer, size, flags);
    if (flags == 0 && r > 0) {
        // Charges what came, not what was asked for: a request for 500 that yields 120 costs 120.
        // Since peeks skip this block, bytes that are peeked and then taken count once.
        Traffic().AddAllowance(-r);
        const std::time_t received = Traffic().CountReceived(r);
        if (settings_.receiveClock) settings_.receiveClock->store(received, std::memory_order_relaxed);
        bytesReceived_ += r;
    }
    return r;
}

int CSessionSocket::RawSend(int sock, const char* data, int length, int flags) {
    if (sock <= 0) {
        SetLastSocketError(ENOTSOCK);
        return kSocketError;
    }
    ssize_t r;
    if (TlsOn(sock)) {
        r = tls_->SendAll(data, length);
    } else {
        do {
            // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which
            // ends the process by default; with it the call fails with EPIPE.
            r = ::send(sock, data, static_cast<std::size_t>(length > 0 ? length : 0),
                       flags | MSG_NOSIGNAL);
        } while (r < 0 && errno == EINTR);
        if (r < 0) SetLastSocketError(errno);
    }
    return r < 0 ? kSocketError : static_cast<int>(r);
}

// On a plain socket the result may be less than length; only that part is counted, and WriteStr
// loops to send the rest. Sending does not wait for the traffic allowance.
int CSessionSocket::Send(int sock, const char* data, int length, int flags) {
    const int r = RawSend(sock, data, length, flags);
    if (r < 0) return r;
    Traffic().CountSent(r);
    bytesSent_ += r;
    return r;
}
