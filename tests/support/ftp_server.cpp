#include "tests/support/ftp_server.h"

#include <filesystem>
#include <random>
#include <sstream>

#include "tests/support/peer_launch.h"
#include "tests/support/test_files.h"

namespace testsupport {

FtpServer::FtpServer(FtpServerOptions options) : options_(std::move(options))
{
    std::error_code ec;
    std::filesystem::create_directories(Root(), ec);
}

FtpServer::~FtpServer()
{
    Stop();
}

std::string FtpServer::PutFile(const std::string& name, std::string_view content)
{
    std::string path = Root() + "/" + name;
    WriteFile(path, content);
    return path;
}

std::string FtpServer::PutRandomFile(const std::string& name, std::size_t size, std::uint32_t seed)
{
    std::string content = RandomBytes(size, seed);
    PutFile(name, content);
    return content;
}

std::string FtpServer::PutSparseFile(const std::string& name, std::int64_t size,
                                     const std::vector<std::pair<std::int64_t, std::string>>& patches)
{
    std::string path = Root() + "/" + name;
    WriteSparseFile(path, size, patches);
    return path;
}

testing::AssertionResult FtpServer::Start()
{
    if (!dir_.Valid())
        return testing::AssertionFailure() << "FTP server: cannot create a temporary folder";
    const std::string script = std::string(HALVO_TESTSUPPORT_DIR) + "/ftp_server.py";
    PeerLaunch peer;
    peer.name = "pyftpdlib FTP server";
    peer.package = "python3-pyftpdlib";
    peer.logPath = dir_ / "ftp.out";
    peer.prepare = [this, script](int port) {
        // A random range per server, so that servers of tests run in parallel
        // rarely meet; pyftpdlib takes any free port when its range is busy.
        static std::mt19937 pick(std::random_device{}());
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
        return cmd;
    };
    if (!std::filesystem::exists("/usr/bin/python3"))
        return testing::AssertionFailure() << "FTP server: /usr/bin/python3 is missing (Debian package python3)";
    testing::AssertionResult started = LaunchPeer(peer, process_, &port_);
    if (!started && Log().find("No module named 'pyftpdlib'") != std::string::npos)
        return testing::AssertionFailure() << "FTP server: pyftpdlib is not installed (Debian package "
                                           << peer.package << ")\n" << started.message();
    return started;
}

void FtpServer::Stop()
{
    process_.Stop();
}

std::string FtpServer::Url(const std::string& path, bool withLogin) const
{
    std::string login = withLogin ? options_.user + ":" + options_.password + "@" : "";
    return "ftp://" + login + HostPort() + (path.empty() || path[0] != '/' ? "/" : "") + path;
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
