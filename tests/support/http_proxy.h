#pragma once
// tinyproxy on 127.0.0.1 and a free port, in the foreground, configured from
// its own temporary folder: clients from 127.0.0.1 only, no upstream proxy.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

class HttpProxy {
public:
    HttpProxy();
    ~HttpProxy();
    HttpProxy(const HttpProxy&) = delete;
    HttpProxy& operator=(const HttpProxy&) = delete;

    // Before Start: ask clients for Proxy-Authorization (Basic), or add raw lines.
    void RequireBasicAuth(const std::string& user, const std::string& password);
    void AddConfig(const std::string& line);

    testing::AssertionResult Start();
    void Stop();

    int Port() const { return port_; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    pid_t Pid() const { return process_.Pid(); }
    // tinyproxy's log: connections and request lines ("Request (file descriptor 5): GET http://...").
    std::string Log() const;

private:
    TempDir dir_{"halvo-proxy"};
    ProcessRunner process_;
    std::string extra_;
    int port_ = 0;
};

}  // namespace testsupport
