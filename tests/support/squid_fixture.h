#pragma once
// squid as an HTTP proxy that fetches ftp:// URLs, on 127.0.0.1 and a free port,
// in the foreground (-N), configured from its own temporary folder: clients
// from 127.0.0.1 only, nothing cached, every socket of its own on 127.0.0.1.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/loopback_peer.h"

namespace testsupport {

class SquidProxy : public LoopbackPeer {
public:
    SquidProxy();

    // Before Start: PASV (default) or PORT towards FTP servers.
    void SetFtpPassive(bool passive) { ftpPassive_ = passive; }

    testing::AssertionResult Start();

    // One line per request: "... TCP_MISS/200 327 GET ftp://127.0.0.1:2121/f.txt ...".
    std::string AccessLog() const;
    // The access log once it holds text: squid writes a request's line only
    // after the transaction ends, a moment after the client has its bytes.
    std::string AccessLogWith(const std::string& text) const;
    std::string CacheLog() const;

private:
    bool ftpPassive_ = true;
};

}  // namespace testsupport
