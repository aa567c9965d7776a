/*
 * Starts a server and judges from the kernel's socket tables, not by connecting, when it is ready.
 * LaunchPeer picks a port, lets the peer write its configuration for it, starts the process and
 * polls ProcessListensOn, which matches listening sockets against the process's open descriptors.
 * A failed start quotes the logs, and only a port found in use leads to another attempt, up to
 * four in all.
 */
#include "tests/support/peer_launch.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/socket_io.h"

namespace testsupport {

namespace {

// Inodes of the sockets listening on the port on loopback or any address,
// from /proc/net/tcp and tcp6.
std::set<std::string> ListeningInodes(int port)
{
    std::set<std::string> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    char want[8];
    // The tables end a local address with the port in four upper-case hex digits, so 8080 is
    // looked for as ":1F90".
    std::snprintf(want, sizeof want, ":%04X", port & 0xFFFF);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string sl, local, remote, state, queues, timer, retr, uid, timeout, inode;
        if (!(fields >> sl >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> inode))
            continue;
        bool loopbackOrAny = local.rfind("0100007F:", 0) == 0 || local.rfind("00000000:", 0) == 0 ||
                             local.rfind("00000000000000000000000001000000:", 0) == 0 ||
                             local.rfind("00000000000000000000000000000000:", 0) == 0;
        // 0A is the listening state. The inode is stored in the form of the links in /proc/PID/fd,
        // ready for a plain string comparison.
        if (state == "0A" && loopbackOrAny && local.size() >= 5 && local.compare(local.size() - 5, 5, want) == 0)
            inodes.insert("socket:[" + inode + "]");
    }
    }
    return inodes;
}

std::string Quote(const std::string& text)
{
    if (text.empty())
        return "  (empty)\n";
    std::string out;
    // Only the last 8000 bytes are quoted, so the first line shown may begin in the middle.
    std::istringstream in(text.size() > 8000 ? text.substr(text.size() - 8000) : text);
    for (std::string line; std::getline(in, line);)
        out += "  | " + line + "\n";
    return out;
}

}  // namespace

bool ProcessListensOn(pid_t pid, int port)
{
    std::set<std::string> inodes = ListeningInodes(port);
    if (inodes.empty())
        return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        // A descriptor can be closed between the listing and this read; it is then skipped.
        std::error_code linkError;
        std::string target = std::filesystem::read_symlink(entry.path(), linkError).string();
        if (!linkError && inodes.count(target))
            return true;
    }
    return false;
}

testing::AssertionResult LaunchPeer(const PeerLaunch& peer, ProcessRunner& process, int* port)
{
    std::string why;
    for (int attempt = 0; attempt < 4; ++attempt) {
        *port = FreePort();
        if (*port == 0)
            return testing::AssertionFailure() << "no free port for " << peer.name;
        // ProcessRunner appends to the log, so without this an "in use" from the previous attempt
        // would be found again below.
        std::ofstream(peer.logPath, std::ios::trunc).close();
        PeerCommand cmd = peer.prepare(*port);
        std::string program = cmd.program.find('/') == std::string::npos ? FindProgram(cmd.program) : cmd.program;
        if (program.empty())
            return testing::AssertionFailure()
                   << peer.name << " is not installed (" << cmd.program << " not found; Debian package "
                   << peer.package << ")";
        std::string error;
        if (!process.Start(program, cmd.args, peer.logPath, cmd.env, &error))
            return testing::AssertionFailure() << peer.name << ": " << error;

        auto deadline = Clock::now() + peer.timeout;
        while (process.Running() && !ProcessListensOn(process.Pid(), *port) && Clock::now() < deadline)
            Pause(-1, std::chrono::milliseconds(20));
        // Asked once more because the loop also ends on exit or time-out; a server that began
        // listening right at the deadline still counts.
        if (process.Running() && ProcessListensOn(process.Pid(), *port))
            return testing::AssertionSuccess();

        // Must be read before Stop, after which a time-out would look like an exit.
        bool timedOut = process.Running();
        process.Stop();
        std::string logs = process.LogText() + (peer.ownLogs ? peer.ownLogs() : std::string());
        why = timedOut ? " did not listen on port " + std::to_string(*port) + " in time"
                       : " exited with code " + std::to_string(process.ExitCode().value_or(-1));
        why = peer.name + why + "; its messages:\n" + Quote(logs);
        if (timedOut || logs.find("in use") == std::string::npos)
            break;  // only a lost race for the port is worth another try
    }
    return testing::AssertionFailure() << why;
}

}  // namespace testsupport
