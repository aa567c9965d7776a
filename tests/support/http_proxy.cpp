/*
 * Turns the lines collected before Start into a tinyproxy configuration and launches the server on
 * whichever port Launch picks. The prepare callback runs once per attempted port, so the file is
 * rebuilt each time, while extra_ is kept across attempts.
 */
#include "tests/support/http_proxy.h"

#include "tests/support/test_files.h"

namespace testsupport {

HttpProxy::HttpProxy() : LoopbackPeer("halvo-proxy") {}

void HttpProxy::RequireBasicAuth(const std::string& user, const std::string& password)
{
    AddConfig("BasicAuth " + user + " " + password);
}

void HttpProxy::AddConfig(const std::string& line)
{
    extra_ += line + "\n";
}

testing::AssertionResult HttpProxy::Start()
{
    PeerLaunch peer;
    peer.name = "tinyproxy";
    peer.package = "tinyproxy";
    peer.logPath = dir_ / "tinyproxy.out";
    peer.prepare = [this](int port) {
        std::string conf;
        conf += "Port " + std::to_string(port) + "\n";
        conf += "Listen 127.0.0.1\n";
        conf += "Allow 127.0.0.1\n";
        conf += "Timeout 60\n";
        conf += "MaxClients 32\n";
        conf += "LogFile \"" + (dir_ / "tinyproxy.log") + "\"\n";
        conf += "LogLevel Info\n";
        conf += "PidFile \"" + (dir_ / "tinyproxy.pid") + "\"\n";
        conf += extra_;
        std::string path = dir_ / "tinyproxy.conf";
        WriteFile(path, conf);
        // Gives Log() a file to read even if tinyproxy ends early, and empties it between
        // attempts, because LaunchPeer searches this text to decide on a retry.
        WriteFile(dir_ / "tinyproxy.log", "");
        return PeerCommand{"tinyproxy", {"-d", "-c", path}, {}};
    };
    peer.ownLogs = [this] { return Log(); };
    return Launch(peer);
}

std::string HttpProxy::Log() const
{
    return ReadFile(dir_ / "tinyproxy.log");
}

}  // namespace testsupport
