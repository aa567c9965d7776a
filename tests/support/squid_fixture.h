#pragma once
// squid as an HTTP proxy that fetches ftp:// URLs, on 127.0.0.1 and a free port,
// in the foreground (-N), configured from its own temporary folder: clients
// from 127.0.0.1 only, nothing cached, every socket of its own on 127.0.0.1.

#include <string>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

class SquidProxy {
public:
    SquidProxy();
    ~SquidProxy();
    SquidProxy(const SquidProxy&) = delete;
    SquidProxy& operator=(const SquidProxy&) = delete;

    // Before Start: PASV (default) or PORT towards FTP servers.
    void SetFtpPassive(bool passive) { ftpPassive_ = passive; }

    testing::AssertionResult Start();
    void Stop();

    int Port() const { return port_; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    pid_t Pid() const { return process_.Pid(); }
    // One line per request: "... TCP_MISS/200 327 GET ftp://127.0.0.1:2121/f.txt ...".
    std::string AccessLog() const;
    std::string CacheLog() const;

private:
    TempDir dir_{"halvo-squid"};
    ProcessRunner process_;
    bool ftpPassive_ = true;
    int port_ = 0;
};

}  // namespace testsupport
