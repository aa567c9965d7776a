#pragma once
// TLS below a session's reads and writes: the session keeps its socket, its
// waits, the stop event and the traffic allowance; this layer turns the
// socket's bytes into the peer's plaintext. The socket is non-blocking while
// TLS runs on it, and every wait goes back to the session (SocketWaiter), so
// a handshake or a read is broken off by the stop event and the time-out
// exactly as a plain read is.

#include <functional>
#include <memory>
#include <string>

class CLog;
struct ssl_st;
struct ssl_ctx_st;

// Waits until the socket is ready for events (POLLIN or POLLOUT); 1 when it
// is, 0 on stop or time-out (the session has set its stop reason).
using SocketWaiter = std::function<int(short events)>;

// Where to look for trusted certificates besides OpenSSL's default paths
// (which SSL_CERT_FILE and SSL_CERT_DIR change).
struct TlsTrust {
    std::string caFile;
    std::string caFolder;
    bool operator==(const TlsTrust&) const = default;
};

// The verification settings of a session's connections, made once per trust.
class CTlsContext {
public:
    // Logs (error) a CA file or folder that cannot be read; the default paths
    // still apply then.
    static std::shared_ptr<CTlsContext> Make(const TlsTrust& trust, CLog* log);
    // The same, shared by every session while the trust, the CA file's time
    // and SSL_CERT_FILE / SSL_CERT_DIR stay the same: loading the system's
    // store takes a good part of a second, too much for every download.
    static std::shared_ptr<CTlsContext> Shared(const TlsTrust& trust, CLog* log);
    ~CTlsContext();
    CTlsContext(const CTlsContext&) = delete;
    CTlsContext& operator=(const CTlsContext&) = delete;

    const TlsTrust& Trust() const { return trust_; }
    ssl_ctx_st* Get() const { return ctx_; }

private:
    CTlsContext(ssl_ctx_st* ctx, TlsTrust trust) : ctx_(ctx), trust_(std::move(trust)) {}
    ssl_ctx_st* ctx_;
    TlsTrust trust_;
    bool complete_ = true;  // every CA file and folder of the trust was read
};

class CTlsTransport {
public:
    // How a handshake ended.
    enum class Result { Ok, Stopped, Failed, Refused };

    CTlsTransport(std::shared_ptr<CTlsContext> context, int sock, SocketWaiter wait);
    ~CTlsTransport();
    CTlsTransport(const CTlsTransport&) = delete;
    CTlsTransport& operator=(const CTlsTransport&) = delete;

    // Client handshake for host (a name or an IPv4/IPv6 literal, no brackets):
    // SNI for names, chain and name (or address) checked. Refused: the
    // certificate was not accepted, the reason in Failure(). Failed: the
    // handshake broke down (reason in Failure(), or a socket error).
    Result Handshake(const std::string& host);

    // Plaintext in: > 0 bytes (a read takes what is there, up to size, and
    // waits only while it has nothing), 0 at the peer's close_notify, -1 on
    // failure (socket error set; Failure() holds a TLS reason when there is one).
    int Receive(char* buffer, int size, bool peek);
    // Sends all of data; length or -1.
    int SendAll(const char* data, int length);
    // A kept connection taken up by another session: its waits go there now,
    // and the last one's failure is forgotten.
    void Rebind(SocketWaiter wait);
    // Bytes buffered inside TLS that a poll of the socket cannot see.
    bool Pending() const;
    // The protocol and cipher in use, for the log ("TLSv1.3 TLS_AES_256_GCM_SHA384").
    std::string Description() const;

    const std::string& Failure() const { return failure_; }
    // The last failure was the peer closing the connection (no TLS refusal).
    bool ClosedByPeer() const { return closedByPeer_; }

private:
    // After an OpenSSL call that returned r: 1 to call again (after waiting),
    // 0 for a clean close, -1 for a failure.
    int AfterCall(int r);

    std::shared_ptr<CTlsContext> context_;
    ssl_st* ssl_ = nullptr;
    int sock_;
    int savedFlags_;
    SocketWaiter wait_;
    bool waitEnded_ = false;
    bool closedByPeer_ = false;  // a wait of the session ended on stop or time-out
    std::string failure_;
};
