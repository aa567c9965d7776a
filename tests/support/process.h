#pragma once
// Child processes of a test: started with posix_spawn, output to a log file,
// stopped by their own pid only (SIGTERM, a bounded wait, then SIGKILL).

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace testsupport {

using EnvList = std::vector<std::pair<std::string, std::string>>;

class ProcessRunner {
public:
    using ms = std::chrono::milliseconds;

    ProcessRunner() = default;
    ~ProcessRunner();
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    // Starts program (searched in PATH unless it has a '/') with args (without
    // argv[0]); stdout and stderr are appended to logPath, stdin is /dev/null,
    // env adds to (or replaces in) this process's environment. Only stdin,
    // stdout and stderr are inherited.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::string& logPath, const EnvList& env = {}, std::string* error = nullptr);

    pid_t Pid() const { return pid_; }
    // Reaps the child when it has ended.
    bool Running();
    // Waits for the child to end by itself.
    bool WaitExit(ms timeout);
    // The exit code, or 128 + signal number; empty while running or never started.
    std::optional<int> ExitCode() const { return exitCode_; }
    // SIGTERM, then SIGKILL after the grace time. Safe to call more than once.
    void Stop(ms grace = ms(3000));

    const std::string& LogPath() const { return logPath_; }
    std::string LogText() const;

private:
    bool Reap(bool block);

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    std::string logPath_;
};

// A port on 127.0.0.1 that was free a moment ago.
int FreePort();
// Polls until 127.0.0.1:port accepts a connection; gives up early when the
// watched process has ended.
bool WaitForPort(int port, std::chrono::milliseconds timeout, ProcessRunner* watch = nullptr);
// Full path of an executable found in PATH or the sbin folders, else "".
std::string FindProgram(const std::string& name);

}  // namespace testsupport
