// Whole downloads over HTTPS against nginx with certificates made here by a
// test CA: byte-exact transfers and resumes, refused certificates with their
// reasons, redirects between the two schemes, a stop during the handshake,
// and the traffic allowance.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "net/connection_pool.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_ca.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::NginxServer;
using testsupport::TestCa;

// A listening socket on loopback that never answers: a connect completes,
// the server's hello never comes.
struct SilentListener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int port = 0;
    int peer = -1;
    // Takes the connection and waits until the client's hello is in: the
    // client then waits inside its handshake.
    bool WaitForHello() {
        return testsupport::WaitUntil([&] {
            if (peer < 0) peer = ::accept(fd, nullptr, nullptr);
            int pending = 0;
            return peer >= 0 && ::ioctl(peer, FIONREAD, &pending) == 0 && pending > 0;
        });
    }
    SilentListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd, 4) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentListener() {
        if (peer >= 0) ::close(peer);
        if (fd >= 0) ::close(fd);
    }
};

class HttpsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(ca.Ok());
        // Only what a test names is trusted: not the machine's own store.
        const char* file = std::getenv("SSL_CERT_FILE");
        savedCertFile_ = file ? file : "";
        hadCertFile_ = file != nullptr;
        setenv("SSL_CERT_FILE", (root_ + "/no-such-store.pem").c_str(), 1);
        setenv("SSL_CERT_DIR", (root_ + "/no-such-folder").c_str(), 1);
    }
    void TearDown() override {
        if (hadCertFile_)
            setenv("SSL_CERT_FILE", savedCertFile_.c_str(), 1);
        else
            unsetenv("SSL_CERT_FILE");
        unsetenv("SSL_CERT_DIR");
        EngineTest::TearDown();
    }
    // nginx with TLS by a certificate of ca for localhost and 127.0.0.1.
    void StartSecure(NginxServer& web, const TestCa::Issued& site) {
        web.EnableTls(site.cert, site.key);
        ASSERT_TRUE(web.Start());
    }
    TestCa::Issued Site() { return ca.Issue("localhost", {"DNS:localhost", "IP:127.0.0.1", "IP:::1"}); }
    std::string Local(const std::string& name) { return testsupport::ReadFile(PathOf(name)); }

    TestCa ca;

private:
    std::string savedCertFile_;
    bool hadCertFile_ = false;
};

TEST_F(HttpsTest, DownloadsAndResumesByteExact) {
    NginxServer web;
    const std::string whole = web.PutRandomFile("f.bin", 700000, 11);
    const std::string part = web.PutRandomFile("part.bin", 400000, 12);
    StartSecure(web, Site());
    doc.http.CaFile = ca.CertFile();
    doc.general.BlockSize = 65536;

    CDownload fresh(web.Url("/f.bin").c_str());
    ASSERT_TRUE(RunToEnd(fresh));
    EXPECT_EQ(fresh.GetState(), kStateOk) << LogOf(fresh);
    EXPECT_TRUE(Local("f.bin") == whole);
    EXPECT_NE(LogOf(fresh).find("Secure connection (TLSv1."), std::string::npos) << LogOf(fresh);

    ASSERT_TRUE(testsupport::WriteFile(PathOf("part.bin"), part.substr(0, 150001)));
    CDownload resumed(web.Url("/part.bin").c_str());
    Own(resumed, "part.bin");
    ASSERT_TRUE(RunToEnd(resumed));
    EXPECT_EQ(resumed.GetState(), kStateOk) << LogOf(resumed);
    EXPECT_EQ(resumed.Record().GetTotalSize(), 400000);
    EXPECT_TRUE(Local("part.bin") == part);
    const std::string resume = "\"GET /part.bin HTTP/1.0\" 206 249999 range=\"bytes=150001-\"";
    EXPECT_NE(web.AccessLogWith(resume).find(resume), std::string::npos) << web.AccessLog();
    // The Host header names the port, which is not 443.
    EXPECT_NE(LogOf(resumed).find("Host: 127.0.0.1:" + std::to_string(web.Port())), std::string::npos);
}

// A kept connection carries its TLS session: the next download to the
// server makes no handshake.
TEST_F(HttpsTest, KeptConnectionsKeepTheirSecureSession) {
    CConnectionPool::Shared().CloseAll();
    NginxServer web;
    const std::string first = web.PutRandomFile("a.bin", 300000, 13);
    const std::string second = web.PutRandomFile("b.bin", 200000, 14);
    StartSecure(web, Site());
    doc.http.CaFile = ca.CertFile();
    doc.http.KeepAlive = 1;
    CDownload a(web.Url("/a.bin").c_str());
    ASSERT_TRUE(RunToEnd(a));
    CDownload b(web.Url("/b.bin").c_str());
    ASSERT_TRUE(RunToEnd(b));
    CConnectionPool::Shared().CloseAll();
    EXPECT_EQ(b.GetState(), kStateOk) << LogOf(b);
    EXPECT_TRUE(Local("a.bin") == first);
    EXPECT_TRUE(Local("b.bin") == second);
    EXPECT_NE(LogOf(b).find("Reusing the open connection"), std::string::npos) << LogOf(b);
    EXPECT_EQ(LogOf(b).find("Secure connection ("), std::string::npos) << LogOf(b);
    const std::string access = web.AccessLogWith("/b.bin");
    const std::size_t at = access.find("connection=");
    ASSERT_NE(at, std::string::npos) << access;
    const std::string connection = access.substr(at, access.find('\n', at) - at);
    EXPECT_EQ(CountOf(access, connection + "\n"), 2) << access;
}

TEST_F(HttpsTest, TrustComesFromTheEnvironmentOrACaFolder) {
    NginxServer web;
    const std::string body = web.PutRandomFile("f.bin", 20000, 13);
    StartSecure(web, Site());
    struct Case {
        const char* what;
        std::function<void()> trust;
    } cases[] = {
        {"SSL_CERT_FILE", [&] { setenv("SSL_CERT_FILE", ca.CertFile().c_str(), 1); }},
        {"CaFolder", [&] { doc.http.CaFolder = ca.HashedFolder(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.trust();
        CDownload d(web.Url("/f.bin").c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_TRUE(Local("f.bin") == body);
        ASSERT_EQ(::unlink(PathOf("f.bin").c_str()), 0);
        setenv("SSL_CERT_FILE", (root_ + "/no-such-store.pem").c_str(), 1);
        doc.http.CaFolder.clear();
    }
}

TEST_F(HttpsTest, AnUnreadableCaFileIsLoggedByEveryDownload) {
    NginxServer web;
    web.PutRandomFile("f.bin", 1000, 17);
    StartSecure(web, Site());
    doc.http.CaFile = root_ + "/missing-ca.pem";
    for (int run = 0; run < 2; ++run) {
        CDownload d(web.Url("/f.bin").c_str());
        ASSERT_TRUE(RunToEnd(d));
        const std::string log = LogOf(d);
        EXPECT_EQ(d.GetState(), kStateError) << log;
        EXPECT_NE(log.find("Can't read the trusted certificates in " + doc.http.CaFile + ": "), std::string::npos)
            << log;
        EXPECT_NE(log.find("refused: the certificate is not trusted"), std::string::npos) << log;
    }
}

TEST_F(HttpsTest, RefusedCertificatesEndInErrorWithTheReason) {
    TestCa stranger("Stranger CA");
    struct Case {
        const char* what;
        TestCa::Issued site;
        std::string reason;
    } cases[] = {
        {"wrong name", ca.Issue("other.example", {"DNS:other.example", "DNS:www.other.example"}),
         "the certificate is for \"other.example\", \"www.other.example\", not for \"127.0.0.1\""},
        {"expired", ca.Issue("localhost", {"IP:127.0.0.1"}, -30, -2), "the certificate has expired (valid until "},
        {"untrusted", stranger.Issue("localhost", {"IP:127.0.0.1"}),
         "the certificate is not trusted: its issuer O = Halvo tests, CN = Stranger CA is not among"},
    };
    doc.http.CaFile = ca.CertFile();
    doc.general.TryCount = 5;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        NginxServer web;
        web.PutRandomFile("f.bin", 1000, 14);
        StartSecure(web, c.site);
        CDownload d(web.Url("/f.bin").c_str());
        ASSERT_TRUE(RunToEnd(d));
        const std::string log = LogOf(d);
        EXPECT_EQ(d.GetState(), kStateError) << log;
        EXPECT_NE(log.find("Certificate of 127.0.0.1 refused: " + c.reason), std::string::npos) << log;
        // Final at once: no further attempt, and nothing was asked of the server.
        EXPECT_EQ(CountOf(log, "Attempt N"), 1) << log;
        EXPECT_EQ(web.AccessLog().find("GET"), std::string::npos);
        EXPECT_NE(::access(PathOf("f.bin").c_str(), F_OK), 0);
    }
}

TEST_F(HttpsTest, AServerThatHangsUpDuringTheHandshakeIsTriedAgain) {
    // Not a refusal: the next attempt may find the server well.
    testsupport::ScriptedServer server(testsupport::Script().Expect("\x16").Close());
    doc.general.TryCount = 2;
    CDownload d(("https://127.0.0.1:" + std::to_string(server.Port()) + "/f.bin").c_str());
    ASSERT_TRUE(RunToEnd(d));
    const std::string log = LogOf(d);
    EXPECT_EQ(d.GetState(), kStateError) << log;
    EXPECT_EQ(CountOf(log, "Attempt N"), 2) << log;
    EXPECT_EQ(CountOf(log, "Secure connection to 127.0.0.1 failed: unexpected eof while reading"), 2) << log;
    EXPECT_EQ(server.ConnectionCount(), 2);
}

TEST_F(HttpsTest, RedirectsBetweenTheSchemes) {
    NginxServer secure;
    const std::string body = secure.PutRandomFile("f.bin", 30000, 15);
    StartSecure(secure, Site());
    NginxServer plain;
    plain.PutFile("g.bin", body);
    plain.AddServerConfig("location = /to-secure { return 302 " + secure.Url("/f.bin") + "; }");
    ASSERT_TRUE(plain.Start());
    doc.http.CaFile = ca.CertFile();

    CDownload up(plain.Url("/to-secure").c_str());
    ASSERT_TRUE(RunToEnd(up));
    EXPECT_EQ(up.GetState(), kStateOk) << LogOf(up);
    EXPECT_TRUE(Local("f.bin") == body);
    EXPECT_NE(secure.AccessLogWith("/f.bin").find("referer=\"Halvo/1.3.0.157\""), std::string::npos);

    // nginx cannot name the other server's port in its own configuration
    // before both run, so the way down is checked with a Location to a
    // plain server started for it.
    NginxServer secure2;
    secure2.AddServerConfig("location = /to-plain { return 302 " + plain.Url("/g.bin") + "; }");
    StartSecure(secure2, Site());
    CDownload down(secure2.Url("/to-plain").c_str());
    ASSERT_TRUE(RunToEnd(down));
    const std::string log = LogOf(down);
    EXPECT_EQ(down.GetState(), kStateOk) << log;
    EXPECT_NE(log.find("Redirected from a secure address to an insecure one: " + plain.Url("/g.bin")),
              std::string::npos)
        << log;
    // No Referer at all on the way down; the way up sent the program's own.
    const std::string line = "/g.bin HTTP/1.0\" 206 30000 range=\"bytes=0-\" "
                             "ua=\"Halvo version 1.3.0 (build 157)\" referer=\"-\"";
    EXPECT_NE(plain.AccessLogWith(line).find(line), std::string::npos) << plain.AccessLog();
}

TEST_F(HttpsTest, StopBreaksOffAHandshakeThatGetsNoAnswer) {
    SilentListener silent;
    ASSERT_GT(silent.port, 0);
    const int port = silent.port;

    doc.http.HttpTimeout = 60;
    CDownload d(("https://127.0.0.1:" + std::to_string(port) + "/f.bin").c_str());
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(silent.WaitForHello());
    d.Pause();
    // The wait ends well before the 60 s time-out could end the handshake.
    ASSERT_TRUE(WaitEnded(d, std::chrono::seconds(20)));
    EXPECT_EQ(d.GetState(), kStatePause) << LogOf(d);
    EXPECT_EQ(LogOf(d).find("Error ["), std::string::npos) << LogOf(d);
}

TEST_F(HttpsTest, TheTimeOutBreaksOffAHandshakeThatGetsNoAnswer) {
    SilentListener silent;
    ASSERT_GT(silent.port, 0);
    doc.http.HttpTimeout = 1;
    doc.general.TryCount = 1;
    CDownload d(("https://127.0.0.1:" + std::to_string(silent.port) + "/f.bin").c_str());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunToEnd(d, std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    const std::string log = LogOf(d);
    EXPECT_EQ(d.GetState(), kStateError) << log;
    EXPECT_NE(log.find("Timeout while reading from socket"), std::string::npos) << log;
    EXPECT_NE(log.find("Number of attempts excided limit"), std::string::npos) << log;  // a time-out is retried
}

TEST_F(HttpsTest, EveryPlainByteGoesThroughTheAllowance) {
    NginxServer web;
    const std::string body = web.PutRandomFile("f.bin", 600000, 16);
    StartSecure(web, Site());
    doc.http.CaFile = ca.CertFile();
    doc.general.BlockSize = 650000;
    // A cooperative limit of 400000 bytes a second, granted ten times a second.
    constexpr std::int64_t kStep = 40000;
    SetTrafficAllowance(kStep);
    std::atomic<std::int64_t> granted{kStep};
    std::atomic<bool> done{false};
    std::thread refill([&] {
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            AddTrafficAllowance(kStep);
            granted += kStep;
        }
    });
    const std::int64_t before = GetTotalBytesReceived();
    CDownload d(web.Url("/f.bin").c_str());
    const bool ended = RunToEnd(d, std::chrono::seconds(30));
    done = true;
    refill.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(Local("f.bin") == body);
    const std::int64_t received = GetTotalBytesReceived() - before;
    EXPECT_GE(received, 600000);
    EXPECT_LT(received, 601000);  // the body and its header block, no TLS overhead
    // Nothing escaped the allowance: what is left is what was granted less
    // what came in, so the rate never rose above the limit.
    EXPECT_EQ(GetTrafficAllowance(), granted.load() - received);
    SetTrafficAllowance(-1);
}

}  // namespace
}  // namespace enginetest
