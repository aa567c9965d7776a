/*
 * Runs ftp_server.py under python3 as a child process, with the options turned into its command
 * line. Launch supplies the port to the prepare callback, which picks the passive range, empties
 * the command log and builds the arguments. The script writes the client's commands to a file in
 * the temporary folder, and Commands() reads them back from there. Url() depends on the port found
 * by Launch, so it is useful only after Start.
 */
#include "tests/support/ftp_server.h"

#include <filesystem>
#include <random>
#include <sstream>

#include "tests/support/test_files.h"

namespace testsupport {

// LoopbackPeer is the first base, so dir_ exists by the time ServedFolder gets a path inside it.
// Swapping the bases would break this.
FtpServer::FtpServer(FtpServerOptions options)
    : LoopbackPeer("halvo-ftp"), ServedFolder(dir_ / "root"), options_(std::move(options))
{
}

testing::AssertionResult FtpServer::Start()
{
    const std::string script = std::string(HALVO_TESTSUPPORT_DIR) + "/ftp_server.py";
    PeerLaunch peer;
    peer.name = "pyftpdlib FTP server";
    peer.package = "python3-pyftpdlib";
    peer.logPath = dir_ / "ftp.out";
    // A retry on another port can call this again; each call then draws a new range and starts
    // with an empty command log.
    peer.prepare = [this, script](int port) {
        // A random range per server, so that servers of tests run in parallel
        // rarely meet; pyftpdlib takes any free port when its range is busy.
        static std::mt19937 pick(std::random_device{}());
        // Ranges are 16 ports wide and start at multiples of 16 from 20000, so two of them are
        // either identical or disjoint. A draw of 3 gives 20048-20063, the highest, 1999, gives
        // 51984-51999.
        int first = 20000 + static_cast<int>(pick() % 2000) * 16;
        passive_ = {first, first + 15};
        WriteFile(dir_ / "commands.log", "");
        PeerCommand cmd{"/usr/bin/python3",
                        {"-u", script, "--port", std::to_string(port), "--root", Root(), "--command-log",
                         dir_ / "commands.log", "--passive-ports",
                         std::to_string(passive_.first) + "-" + std::to_string(passive_.second)},
                        {{"PYTHONDONTWRITEBYTECODE", "1"}}};
        if (!options_.user.empty()) {
            cmd.args.insert(cmd.args.end(), {"--user", options_.user, "--password", options_.password});
        }
        if (options_.anonymous)
            cmd.args.push_back("--anonymous");
        if (options_.permitForeignAddresses)
            cmd.args.push_back("--permit-foreign-addresses");
        if (options_.permitPrivilegedPorts)
            cmd.args.push_back("--permit-privileged-ports");
        if (options_.ipv6)
            cmd.args.insert(cmd.args.end(), {"--address", "::1"});
        if (options_.maxLogins > 0)
            cmd.args.insert(cmd.args.end(), {"--max-logins", std::to_string(options_.maxLogins)});
        // cutAfter has no effect by itself: it is passed only when cutTransfers is positive.
        if (options_.cutTransfers > 0)
            cmd.args.insert(cmd.args.end(), {"--cut-transfers", std::to_string(options_.cutTransfers), "--cut-after",
                                             std::to_string(options_.cutAfter)});
        if (options_.noRest) cmd.args.push_back("--no-rest");
        if (options_.rate > 0) cmd.args.insert(cmd.args.end(), {"--rate", std::to_string(options_.rate)});
        return cmd;
    };
    // Checked before launching so that the message names python3, not the pyftpdlib package in
    // peer.package.
    if (!std::filesystem::exists("/usr/bin/python3"))
        return testing::AssertionFailure() << "FTP server: /usr/bin/python3 is missing (Debian package python3)";
    testing::AssertionResult started = Launch(peer);
    // The interpreter starts even without the module, so its absence shows only in the process
    // output.
    if (!started && Log().find("No module named 'pyftpdlib'") != std::string::npos)
        return testing::AssertionFailure() << "FTP server: pyftpdlib is not installed (Debian package "
                                           << peer.package << ")\n" << started.message();
    return started;
}

std::string FtpServer::Url(const std::string& path, bool withLogin) const
{
    // User, password and path go in as they are; nothing is percent-encoded here.
    std::string login = withLogin ? options_.user + ":" + options_.password + "@" : "";
    const std::string host = options_.ipv6 ? "[::1]:" + std::to_string(port_) : HostPort();
    return "ftp://" + login + host + (path.empty() || path[0] != '/' ? "/" : "") + path;
}

std::vector<std::string> FtpServer::Commands() const
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(dir_ / "commands.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace testsupport
