#pragma once
// The TCP connection of a session: connect, TLS on it, the counted receive and
// send, and the bounded waits for the socket. What is read from it, and how,
// is the session's (net/session.h).

#include <cstdint>
#include <memory>
#include <string>

#include "net/connection_pool.h"
#include "net/session_control.h"
#include "net/tls_transport.h"

// A peer played in the same process (the fuzz targets) is told on the
// session's thread, just before a session waits for bytes on sock that have
// not come, so that it can send its next piece then: each piece reaches the
// session as a receive of its own, whatever the timing. Not set in the program.
using PeerWaitHook = void (*)(int sock);
void SetPeerWaitHook(PeerWaitHook hook);
PeerWaitHook GetPeerWaitHook();

// One poll of sock for events and of stop (when set) for at most waitMs;
// sockReady tells whether sock is ready. The result as poll's.
int PollSocket(int sock, short events, const platform::Event* stop, int waitMs, bool& sockReady);

class CSessionSocket : public CSessionControl {
public:
    explicit CSessionSocket(SessionSettings settings);
    virtual ~CSessionSocket();
    CSessionSocket(const CSessionSocket&) = delete;
    CSessionSocket& operator=(const CSessionSocket&) = delete;

    // Closes the connection and forgets what it did and what was read.
    void Reset();

    int Connect(const std::string& host, int port);
    int Send(int sock, const char* data, int length, int flags);

    // TLS on the connected socket (net/session_tls.cpp): handshake with host,
    // verified against the system's store and trust. 0 on failure, logged;
    // tlsRefused then says that another attempt would fail the same way.
    void SetTlsTrust(const TlsTrust& trust) { tlsTrust_ = trust; }
    const TlsTrust& GetTlsTrust() const { return tlsTrust_; }
    int StartTls(const std::string& host);
    bool IsTls() const { return tls_ != nullptr; }

    // ---- what the connection did
    // Another attempt would fail the same way (StartTls).
    bool TlsRefused() const { return tlsRefused_; }
    // 0 when there is no socket (a socket never gets descriptor 0, 1 or 2).
    int Socket() const { return socket_; }
    // Takes sock as the connected socket (a peer in the same process).
    void SetSocket(int sock) { socket_ = sock; }
    std::int64_t BytesReceived() const { return bytesReceived_; }
    std::int64_t BytesSent() const { return bytesSent_; }

protected:
    bool tlsRefused_ = false;
    int socket_ = 0;
    std::int64_t bytesReceived_ = 0;
    std::int64_t bytesSent_ = 0;
    TlsTrust tlsTrust_;
    std::shared_ptr<CTlsContext> tlsContext_;  // kept for the transport's life
    std::unique_ptr<CTlsTransport> tls_;

    // Waits until sock is ready for events (POLLIN, POLLOUT); 0 on stop or
    // time-out (1604 logged, stopReason set).
    int WaitForSocket(int sock, short events);
    // A non-blocking connect of sock that the stop event and the time-out break off;
    // 1 when connected, else 0 with the socket error set (not reported).
    int ConnectWithin(int sock, const void* address, unsigned addressLength);
    // Waits for the allowance and receives at most size bytes of it into
    // buffer, counted; the result as RawReceive's.
    int ReceiveCounted(int sock, char* buffer, int size, int flags);
    void CloseSocket();
    // True when sock is the session's own socket with TLS on it.
    bool TlsOn(int sock) const { return tls_ && sock == socket_; }
    // Called by Reset: what the reader kept of the connection goes with it.
    virtual void ForgetReads() {}

private:
    // The system's receive and send, and nothing else: a transport layer
    // (TLS) sits here.
    int RawReceive(int sock, char* buffer, int size, int flags);
    int RawSend(int sock, const char* data, int length, int flags);
};
