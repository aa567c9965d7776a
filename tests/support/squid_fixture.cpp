/*
 * Runs squid as a child process through the launch code inherited from LoopbackPeer. Start fills
 * in a launch description and passes it to Launch; its prepare callback receives a port, writes a
 * configuration for it and returns the command line. The log readers open files under the same
 * folder that the configuration names, so a path changed in one place must change in the other.
 */
#include "tests/support/squid_fixture.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "tests/support/test_files.h"

namespace testsupport {

SquidProxy::SquidProxy() : LoopbackPeer("halvo-squid") {}

testing::AssertionResult SquidProxy::Start()
{
    const std::string logs = dir_ / "logs";
    PeerLaunch peer;
    peer.name = "squid";
    peer.package = "squid";
    peer.logPath = dir_ / "squid.out";
    peer.timeout = std::chrono::milliseconds(30000);
    peer.prepare = [this, logs](int port) {
        // Started as root, squid writes its logs as its own user.
        mkdir(logs.c_str(), 0777);
        // The umask trims the mode given to mkdir (022 would leave 0755); chmod is not subject to
        // it.
        chmod(logs.c_str(), 0777);
        std::string conf;
        conf += "http_port 127.0.0.1:" + std::to_string(port) + "\n";
        conf += "acl halvo_client src 127.0.0.1/32\n";
        conf += "http_access allow halvo_client\n";
        // squid takes the first http_access rule that matches, so this one must stay below the
        // allow line.
        conf += "http_access deny all\n";
        conf += "cache deny all\n";
        conf += "access_log stdio:" + logs + "/access.log\n";
        conf += "cache_log " + logs + "/cache.log\n";
        conf += "cache_store_log none\n";
        conf += "pid_filename none\n";
        conf += "coredump_dir " + logs + "\n";
        conf += "netdb_filename none\n";
        conf += "icp_port 0\n";
        conf += "htcp_port 0\n";
        conf += "snmp_port 0\n";
        conf += "pinger_enable off\n";
        conf += "udp_incoming_address 127.0.0.1\n";
        conf += "udp_outgoing_address 127.0.0.1\n";
        conf += "dns_nameservers 127.0.0.1\n";
        conf += "shutdown_lifetime 0 seconds\n";
        conf += "logfile_rotate 0\n";
        conf += std::string("ftp_passive ") + (ftpPassive_ ? "on" : "off") + "\n";
        const std::string path = dir_ / "squid.conf";
        WriteFile(path, conf);
        return PeerCommand{"squid", {"-N", "-f", path}, {}};
    };
    peer.ownLogs = [this] { return CacheLog(); };
    return Launch(peer);
}

std::string SquidProxy::AccessLog() const
{
    return ReadFile(dir_ / "logs/access.log");
}

std::string SquidProxy::AccessLogWith(const std::string& text) const
{
    std::string log = AccessLog();
    // At most 250 pauses of 20 ms, about 5 seconds. The last log read is returned even if text
    // never appeared, so the caller still has to check it.
    for (int i = 0; i < 250 && log.find(text) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log = AccessLog();
    }
    return log;
}

std::string SquidProxy::CacheLog() const
{
    return ReadFile(dir_ / "logs/cache.log");
}

}  // namespace testsupport
