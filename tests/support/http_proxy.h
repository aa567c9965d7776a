#pragma once
// tinyproxy on 127.0.0.1 and a free port, in the foreground, configured from
// its own temporary folder: clients from 127.0.0.1 only, no upstream proxy.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/loopback_peer.h"

namespace testsupport {

class HttpProxy : public LoopbackPeer {
public:
    HttpProxy();

    // Before Start: ask clients for Proxy-Authorization (Basic), or add raw lines.
    void RequireBasicAuth(const std::string& user, const std::string& password);
    void AddConfig(const std::string& line);

    testing::AssertionResult Start();

    // tinyproxy's log: connections and request lines ("Request (file descriptor 5): GET http://...").
    std::string Log() const;

private:
    std::string extra_;
};

}  // namespace testsupport
