#pragma once
// The HTTP client of one run of the HTTP download procedure: request
// headers, one HTTP/1.0 request per connection (direct or through a proxy),
// or with keepAlive HTTP/1.1 requests over connections kept in the pool
// between them, and the response header block. The body is read afterwards
// with ReadData.

#include <cstdint>
#include <string>

#include "net/http_headers.h"
#include "net/session.h"

class CUrl;

class CHttp : public CSession {
public:
    // The most a response head may take; a longer one fails the request.
    static constexpr std::size_t kMaxResponseHead = 64 * 1024;

    CHttp(CLog* log, platform::Event* stopEvent, unsigned timeoutSeconds);
    explicit CHttp(SessionSettings settings);

    // Empty proxyAddress: direct. A user gives Basic proxy authorization.
    void SetProxy(const std::string& proxyAddress, const std::string& user,
                  const std::string& password);
    void SetAuthorization(const std::string& user, const std::string& password);
    // -1 means absent; both absent clears the range.
    void SetRange(std::int64_t first, std::int64_t last);
    void SetCookie(const char* text);  // null clears
    void SetPragma(const char* text);  // null clears
    // 0 program, 1 none, 2-5 fixed browser texts, 6 customText; others: no change.
    void SetUserAgent(int choice, const std::string& customText);

    // One request; the status code, or 0 when it could not be made or read.
    // With keepAlive a kept connection to the server is used when there is
    // one; should it fail before the first byte of the answer, the request
    // is made once more on a new connection.
    int SendRequest(const std::string& url, const std::string& method, CHttpHeaders& headers);
    virtual std::string BuildRequest(const std::string& target, const std::string& host,
                                     const std::string& method);
    int ReadResponseHeader();
    // CONNECT to target through the proxy the session is connected to; 1 when
    // the proxy opened the tunnel, else 0 (tunnelStatus holds its refusal).
    int OpenTunnel(const CUrl& target);
    // After an answer whose body was read to its framed end: with keepAlive,
    // and when the server keeps it open (HTTP/1.1 without "Connection:
    // close", or 1.0 with keep-alive) and nothing unread is left, the
    // connection goes to the pool for the next request to the same server.
    // True when it went.
    bool KeepConnection(const CHttpHeaders& headers);

    bool keepAlive = false;
    // The last request went over a kept connection.
    bool reused = false;

    unsigned version = 1000;  // major * 1000 + minor
    std::string proxy;
    std::string range;
    // Sent with the range: the validator of the version the range is of, so
    // that another version comes whole (200) instead of its part.
    std::string ifRange;
    std::string authorization;
    std::string proxyAuthorization;
    std::string userAgent;
    std::string accept;
    std::string cookie;
    std::string pragma;
    std::string referer;
    // The status a proxy refused the last request's tunnel with; 0 when none.
    int tunnelStatus = 0;

private:
    // Connects (and tunnels, and starts TLS) for target; 0 on failure.
    int Open(const CUrl& target, bool secure);
    std::string key_;  // of the current connection, with keepAlive
};

// The pool's key of the connections that may carry a request for target:
// scheme, host, port, the proxy, and for HTTPS the trust the certificate was
// checked against.
std::string ConnectionKey(const CUrl& target, const std::string& proxy, const TlsTrust& trust);

// The request text as it may be logged: credentials of the authorization
// headers replaced by stars.
std::string MaskRequestForLog(const std::string& request);
