#pragma once
// One TCP connection of one download, driven by its worker thread. Every wait
// is bounded by the time-out and broken off by the stop event; every received
// byte passes through the program-wide traffic allowance (net/traffic.h).

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "net/connection_pool.h"
#include "net/tls_transport.h"

class CLog;
class CTrafficLimiter;
namespace platform {
class Event;
}

// The platform's error result of a socket call, and of a failed socket().
inline constexpr int kSocketError = -1;

// The last socket error of this thread: errno of the failing call, or a number
// the session sets itself (10022 after a failed host look-up).
int GetLastSocketError();
void SetLastSocketError(int error);

// A peer played in the same process (the fuzz targets) is told on the
// session's thread, just before a session waits for bytes on sock that have
// not come, so that it can send its next piece then: each piece reaches the
// session as a receive of its own, whatever the timing. Not set in the program.
using PeerWaitHook = void (*)(int sock);
void SetPeerWaitHook(PeerWaitHook hook);

// What a session is given by its owner.
struct SessionSettings {
    CLog* log = nullptr;
    platform::Event* stopEvent = nullptr;
    unsigned timeout = 0;  // milliseconds
    // Monotonic milliseconds by which every wait ends as a time-out (0: none),
    // besides the time-out of each wait: a peer that sends a byte now and then
    // cannot stretch a reply head for ever.
    std::int64_t deadlineMs = 0;
    // Called before a wait that blocks, for data or for the traffic
    // allowance: the moment to write out what was gathered for the disk.
    std::function<void()> beforeBlockingWait;
    // When set, gets the last receive time as every receive and Reset set
    // it: the download's view of its current connection's silence.
    std::atomic<std::time_t>* receiveClock = nullptr;
    // The traffic allowance that every receive drains; null is the program's.
    CTrafficLimiter* traffic = nullptr;
};

// The settings of a session with a log, a stop event and a time-out.
SessionSettings SessionSettingsOf(CLog* log, platform::Event* stopEvent, unsigned timeoutSeconds);

class CSession {
public:
    explicit CSession(SessionSettings settings);
    CSession(CLog* log, platform::Event* stopEvent, unsigned timeoutSeconds);
    virtual ~CSession();
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    void Reset();
    bool CanContinue();

    int Connect(const std::string& host, int port);

    int IsReadyToRead(int sock);
    int WaitForData(int sock);
    int ReadReply();
    // Up to and with the terminator. limit (0: none) bounds what is taken:
    // no terminator within limit bytes fails (EMSGSIZE, reported).
    int ReadStrUntil(const std::string& terminator, std::string& out, std::size_t limit = 0);
    int ReadStrUntil2LF(std::string& out, std::size_t limit = 0);
    // sock 0 reads the session's own socket. count gets the result of the
    // receive: bytes read, 0 at the end of the stream, kSocketError on failure.
    // Hands out at most size bytes from the session's read-ahead, which one
    // receive refills (see dataLeft).
    int ReadData(char* buffer, int size, int& count, int sock = 0);
    // The one place where bytes come in: the read-ahead first, then the
    // socket. flags 0 takes, MSG_PEEK only looks.
    int Recv(int sock, char* buffer, int size, int flags);
    // Forgets the read-ahead (its socket is being closed).
    void DropReadAhead();

    // The connection (socket, TLS and its session) leaves for the pool of
    // kept connections; the session has none afterwards. Only a connection
    // with nothing unread may go.
    IdleConnection ReleaseConnection();
    // A kept connection becomes the session's (after a Reset).
    void AdoptConnection(IdleConnection c);

    int WriteStr(const std::string& text);
    int SendCommand(const std::string& command);
    int SendCommandFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Send(int sock, const char* data, int length, int flags);

    int CheckOk(int ok, const char* place);

    // TLS on the connected socket (net/session_tls.cpp): handshake with host,
    // verified against the system's store and trust. 0 on failure, logged;
    // tlsRefused then says that another attempt would fail the same way.
    void SetTlsTrust(const TlsTrust& trust) { tlsTrust_ = trust; }
    const TlsTrust& GetTlsTrust() const { return tlsTrust_; }
    int StartTls(const std::string& host);
    bool IsTls() const { return tls_ != nullptr; }

    // ---- the settings a session runs with; the owner changes them between
    // requests, never while the session waits.
    const SessionSettings& Settings() const { return settings_; }
    // Milliseconds every wait may last.
    void SetTimeout(unsigned milliseconds) { settings_.timeout = milliseconds; }
    void SetStopEvent(platform::Event* stop) { settings_.stopEvent = stop; }
    void SetDeadline(std::int64_t monotonicMs) { settings_.deadlineMs = monotonicMs; }
    void SetBeforeBlockingWait(std::function<void()> call) { settings_.beforeBlockingWait = std::move(call); }
    void SetReceiveClock(std::atomic<std::time_t>* clock) { settings_.receiveClock = clock; }

    // ---- what the connection did
    // Another attempt would fail the same way (StartTls).
    bool TlsRefused() const { return tlsRefused_; }
    // 0 when there is no socket (a socket never gets descriptor 0, 1 or 2).
    int Socket() const { return socket_; }
    // Takes sock as the connected socket (a peer in the same process).
    void SetSocket(int sock) { socket_ = sock; }
    // 0 running, 1 a read timed out, 2 the stop event was seen.
    int StopReason() const { return stopReason_; }
    // The last reply: its text and code (ReadReply).
    const std::string& ReplyText() const { return replyText_; }
    int ReplyCode() const { return replyCode_; }
    // 1 while the reply read last was a multi-line one.
    int MultiLine() const { return multiLine_; }
    std::int64_t BytesReceived() const { return bytesReceived_; }
    std::int64_t BytesSent() const { return bytesSent_; }
    // Bytes of data the peer announced and ReadData has not yet received, or
    // -1 when unknown: a refill of the read-ahead never receives past them.
    std::int64_t DataLeft() const { return dataLeft_; }
    void SetDataLeft(std::int64_t bytes) { dataLeft_ = bytes; }
    static std::int64_t MonotonicMs();

protected:
    SessionSettings settings_;
    bool tlsRefused_ = false;
    int socket_ = 0;
    int multiLine_ = 0;
    int stopReason_ = 0;
    std::string replyText_;
    int replyCode_ = 0;
    std::int64_t bytesReceived_ = 0;
    std::int64_t bytesSent_ = 0;
    std::int64_t dataLeft_ = -1;

    // Waits until sock is ready for events (POLLIN, POLLOUT); 0 on stop or
    // time-out (1604 logged, stopReason set).
    int WaitForSocket(int sock, short events);
    // A non-blocking connect of sock that the stop event and the time-out break off;
    // 1 when connected, else 0 with the socket error set (not reported).
    int ConnectWithin(int sock, const void* address, unsigned addressLength);

private:
    // The system's receive and send, and nothing else: a transport layer
    // (TLS) sits here.
    int RawReceive(int sock, char* buffer, int size, int flags);
    int RawSend(int sock, const char* data, int length, int flags);
    // Waits for the allowance and receives at most size bytes of it into
    // buffer, counted; the result as RawReceive's.
    int ReceiveCounted(int sock, char* buffer, int size, int flags);
    void CloseSocket();
    // True when sock is the session's own socket with TLS on it.
    bool TlsOn(int sock) const { return tls_ && sock == socket_; }
    bool StopSet() const;
    CTrafficLimiter& Traffic() const;
    // Peeks up to size bytes; r > 0 bytes, 0 end of stream, -1 failure (reported).
    int Peek(int sock, char* buffer, int size, const char* place);
    // Takes exactly n bytes that a peek has shown to be waiting.
    int Take(int sock, int n, std::string* append, const char* place);
    // A 50 ms pause while a partial reply head waits for its rest; 0 on stop
    // or when nothing new came for the time-out since sinceMs.
    int PauseForMore(std::int64_t sinceMs);
    int ReadUntilAny(const char* const* terminators, const char* const* places,
                     int count, const char* peekPlace, const char* restPlace,
                     const char* limitPlace, std::size_t limit, std::string& out);
    // Milliseconds a wait that began at startMs may last: the time-out,
    // cut short by the deadline.
    std::int64_t WaitLimit(std::int64_t startMs) const;

    // Up to kReadAhead bytes received by ReadData and not yet handed out:
    // [aheadBegin_, aheadEnd_) of ahead_, from socket aheadSock_.
    std::unique_ptr<char[]> ahead_;
    std::size_t aheadSize_ = 0;  // allocated, as large as refills have needed
    std::size_t aheadBegin_ = 0;
    std::size_t aheadEnd_ = 0;
    int aheadSock_ = 0;

    TlsTrust tlsTrust_;
    std::shared_ptr<CTlsContext> tlsContext_;  // kept for the transport's life
    std::unique_ptr<CTlsTransport> tls_;
};
