#pragma once
// The "user@site" FTP proxy of Debian's ftp-proxy package on 127.0.0.1 and a
// free port, in the foreground, configured from its own temporary folder. A
// client logs in as "user@host[:port]" (AllowMagicUser) and the proxy relays
// the session to that server; without a site it goes to the default server.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/loopback_peer.h"

namespace testsupport {

class FtpUserSiteProxy : public LoopbackPeer {
public:
    FtpUserSiteProxy();

    // Before Start: the server of logins that name no site (default 127.0.0.1:21).
    void SetDefaultServer(const std::string& host, int port);

    testing::AssertionResult Start();

    // The proxy's own log at debug level: each client command ("'REST 100' from
    // 127.0.0.1") and each server reply.
    std::string Log() const;

private:
    std::string defaultHost_ = "127.0.0.1";
    int defaultPort_ = 21;
};

}  // namespace testsupport
