/*
 * Runs ftp-proxy on a loopback port with a configuration written for each launch. Start only
 * describes the peer; Launch, from the base class, works with the prepare and ownLogs callbacks,
 * which use this object's folder and default server.
 */
#include "tests/support/ftp_proxy_fixture.h"

#include "tests/support/test_files.h"

namespace testsupport {

FtpUserSiteProxy::FtpUserSiteProxy() : LoopbackPeer("halvo-ftpproxy") {}

void FtpUserSiteProxy::SetDefaultServer(const std::string& host, int port)
{
    defaultHost_ = host;
    defaultPort_ = port;
}

testing::AssertionResult FtpUserSiteProxy::Start()
{
    PeerLaunch peer;
    peer.name = "ftp-proxy";
    peer.package = "ftp-proxy";
    peer.logPath = dir_ / "ftp-proxy.out";
    // The port is an argument because the configuration must name it before the proxy starts. The
    // default server is read here too, so a later SetDefaultServer does not reach a configuration
    // already written.
    peer.prepare = [this](int port) {
        std::string conf;
        conf += "ServerType standalone\n";
        conf += "Listen 127.0.0.1\n";
        conf += "Port " + std::to_string(port) + "\n";
        conf += "AllowMagicUser yes\n";
        conf += "DestinationAddress " + defaultHost_ + "\n";
        conf += "DestinationPort " + std::to_string(defaultPort_) + "\n";
        conf += "LogDestination " + (dir_ / "ftp-proxy.log") + "\n";
        conf += "LogLevel DBG\n";
        conf += "PidFile " + (dir_ / "ftp-proxy.pid") + "\n";
        conf += "TimeOut 60\n";
        conf += "WelcomeString Halvo test proxy ready\n";
        const std::string path = dir_ / "ftp-proxy.conf";
        WriteFile(path, conf);
        // Starts the log empty, so Log() has a file to read and shows nothing from before this
        // launch.
        WriteFile(dir_ / "ftp-proxy.log", "");
        // -d: standalone, -n: stay in the foreground, so the pid is the listener's.
        return PeerCommand{"ftp-proxy", {"-d", "-n", "-f", path}, {}};
    };
    peer.ownLogs = [this] { return Log(); };
    return Launch(peer);
}

std::string FtpUserSiteProxy::Log() const
{
    return ReadFile(dir_ / "ftp-proxy.log");
}

}  // namespace testsupport
