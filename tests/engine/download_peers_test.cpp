// Whole downloads against real peers: nginx for ranges and a sparse file past
// 4 GiB, tinyproxy in between for rollback.
#include <gtest/gtest.h>

#include <unistd.h>

#include "text/base64.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/http_proxy.h"
#include "tests/support/nginx_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::HttpProxy;
using testsupport::NginxServer;
using testsupport::Script;
using testsupport::ScriptedServer;

// Fixture for downloads whose result lands in the test's own directory. EngineTest supplies the
// shared settings `doc`, the scripted user `ui` and the helpers, so a test sets `doc` first,
// builds a CDownload, runs it to its end and then compares state, log and disk.
class PeersTest : public EngineTest {
protected:
    // Returns the whole file as a string, so the multi-gigabyte test reads ranges instead.
    std::string Local(const std::string& name) { return testsupport::ReadFile(PathOf(name)); }
};

// The local file holds the first 123456 of 300000 bytes, so 176544 are left to fetch. Neither
// number is a multiple of the 4096 block size, so the resume starts and ends off a block boundary.
TEST_F(PeersTest, NginxResumesAPartialFile) {
    NginxServer web;
    const std::string source = web.PutRandomFile("f.bin", 300000, 3);
    ASSERT_TRUE(web.Start());
    ASSERT_TRUE(testsupport::WriteFile(PathOf("f.bin"), source.substr(0, 123456)));
    doc.general.BlockSize = 4096;
    CDownload d(web.Url("/f.bin").c_str());
    Own(d, "f.bin");
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_EQ(d.Record().GetTotalSize(), 300000);
    // EXPECT_TRUE on == rather than EXPECT_EQ, which would print both binary strings on a
    // mismatch.
    EXPECT_TRUE(Local("f.bin") == source);
    // A full download from byte 0 would pass the comparison above too; only the 206 in the
    // server's log shows that a range was served.
    EXPECT_NE(web.AccessLog().find(" 206 "), std::string::npos) << web.AccessLog();
}

TEST_F(PeersTest, SizesPastFourGiBHold) {
    // The LL suffix is needed, as 5 << 30 overflows a 32-bit int. The size is 5368721465; cut to
    // 32 bits it would read 1073754169.
    constexpr std::int64_t kSize = (5LL << 30) + 12345;
    // The resume offset lies past 4 GiB as well, so the requested range start is tested along with
    // the total.
    constexpr std::int64_t kFrom = kSize - 100000;
    NginxServer web;
    const std::string tail = testsupport::RandomBytes(100, 9);
    web.PutSparseFile("big.bin", kSize, {{kSize - 100, tail}});
    ASSERT_TRUE(web.Start());
    // The local part: a sparse file of kFrom bytes, so only the tail travels.
    ASSERT_TRUE(testsupport::WriteSparseFile(PathOf("big.bin"), kFrom, {}));
    doc.general.BlockSize = 65536;
    CDownload d(web.Url("/big.bin").c_str());
    Own(d, "big.bin");
    // Checked before the run: the length of the local file must already be known in full, since
    // the request starts from it.
    EXPECT_EQ(d.Record().GetLocalSize(), kFrom);
    ASSERT_TRUE(RunToEnd(d, std::chrono::seconds(60)));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_EQ(d.Record().GetTotalSize(), kSize);
    EXPECT_EQ(d.Record().GetLocalSize(), kSize);
    EXPECT_NE(LogOf(d).find("Trying to download at " + std::to_string(kFrom) + " b"), std::string::npos);
    EXPECT_TRUE(testsupport::ReadFileRange(PathOf("big.bin"), kSize - 100, 100) == tail);
    // The bytes just after the join come from a hole in the served file, so they must read as
    // zeros.
    EXPECT_TRUE(testsupport::ReadFileRange(PathOf("big.bin"), kFrom, 1000) == std::string(1000, '\0'));
}

TEST_F(PeersTest, NginxLoginAskedOnAccessDenied) {
    NginxServer web;
    const std::string source = web.PutRandomFile("locked/f.bin", 50000, 4);
    web.AddBasicAuthLocation("/locked/", "alice", "pw-1");
    ASSERT_TRUE(web.Start());
    ui.user = "alice";
    ui.password = "pw-1";
    // Cancel runs after Ok, so it also shows that a login accepted for one download does not carry
    // over to the next.
    for (TestUi::Login answer : {TestUi::Login::Ok, TestUi::Login::Cancel}) {
        SCOPED_TRACE(answer == TestUi::Login::Ok ? "OK" : "Cancel");
        ui.login = answer;
        CDownload d(web.Url("/locked/f.bin").c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_NE(LogOf(d).find("Access denied"), std::string::npos);
        if (answer == TestUi::Login::Ok) {
            EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d) << web.AccessLog();
            EXPECT_TRUE(Local("f.bin") == source);
        } else {
            EXPECT_EQ(d.GetState(), kStateError);
        }
    }
    const std::string access = web.AccessLog();
    // Both downloads are refused once, and only the one answered with Ok asks again and succeeds.
    // The pattern ending in 20 matches a 200 or a 206.
    EXPECT_EQ(CountOf(access, "\"GET /locked/f.bin HTTP/1.0\" 401"), 2) << access;
    EXPECT_EQ(CountOf(access, "\"GET /locked/f.bin HTTP/1.0\" 20"), 1) << access;
}

TEST_F(PeersTest, ProxyThatWantsALogin) {
    NginxServer web;
    const std::string source = web.PutRandomFile("f.bin", 30000, 6);
    ASSERT_TRUE(web.Start());
    HttpProxy proxy;
    proxy.RequireBasicAuth("bob", "secret");
    ASSERT_TRUE(proxy.Start());
    doc.proxy.UseHttpProxy = 1;
    doc.proxy.HttpProxyAddress = proxy.HostPort();

    // No proxy login is set yet, so the proxy's refusal has to end the download in the error
    // state.
    CDownload refused(web.Url("/f.bin").c_str());
    ASSERT_TRUE(RunToEnd(refused));
    EXPECT_EQ(refused.GetState(), kStateError);
    EXPECT_NE(LogOf(refused).find("Proxy authentication required"), std::string::npos) << LogOf(refused);

    doc.proxy.HttpUserName = "bob";
    doc.proxy.HttpPassword = "secret";
    CDownload allowed(web.Url("/f.bin").c_str());
    ASSERT_TRUE(RunToEnd(allowed));
    EXPECT_EQ(allowed.GetState(), kStateOk) << LogOf(allowed);
    EXPECT_TRUE(Local("f.bin") == source);
    // Base64 is reversible, so a log holding this string would give away the password.
    EXPECT_EQ(LogOf(allowed).find(EncodeBase64("bob:secret")), std::string::npos);  // masked when logged
}

TEST_F(PeersTest, TheServerNamesTheFileUnlessSaveAsDoes) {
    NginxServer web;
    const std::string body = web.PutRandomFile("dl/get", 60000, 7);
    const std::string page = web.PutRandomFile("index.html", 3000, 8);
    // The header carries two names. The expected one comes from filename*, where %C3%A9 decodes to
    // the two UTF-8 bytes of é and %20 to a space; the plain filename with its "../" must not be
    // used. The inner quotes are escaped because nginx's value is itself in single quotes.
    web.AddServerConfig("location /dl/ { add_header Content-Disposition "
                        "'attachment; filename=\"../report 1.txt\"; filename*=UTF-8\\'\\'r%C3%A9port%201.txt'; }");
    ASSERT_TRUE(web.Start());
    const std::string named = "r\xC3\xA9port 1.txt";

    {  // gone before the next, which owns the same file
        CDownload fresh(web.Url("/dl/get").c_str());
        ASSERT_TRUE(RunToEnd(fresh));
        EXPECT_EQ(fresh.GetState(), kStateOk) << LogOf(fresh);
        EXPECT_TRUE(Local(named) == body);
        EXPECT_NE(LogOf(fresh).find("Saving as \"" + named + "\" (name given by the server)"), std::string::npos)
            << LogOf(fresh);
        EXPECT_NE(::access(PathOf("get").c_str(), F_OK), 0);  // the empty file of the address's name is gone
    }

    // A partial file of the server's name: the answer from 0 is not appended,
    // the request is made again from the file's length.
    ASSERT_TRUE(testsupport::WriteFile(PathOf(named), body.substr(0, 1000)));
    CDownload resumed(web.Url("/dl/get").c_str());
    Own(resumed, named);
    ASSERT_TRUE(RunToEnd(resumed));
    EXPECT_EQ(resumed.GetState(), kStateOk) << LogOf(resumed);
    EXPECT_TRUE(Local(named) == body);
    // 60000 bytes less the 1000 already on disk leaves 59000.
    const std::string range = "\"GET /dl/get HTTP/1.0\" 206 59000 range=\"bytes=1000-\"";
    EXPECT_NE(web.AccessLogWith(range).find(range), std::string::npos) << web.AccessLog();

    doc.url.SaveAs = "mine.bin";
    CDownload saveAs(web.Url("/dl/get").c_str());
    ASSERT_TRUE(RunToEnd(saveAs));
    EXPECT_EQ(saveAs.GetState(), kStateOk) << LogOf(saveAs);
    EXPECT_TRUE(Local("mine.bin") == body);
    EXPECT_EQ(LogOf(saveAs).find("Saving as"), std::string::npos);
    // The settings are shared, so a name left here would also apply to the next download.
    doc.url.SaveAs.clear();

    CDownload root(web.Url("/").c_str());
    ASSERT_TRUE(RunToEnd(root));
    EXPECT_EQ(root.GetState(), kStateOk) << LogOf(root);
    EXPECT_TRUE(Local("index.html") == page);
    EXPECT_NE(LogOf(root).find("Saving as \"index.html\" (the address names no file)"), std::string::npos);
}

// A failed attempt through the real proxy: the origin sends `sent` bytes of
// the body after the local `before` bytes and drops the connection.
struct ProxyCase {
    const char* name;
    bool viaProxy;
    // Upper limit, in bytes, on what is cut from the end of the local file after a failure.
    int rollback;
    std::string sent;
    // Length of the local file after the failure, including the 10000 bytes it started with.
    std::int64_t expectedSize;
};

TEST_F(PeersTest, RollbackThroughTheProxy) {
    HttpProxy proxy;
    ASSERT_TRUE(proxy.Start());
    const std::string source = testsupport::RandomBytes(30000, 5);
    const std::string data = source.substr(10000, 500);
    // 300 good bytes, then an error page of the kind a gateway mixes into a body. The cut falls
    // after the line break, so 10000 + 300 + 2 = 10302 bytes stay.
    const std::string page = source.substr(10000, 300) + "\r\n <HTML><BODY>Gateway error</BODY></HTML>";
    // Each attempt with plain data grows the file to 10500. A limit of 2000 still removes only the
    // 500 bytes just received, giving 10000 and not 8500; a limit of 200 gives 10300.
    const ProxyCase cases[] = {
        {"without a proxy nothing is cut", false, 2000, data, 10500},
        {"the attempt's bytes are cut", true, 2000, data, 10000},
        {"at most Rollback bytes", true, 200, data, 10300},
        {"smart rollback cuts at the page", true, 2000, page, 10302},
    };
    for (const ProxyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because the case before leaves a different length behind.
        ASSERT_TRUE(testsupport::WriteFile(PathOf("p.bin"), source.substr(0, 10000)));
        // The dropped connection has to be final here, as the checks below expect the error state
        // after a single attempt.
        doc.general.AutoRestart = 0;
        doc.proxy.UseHttpProxy = c.viaProxy;
        doc.proxy.HttpProxyAddress = proxy.HostPort();
        doc.proxy.Rollback = c.rollback;
        // The header promises 20000 bytes, far more than any case sends, so the close counts as a
        // failure and not as the end of the file.
        const std::string head = "HTTP/1.0 206 Partial Content\r\nContent-Length: 20000\r\n"
                                 "Content-Range: bytes 10000-29999/30000\r\n\r\n";
        ScriptedServer origin(Script().Expect("\r\n\r\n").Send(head + c.sent).Delay(300).Close());
        CDownload d(origin.Url("p.bin").c_str());
        Own(d, "p.bin");
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateError) << LogOf(d);
        const std::string local = Local("p.bin");
        EXPECT_EQ(static_cast<std::int64_t>(local.size()), c.expectedSize) << LogOf(d);
        // Whatever survives the cut must be an unchanged prefix of the old bytes plus the sent
        // ones; the size check alone would miss damaged content.
        EXPECT_TRUE(local == (source.substr(0, 10000) + c.sent).substr(0, local.size()));
        if (c.viaProxy) {
            EXPECT_NE(proxy.Log().find("p.bin"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace enginetest
