// HTTPS through an HTTP proxy (tinyproxy): the CONNECT tunnel with the
// proxy's login, its refusals, and no rollback of a tunnel's bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include "text/base64.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/http_proxy.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_ca.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::HttpProxy;
using testsupport::NginxServer;
using testsupport::TestCa;

// Runs HTTPS downloads from a local nginx through tinyproxy and judges them by the program's log,
// the local file and nginx's access log. SetUp starts the TLS server with a 300000 byte f.bin and
// switches the proxy on, but sets no proxy address: a test starts a proxy of its own and enters
// its address before it runs a download. The body put on the server is also the reference for
// whole, resumed and cut local files.
class HttpsProxyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so nothing runs without a CA or
        // a server.
        ASSERT_TRUE(ca.Ok());
        const TestCa::Issued site = ca.Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
        body = web.PutRandomFile("f.bin", 300000, 31);
        web.EnableTls(site.cert, site.key);
        ASSERT_TRUE(web.Start());
        doc.http.CaFile = ca.CertFile();
        doc.proxy.UseHttpProxy = 1;
    }
    std::string Local(const std::string& name) { return testsupport::ReadFile(PathOf(name)); }

    TestCa ca;
    NginxServer web;
    std::string body;
};

TEST_F(HttpsProxyTest, TunnelCarriesTheProxyLoginAndTheServersOwnRequest) {
    HttpProxy proxy;
    proxy.RequireBasicAuth("bob", "secret");
    ASSERT_TRUE(proxy.Start());
    doc.proxy.HttpProxyAddress = proxy.HostPort();
    doc.proxy.HttpUserName = "bob";
    doc.proxy.HttpPassword = "secret";
    ASSERT_TRUE(testsupport::WriteFile(PathOf("f.bin"), body.substr(0, 100000)));

    CDownload d(web.Url("/f.bin").c_str());
    Own(d, "f.bin");
    ASSERT_TRUE(RunToEnd(d));
    const std::string log = LogOf(d);
    EXPECT_EQ(d.GetState(), kStateOk) << log << proxy.Log();
    EXPECT_TRUE(Local("f.bin") == body);
    const std::string authority = "127.0.0.1:" + std::to_string(web.Port());
    EXPECT_NE(log.find("CONNECT " + authority + " HTTP/1.1\nHost: " + authority), std::string::npos) << log;
    EXPECT_NE(log.find("Proxy-Authorization: Basic ********"), std::string::npos) << log;
    // Base64 is only an encoding: the encoded login in the log would give the password away like
    // plain text.
    EXPECT_EQ(log.find(EncodeBase64("bob:secret")), std::string::npos);
    // Inside the tunnel: the server's own form of the request, without the
    // proxy's credentials, resumed with a range.
    EXPECT_NE(log.find("GET /f.bin HTTP/1.0"), std::string::npos) << log;
    EXPECT_EQ(CountOf(log, "Proxy-Authorization"), 1) << log;
    // 300000 bytes less the 100000 planted above leave 200000, and the range begins at the first
    // missing byte, offset 100000.
    const std::string resumed = "\"GET /f.bin HTTP/1.0\" 206 200000 range=\"bytes=100000-\"";
    EXPECT_NE(web.AccessLogWith(resumed).find(resumed), std::string::npos) << web.AccessLog();
    EXPECT_NE(proxy.Log().find("CONNECT"), std::string::npos) << proxy.Log();
}

TEST_F(HttpsProxyTest, RefusedTunnelsEndInErrorWithTheProxysStatusLine) {
    // ConnectPort 443 permits tunnels to that port alone, and nginx listens on another; BasicAuth
    // asks for a login while the user is empty. A null message means that only the status is
    // checked.
    struct Case {
        const char* what;
        const char* config;  // tinyproxy lines
        const char* user;
        const char* status;   // of the proxy's answer
        const char* message;  // a line of the log
    } cases[] = {
        {"port not allowed", "ConnectPort 443", "", " 403 ", nullptr},
        {"login missing", "BasicAuth bob secret", "", " 407 ", "Proxy authentication required"},
    };
    // Room for further attempts, so that the single one counted below shows a final refusal and
    // not an exhausted limit.
    doc.general.TryCount = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpProxy proxy;
        proxy.AddConfig(c.config);
        ASSERT_TRUE(proxy.Start());
        doc.proxy.HttpProxyAddress = proxy.HostPort();
        doc.proxy.HttpUserName = c.user;
        CDownload d(web.Url("/f.bin").c_str());
        ASSERT_TRUE(RunToEnd(d));
        const std::string log = LogOf(d);
        EXPECT_EQ(d.GetState(), kStateError) << log;
        const std::string refused = "Proxy refused the tunnel to 127.0.0.1:" + std::to_string(web.Port()) + ": HTTP/1.";
        const std::size_t at = log.find(refused);
        // ASSERT, because npos would wrap round in the sum below and compare unrelated text.
        ASSERT_NE(at, std::string::npos) << log;
        // The searched text stops before the minor version digit; the 1 skips that digit, so from
        // "HTTP/1.0 403 " the five characters are " 403 ".
        EXPECT_EQ(log.substr(at + refused.size() + 1, 5), c.status) << log;
        if (c.message) {
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
        }
        EXPECT_EQ(CountOf(log, "Attempt N"), 1) << log;  // final: the proxy will say the same again
        EXPECT_EQ(web.AccessLog().find("GET"), std::string::npos);
    }
}

// A stopped download keeps every byte that came through a tunnel (the proxy
// cannot write into it); the same through the proxy without TLS is cut back.
TEST_F(HttpsProxyTest, NoRollbackOfATunnelsBytes) {
    HttpProxy proxy;
    ASSERT_TRUE(proxy.Start());
    NginxServer plain;
    plain.PutFile("f.bin", body);
    ASSERT_TRUE(plain.Start());
    doc.proxy.HttpProxyAddress = proxy.HostPort();
    doc.proxy.Rollback = 5000;
    doc.general.BlockSize = 4096;
    for (const bool secure : {true, false}) {
        SCOPED_TRACE(secure ? "https" : "http");
        CDownload d((secure ? web : plain).Url("/f.bin").c_str());
        StopHalfway(d);
        const std::string local = Local("f.bin");
        EXPECT_TRUE(local == body.substr(0, local.size()));
        // Both sides are booleans: the rollback line must be missing with TLS and present without
        // it.
        EXPECT_EQ(LogOf(d).find("Roolback: strip last") == std::string::npos, secure) << LogOf(d);
        // The bounds differ by the rollback: 40000 less 5000 is 35000. They also keep an empty
        // file from passing the prefix comparison.
        EXPECT_GE(local.size(), secure ? 40000u : 35000u);
        ASSERT_EQ(::unlink(PathOf("f.bin").c_str()), 0);
    }
}

}  // namespace
}  // namespace enginetest
