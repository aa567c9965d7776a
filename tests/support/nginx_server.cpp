/*
 * Gathers configuration fragments as text, writes them into one nginx.conf at start, and reads
 * back the logs nginx leaves in the temporary folder. The Add and Enable methods only change
 * strings that WriteConfig later puts in place, so they must be called before Start. Launch hands
 * the port to the prepare callback, which writes the file and returns the command. Url() uses the
 * same TLS and IPv6 settings as the listen line, so the two agree.
 */
#include "tests/support/nginx_server.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "tests/support/test_files.h"

namespace testsupport {

NginxServer::NginxServer() : LoopbackPeer("halvo-nginx"), ServedFolder(dir_ / "docroot")
{
    std::error_code ec;
    // nginx creates the last folder of a temp path but not its parents, so "tmp" has to exist
    // beforehand.
    std::filesystem::create_directories(dir_ / "tmp", ec);
}

void NginxServer::AddServerConfig(const std::string& text)
{
    // The text goes in verbatim, so the caller supplies the semicolons and braces.
    serverConfig_ += "        " + text + "\n";
}

void NginxServer::AddHttpConfig(const std::string& text)
{
    httpConfig_ += "    " + text + "\n";
}

// The counter gives each call a password file of its own (htpasswd1, htpasswd2), so locations can
// have different users. The realm is placed between double quotes unescaped and must not contain
// one.
void NginxServer::AddBasicAuthLocation(const std::string& location, const std::string& user,
                                       const std::string& password, const std::string& realm)
{
    // nginx reads "{PLAIN}" entries, so no hashing library is needed here.
    std::string file = dir_ / ("htpasswd" + std::to_string(++htpasswdCount_));
    WriteFile(file, user + ":{PLAIN}" + password + "\n");
    AddServerConfig("location " + location + " { auth_basic \"" + realm + "\"; auth_basic_user_file " + file + "; }");
}

std::string NginxServer::WriteConfig(int port)
{
    const std::string d = dir_.Path();
    std::string conf;
    // With no daemon and no master, the pid that was started is the one that listens, and stopping
    // it stops the whole server.
    conf += "daemon off;\nmaster_process off;\nworker_processes 1;\n";
    // As root nginx would otherwise look for its usual unprivileged user.
    if (geteuid() == 0)
        conf += "user root;\n";
    conf += "pid " + d + "/nginx.pid;\nerror_log " + d + "/error.log info;\n";
    conf += "events { worker_connections 128; }\n";
    conf += "http {\n";
    conf += "    log_format halvo '$remote_addr \"$request\" $status $body_bytes_sent "
            "range=\"$http_range\" ua=\"$http_user_agent\" referer=\"$http_referer\" connection=$connection';\n";
    conf += "    access_log " + d + "/access.log halvo;\n";
    // Without these lines nginx would use its built-in temp paths, which an ordinary user often
    // cannot write to.
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        conf += std::string("    ") + kind + "_temp_path " + d + "/tmp/" + kind + ";\n";
    conf += "    default_type application/octet-stream;\n";
    conf += httpConfig_;
    conf += "    server {\n";
    conf += std::string("        listen ") + (ipv6_ ? "[::1]:" : "127.0.0.1:") + std::to_string(port) +
            (tlsConfig_.empty() ? "" : " ssl") + ";\n";
    conf += tlsConfig_;
    conf += "        server_name localhost;\n";
    conf += "        root " + Root() + ";\n";
    conf += serverConfig_;
    conf += "    }\n}\n";
    std::string path = dir_ / "nginx.conf";
    WriteFile(path, conf);
    // Emptied for each attempt, so that ErrorLog() quotes only the latest one.
    WriteFile(dir_ / "error.log", "");
    return path;
}

testing::AssertionResult NginxServer::Start()
{
    PeerLaunch peer;
    peer.name = "nginx";
    peer.package = "nginx-light";
    peer.logPath = dir_ / "nginx.out";
    peer.prepare = [this](int port) {
        std::string conf = WriteConfig(port);
        // "-e" covers messages from before the configuration is read, which would otherwise go to
        // nginx's built-in log path.
        return PeerCommand{"nginx", {"-p", dir_.Path(), "-c", conf, "-e", dir_ / "error.log"}, {}};
    };
    peer.ownLogs = [this] { return ErrorLog(); };
    return Launch(peer);
}

void NginxServer::EnableTls(const std::string& certFile, const std::string& keyFile)
{
    tlsConfig_ = "        ssl_certificate " + certFile + ";\n        ssl_certificate_key " + keyFile + ";\n";
}

std::string NginxServer::Url(const std::string& path) const
{
    const std::string host = ipv6_ ? "[::1]:" + std::to_string(port_) : HostPort();
    return (tlsConfig_.empty() ? "http://" : "https://") + host + (path.empty() || path[0] != '/' ? "/" : "") + path;
}

std::string NginxServer::AccessLog() const
{
    return ReadFile(dir_ / "access.log");
}

// Looks once at once, then up to 250 times at 20 ms intervals, about 5 s in all. The log is
// returned even if the text never came, so the caller has to check for it.
std::string NginxServer::AccessLogWith(const std::string& text) const
{
    std::string log = AccessLog();
    for (int i = 0; i < 250 && log.find(text) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log = AccessLog();
    }
    return log;
}

std::string NginxServer::ErrorLog() const
{
    return ReadFile(dir_ / "error.log");
}

}  // namespace testsupport
