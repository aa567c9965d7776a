#pragma once
// An FTP server (pyftpdlib, run by tests/support/ftp_server.py) on 127.0.0.1
// and a free port, rooted in a temporary folder, with a user and password and
// anonymous access. Every command the client sends is logged (Commands()).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

struct FtpServerOptions {
    std::string user = "halvo";
    std::string password = "halvo-test";
    bool anonymous = true;
    // PORT to another host than the client's, or to a port below 1024.
    bool permitForeignAddresses = false;
    bool permitPrivilegedPorts = false;
};

class FtpServer {
public:
    explicit FtpServer(FtpServerOptions options = {});
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // Files under the root (name relative to it); return the path on disk.
    std::string PutFile(const std::string& name, std::string_view content);
    std::string PutRandomFile(const std::string& name, std::size_t size, std::uint32_t seed = 1);
    std::string PutSparseFile(const std::string& name, std::int64_t size,
                              const std::vector<std::pair<std::int64_t, std::string>>& patches);

    testing::AssertionResult Start();
    void Stop();

    int Port() const { return port_; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    // "ftp://[user:password@]127.0.0.1:port/path"
    std::string Url(const std::string& path = "/", bool withLogin = false) const;
    std::string Root() const { return dir_ / "root"; }
    const FtpServerOptions& Options() const { return options_; }
    pid_t Pid() const { return process_.Pid(); }
    // First and last port of the passive range.
    std::pair<int, int> PassivePorts() const { return passive_; }
    // Each command line as received ("REST 100", "RETR f.bin"; PASS masked).
    std::vector<std::string> Commands() const;
    // The server's own debug log (replies included).
    std::string Log() const { return process_.LogText(); }

private:
    TempDir dir_{"halvo-ftp"};
    FtpServerOptions options_;
    ProcessRunner process_;
    int port_ = 0;
    std::pair<int, int> passive_{0, 0};
};

}  // namespace testsupport
