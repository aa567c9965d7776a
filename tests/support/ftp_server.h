#pragma once
// An FTP server (pyftpdlib, run by tests/support/ftp_server.py) on 127.0.0.1
// and a free port, rooted in a temporary folder, with a user and password and
// anonymous access. Every command the client sends is logged (Commands()).

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/loopback_peer.h"
#include "tests/support/served_folder.h"

namespace testsupport {

struct FtpServerOptions {
    std::string user = "halvo";
    std::string password = "halvo-test";
    bool anonymous = true;
    // PORT to another host than the client's, or to a port below 1024.
    bool permitForeignAddresses = false;
    bool permitPrivilegedPorts = false;
    // Listen on ::1 instead of 127.0.0.1.
    bool ipv6 = false;
    // Control connections allowed from one address, 0 any: beyond them the
    // greeting is "421 Too many connections".
    int maxLogins = 0;
    // The first cutTransfers RETRs end their data connection after cutAfter bytes.
    int cutTransfers = 0;
    long long cutAfter = 0;
    // REST is refused (502).
    bool noRest = false;
    // Bytes a second each data connection sends, 0 no limit (pyftpdlib lets
    // the first two seconds' worth through at once).
    long long rate = 0;
};

// Files go in with PutFile, PutRandomFile and PutSparseFile (ServedFolder).
class FtpServer : public LoopbackPeer, public ServedFolder {
public:
    explicit FtpServer(FtpServerOptions options = {});

    testing::AssertionResult Start();

    // "ftp://[user:password@]127.0.0.1:port/path" ("[::1]:port" on IPv6)
    std::string Url(const std::string& path = "/", bool withLogin = false) const;
    const FtpServerOptions& Options() const { return options_; }
    // First and last port of the passive range.
    std::pair<int, int> PassivePorts() const { return passive_; }
    // Each command line as received ("REST 100", "RETR f.bin"; PASS masked).
    std::vector<std::string> Commands() const;
    // The server's own debug log (replies included).
    std::string Log() const { return process_.LogText(); }

private:
    FtpServerOptions options_;
    std::pair<int, int> passive_{0, 0};
};

}  // namespace testsupport
