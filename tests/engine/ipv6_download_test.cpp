// Downloads over IPv6 on ::1: nginx by HTTP and HTTPS with bracketed
// addresses, pyftpdlib with EPSV and EPRT.
#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"
#include "tests/support/ftp_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_ca.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::FtpServer;
using testsupport::NginxServer;
using testsupport::ReadFile;

// Resumes partly present files from servers on ::1 and checks that the result is byte-exact. Each
// test plants the start of the body under the local name and calls Own before the run, so the
// expected offsets follow from the size planted. The nginx test reads the address forms from the
// logs, the FTP test the commands its server received.
class Ipv6Test : public EngineTest {
protected:
    std::string Local(const std::string& name) { return ReadFile(PathOf(name)); }
};

TEST_F(Ipv6Test, NginxOnLoopbackByHttpAndHttps) {
    testsupport::TestCa ca;
    ASSERT_TRUE(ca.Ok());
    const auto site = ca.Issue("localhost", {"DNS:localhost", "IP:::1"});
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        NginxServer web;
        web.ListenOnIpv6();
        if (secure) web.EnableTls(site.cert, site.key);
        const std::string body = web.PutRandomFile("f.bin", 120000, 21);
        ASSERT_TRUE(web.Start());
        doc.http.CaFile = ca.CertFile();
        const std::string url = web.Url("/f.bin");
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        ASSERT_EQ(url.rfind(secure ? "https://[::1]:" : "http://[::1]:", 0), 0u) << url;
        // With 1000 of 120000 bytes present, the server has to send 119000 from offset 1000.
        ASSERT_TRUE(testsupport::WriteFile(PathOf("f.bin"), body.substr(0, 1000)));
        CDownload d(url.c_str());
        Own(d, "f.bin");
        ASSERT_TRUE(RunToEnd(d));
        const std::string log = LogOf(d);
        EXPECT_EQ(d.GetState(), kStateOk) << log;
        EXPECT_TRUE(Local("f.bin") == body);
        const std::string port = std::to_string(web.Port());
        // The address stands bare as a name but in brackets before a port, since its own colons
        // would run into the port's.
        EXPECT_NE(log.find("Connecting to ::1 ([::1]:" + port + ")"), std::string::npos) << log;
        EXPECT_NE(log.find("Host: [::1]:" + port), std::string::npos) << log;
        EXPECT_NE(log.find("Success! This server supports Halvo! Starting Halvo at 1000"), std::string::npos);
        const std::string access = web.AccessLogWith("range=\"bytes=1000-\"");
        EXPECT_NE(access.find("::1 \"GET /f.bin HTTP/1.0\" 206 119000"), std::string::npos) << access;
        ASSERT_EQ(::unlink(PathOf("f.bin").c_str()), 0);
    }
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// beside the one the fixture already has.
class Ipv6FtpModes : public Ipv6Test, public ::testing::WithParamInterface<int> {};

TEST_P(Ipv6FtpModes, DownloadsAndResumesWithExtendedCommands) {
    testsupport::FtpServerOptions options;
    options.ipv6 = true;
    FtpServer server(options);
    const std::string body = testsupport::RandomBytes(150000, 22);
    server.PutFile("pub/data.bin", body);
    ASSERT_TRUE(server.Start());
    doc.ftp.PasvMode = GetParam();
    ASSERT_TRUE(testsupport::WriteFile(PathOf("data.bin"), body.substr(0, 50000)));
    CDownload d(server.Url("/pub/data.bin").c_str());
    Own(d, "data.bin");
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d) << server.Log();
    EXPECT_TRUE(Local("data.bin") == body);
    bool extended = false, plain = false, rest = false;
    for (const std::string& c : server.Commands()) {
        // EPSV comes without an argument and is compared whole. EPRT ends in a port chosen at run
        // time, so only the part up to the address is compared.
        extended = extended || c == "EPSV" || c.rfind("EPRT |2|::1|", 0) == 0;
        plain = plain || c.rfind("PASV", 0) == 0 || c.rfind("PORT", 0) == 0;
        rest = rest || c == "REST 50000";
    }
    EXPECT_TRUE(extended);
    EXPECT_FALSE(plain);  // PASV and PORT cannot name an IPv6 address
    EXPECT_TRUE(rest);
}

// The last argument names the runs: PasvMode 1 becomes Epsv, 0 becomes Eprt.
INSTANTIATE_TEST_SUITE_P(Ftp, Ipv6FtpModes, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param ? "Epsv" : "Eprt"; });

}  // namespace
}  // namespace enginetest
