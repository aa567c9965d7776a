// A resume appends only to the version of the file that the partial file
// holds: the server's validator goes with each resuming request (If-Range),
// and another version starts the file over.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/validator.h"
#include "net/http_headers.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::NginxServer;
using testsupport::Script;
using testsupport::ScriptedServer;

CHttpHeaders Headers(const std::string& lines) {
    CHttpHeaders h;
    h.Parse("HTTP/1.1 206 Partial Content\r\n" + lines);
    return h;
}

TEST(Validator, ChosenAndCompared) {
    const char* date = "Wed, 21 Oct 2026 07:28:00 GMT";
    const std::string both = std::string("ETag: \"a-1\"\r\nLast-Modified: ") + date + "\r\n\r\n";
    const std::string weak = std::string("ETag: W/\"a-1\"\r\nLast-Modified: ") + date + "\r\n\r\n";
    EXPECT_EQ(ReplyValidator(Headers(both)), "\"a-1\"");
    EXPECT_EQ(ReplyValidator(Headers(weak)), date);  // If-Range may not carry a weak tag
    EXPECT_EQ(ReplyValidator(Headers("ETag: W/\"a-1\"\r\n\r\n")), "");
    EXPECT_EQ(ReplyValidator(Headers("\r\n")), "");

    struct Case {
        const char* recorded;
        std::string part;
        bool same;
    };
    const Case cases[] = {
        {"\"a-1\"", both, true},
        {"\"a-2\"", both, false},
        {"\"a-1\"", weak, false},                       // entity tags compare strongly
        {"\"a-1\"", "Content-Length: 3\r\n\r\n", true},  // nothing named: taken as the same
        {date, both, true},
        {"Thu, 22 Oct 2026 07:28:00 GMT", both, false},
        {"", both, true},                                // no version known: as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        EXPECT_EQ(PartIsSameVersion(c.recorded, Headers(c.part)), c.same);
    }
}

class ResumeVersionTest : public EngineTest {
protected:
    std::string Local(const std::string& name) { return testsupport::ReadFile(PathOf(name)); }
};

// A cut mid-body, the file replaced on the server by one of the same length,
// then the resume: the file ends as the new version, whether the server names
// its versions by ETag or by date alone.
TEST_F(ResumeVersionTest, AFileReplacedBetweenAttemptsEndsAsTheNewVersion) {
    for (const bool etag : {true, false}) {
        SCOPED_TRACE(etag ? "ETag" : "Last-Modified");
        std::filesystem::remove(PathOf("f.bin"));
        NginxServer web;
        if (!etag) web.AddServerConfig("etag off;");
        web.PutRandomFile("f.bin", 300000, 3);
        const std::string served = web.Root() + "/f.bin";
        std::filesystem::last_write_time(served, std::filesystem::last_write_time(served) - std::chrono::hours(1));
        ASSERT_TRUE(web.Start());
        doc.general.BlockSize = 4096;
        CDownload d(web.Url("/f.bin").c_str());
        StopHalfway(d);
        const std::string first = d.Record().GetValidator();
        EXPECT_EQ(IsEntityTag(first), etag) << first;
        ASSERT_FALSE(first.empty());

        const std::string next = web.PutRandomFile("f.bin", 300000, 4);
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_TRUE(Local("f.bin") == next) << LogOf(d);
        EXPECT_NE(LogOf(d).find("The file changed on the server since its part here was written (that version was " +
                                first + ")"),
                  std::string::npos)
            << LogOf(d);
        EXPECT_NE(d.Record().GetValidator(), first);
    }
}

// The same version resumes as before: a 206, and nothing fetched twice.
TEST_F(ResumeVersionTest, TheSameVersionResumes) {
    NginxServer web;
    const std::string source = web.PutRandomFile("f.bin", 300000, 5);
    ASSERT_TRUE(web.Start());
    doc.general.BlockSize = 4096;
    CDownload d(web.Url("/f.bin").c_str());
    StopHalfway(d);
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(Local("f.bin") == source);
    EXPECT_NE(web.AccessLogWith(" 206 ").find(" 206 "), std::string::npos) << web.AccessLog();
    EXPECT_EQ(LogOf(d).find("The file changed"), std::string::npos) << LogOf(d);
}

// A server that ignores If-Range and sends a part of another version: the
// part is not written, and the next attempt fetches the new version whole;
// under NoOverWrite the partial file stays as it is.
TEST_F(ResumeVersionTest, APartOfAnotherVersionIsNotWritten) {
    const std::string old = testsupport::RandomBytes(1000, 6);
    const std::string next = testsupport::RandomBytes(3000, 7);
    for (const bool noOverWrite : {false, true}) {
        SCOPED_TRACE(noOverWrite ? "NoOverWrite" : "overwrite");
        ASSERT_TRUE(testsupport::WriteFile(PathOf("v.bin"), old));
        doc.general.NoOverWrite = noOverWrite;
        const std::string part = "HTTP/1.1 206 Partial Content\r\nETag: \"v2\"\r\nContent-Length: 2000\r\n"
                                 "Content-Range: bytes 1000-2999/3000\r\n\r\n" + next.substr(1000);
        const std::string whole = "HTTP/1.1 200 OK\r\nETag: \"v2\"\r\nContent-Length: 3000\r\n\r\n" + next;
        ScriptedServer origin({Script().Expect("\r\n\r\n").Send(part).Close(),
                               Script().Expect("\r\n\r\n").Send(whole).Close()});
        CDownload d(origin.Url("v.bin").c_str());
        Own(d, "v.bin");
        d.Record().SetValidator("\"v1\"");
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_NE(origin.Received(0).find("\r\nRange: bytes=1000-\r\nIf-Range: \"v1\"\r\n"), std::string::npos)
            << origin.Received(0);
        EXPECT_NE(LogOf(d).find("The server sent a part of another version of the file (\"v2\", not \"v1\")"),
                  std::string::npos)
            << LogOf(d);
        if (noOverWrite) {
            EXPECT_EQ(d.GetState(), kStateError) << LogOf(d);
            EXPECT_TRUE(Local("v.bin") == old);
            EXPECT_EQ(origin.ConnectionCount(), 1);
        } else {
            EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
            EXPECT_TRUE(Local("v.bin") == next);
            EXPECT_EQ(origin.Received(1).find("If-Range"), std::string::npos) << origin.Received(1);
            EXPECT_EQ(d.Record().GetValidator(), "\"v2\"");
        }
    }
}

}  // namespace
}  // namespace enginetest
