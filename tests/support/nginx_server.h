#pragma once
// nginx serving static files from a temporary docroot on 127.0.0.1 and a free
// port, in one foreground process whose pid file, logs and temp folders all
// live in its own temporary folder. Range requests work as nginx has them.
//
//   NginxServer web;
//   std::string body = web.PutRandomFile("f.bin", 100000);
//   web.AddServerConfig("location = /moved { return 302 /f.bin; }");
//   ASSERT_TRUE(web.Start());

#include <string>

#include <gtest/gtest.h>

#include "tests/support/loopback_peer.h"
#include "tests/support/served_folder.h"

namespace testsupport {

// Files go in with PutFile, PutRandomFile and PutSparseFile (ServedFolder).
class NginxServer : public LoopbackPeer, public ServedFolder {
public:
    NginxServer();

    // Configuration text inside the server block / the http block (before Start).
    void AddServerConfig(const std::string& text);
    void AddHttpConfig(const std::string& text);
    // A location that asks for Basic authentication with one user.
    void AddBasicAuthLocation(const std::string& location, const std::string& user,
                              const std::string& password, const std::string& realm = "Halvo test");

    // Before Start: serve HTTPS with this certificate and key (PEM files).
    void EnableTls(const std::string& certFile, const std::string& keyFile);
    // Before Start: listen on ::1 instead of 127.0.0.1.
    void ListenOnIpv6() { ipv6_ = true; }

    testing::AssertionResult Start();

    // "http://127.0.0.1:port/path", "https://..." with TLS, "[::1]" on IPv6.
    std::string Url(const std::string& path = "/") const;
    // One line per request: address "request" status bytes range="..." ua="..." referer="..."
    // connection=N (nginx's serial number of the connection)
    std::string AccessLog() const;
    // The access log once it holds text (bounded wait): nginx writes a
    // request's line when it has finished, a moment after the client ends.
    std::string AccessLogWith(const std::string& text) const;
    std::string ErrorLog() const;

private:
    std::string WriteConfig(int port);

    std::string tlsConfig_;
    bool ipv6_ = false;
    std::string serverConfig_;
    std::string httpConfig_;
    int htpasswdCount_ = 0;
};

}  // namespace testsupport
