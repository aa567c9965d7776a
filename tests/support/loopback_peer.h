#pragma once
// What every real server of the tests shares: a temporary folder of its own,
// its process, and the free loopback port it was started on. A fixture says
// how to configure and start its server (PeerLaunch) and calls Launch.

#include <sys/types.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/peer_launch.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

class LoopbackPeer {
public:
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    void Stop() { process_.Stop(); }
    int Port() const { return port_; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    pid_t Pid() const { return process_.Pid(); }

protected:
    explicit LoopbackPeer(const std::string& folderPrefix) : dir_(folderPrefix) {}
    ~LoopbackPeer() { Stop(); }

    // Fails at once when the folder could not be made, else LaunchPeer.
    testing::AssertionResult Launch(const PeerLaunch& peer);

    TempDir dir_;
    ProcessRunner process_;
    int port_ = 0;
};

}  // namespace testsupport
