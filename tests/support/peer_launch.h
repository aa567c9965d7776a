#pragma once
// Starting a real server (nginx, tinyproxy, pyftpdlib) on a free loopback port.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace testsupport {

struct PeerCommand {
    std::string program;
    std::vector<std::string> args;
    EnvList env;
};

struct PeerLaunch {
    std::string name;        // for messages: "nginx"
    std::string package;     // Debian package that provides it
    std::string logPath;     // the process's stdout and stderr
    // Writes the configuration for the port and says how to start the server.
    std::function<PeerCommand(int port)> prepare;
    // The server's own log files, quoted when it fails to start.
    std::function<std::string()> ownLogs;
    std::chrono::milliseconds timeout{20000};
};

// Picks a free port, starts the peer and waits until it listens on that port.
// A port taken by someone else meanwhile is retried with another one. On
// failure the result carries the server's own messages.
testing::AssertionResult LaunchPeer(const PeerLaunch& peer, ProcessRunner& process, int* port);

// True once the process holds a listening socket on 127.0.0.1:port (or on any
// address), read from /proc: a stranger on the same port does not count.
bool ProcessListensOn(pid_t pid, int port);

}  // namespace testsupport
