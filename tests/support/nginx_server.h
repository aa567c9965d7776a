#pragma once
// nginx serving static files from a temporary docroot on 127.0.0.1 and a free
// port, in one foreground process whose pid file, logs and temp folders all
// live in its own temporary folder. Range requests work as nginx has them.
//
//   NginxServer web;
//   std::string body = web.PutRandomFile("f.bin", 100000);
//   web.AddServerConfig("location = /moved { return 302 /f.bin; }");
//   ASSERT_TRUE(web.Start());

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

class NginxServer {
public:
    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Configuration text inside the server block / the http block (before Start).
    void AddServerConfig(const std::string& text);
    void AddHttpConfig(const std::string& text);
    // A location that asks for Basic authentication with one user.
    void AddBasicAuthLocation(const std::string& location, const std::string& user,
                              const std::string& password, const std::string& realm = "Halvo test");

    // Files under the docroot (name relative to it); return the path on disk.
    std::string PutFile(const std::string& name, std::string_view content);
    // N pseudo-random bytes (RandomBytes(size, seed)); returns the content.
    std::string PutRandomFile(const std::string& name, std::size_t size, std::uint32_t seed = 1);
    // A sparse file (e.g. 5 GiB) holding the patches at their offsets, zeros elsewhere.
    std::string PutSparseFile(const std::string& name, std::int64_t size,
                              const std::vector<std::pair<std::int64_t, std::string>>& patches);

    testing::AssertionResult Start();
    void Stop();

    int Port() const { return port_; }
    std::string HostPort() const;
    std::string Url(const std::string& path = "/") const;
    std::string Docroot() const { return dir_ / "docroot"; }
    pid_t Pid() const { return process_.Pid(); }
    // One line per request: address "request" status bytes range="..." ua="..." referer="..."
    std::string AccessLog() const;
    std::string ErrorLog() const;

private:
    std::string WriteConfig(int port);

    TempDir dir_{"halvo-nginx"};
    ProcessRunner process_;
    std::string serverConfig_;
    std::string httpConfig_;
    int port_ = 0;
    int htpasswdCount_ = 0;
};

}  // namespace testsupport
