// Which file a download writes, against real nginx: only its own. A name that
// would take a file of the user's, another download's file or one of the
// program's files gives way to a free name in the same folder ("x (1).bin").
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "engine/download_local_file_names.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::NginxServer;

// A moment long past, to the second.
constexpr std::time_t kLongAgo = 1500000000;

bool SetTimes(const std::string& path, std::time_t when, long nanoseconds = 0) {
    const timespec times[2] = {{when, nanoseconds}, {when, nanoseconds}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

timespec ModifiedAt(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim;
}

class NamesTest : public EngineTest {
protected:
    std::string Local(const std::string& name) { return testsupport::ReadFile(PathOf(name)); }
    // A file of the user's, changed at a moment long past.
    void UsersFile(const std::string& name, const std::string& content) {
        ASSERT_TRUE(testsupport::WriteFile(PathOf(name), content));
        ASSERT_TRUE(SetTimes(PathOf(name), kLongAgo, 123456789));
    }
    void ExpectUntouched(const std::string& name, const std::string& content) {
        EXPECT_EQ(Local(name), content) << name;
        const timespec at = ModifiedAt(PathOf(name));
        EXPECT_EQ(at.tv_sec, kLongAgo) << name;
        EXPECT_EQ(at.tv_nsec, 123456789) << name;
    }
    static std::string Disposition(const std::string& location, const std::string& name,
                                   const std::string& more = "") {
        return "location " + location + " { " + more + " add_header Content-Disposition 'attachment; filename=\"" +
               name + "\"'; }";
    }
};

TEST(FreeNames, NumberedAsBrowsersDo) {
    EXPECT_EQ(NumberedFileName("report.pdf", 1), "report (1).pdf");
    EXPECT_EQ(NumberedFileName("archive.tar.gz", 12), "archive.tar (12).gz");
    EXPECT_EQ(NumberedFileName("README", 2), "README (2)");
    EXPECT_EQ(NumberedFileName(".profile", 3), ".profile (3)");
    for (const char* name : {"report.pdf", "report (1).pdf", "report (42).pdf"})
        EXPECT_TRUE(IsNumberedFileNameOf(name, "report.pdf")) << name;
    for (const char* name : {"report (0).pdf", "report (01).pdf", "report ().pdf", "report (1)pdf",
                             "report (x).pdf", "report.pdf (1)", "other (1).pdf", "report (12345678).pdf"})
        EXPECT_FALSE(IsNumberedFileNameOf(name, "report.pdf")) << name;
}

// The server names a file the user has: nothing is appended to it and it is
// not replaced, whether the server answers ranges or not, and with
// NoOverWrite too; the data goes to a free name.
TEST_F(NamesTest, TheServersNameOfAUsersFileLeavesThatFileAlone) {
    NginxServer web;
    const std::string body = web.PutRandomFile("ranges/get", 50000, 1);
    web.PutFile("whole/get", body);
    web.AddServerConfig(Disposition("/ranges/", "report.pdf"));
    web.AddServerConfig(Disposition("/whole/", "report.pdf", "max_ranges 0;"));
    ASSERT_TRUE(web.Start());
    const std::string mine(20000, 'm');
    struct Case {
        const char* path;
        int noOverWrite;
    } cases[] = {{"/ranges/get", 0}, {"/ranges/get", 1}, {"/whole/get", 0}, {"/whole/get", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " NoOverWrite=" << c.noOverWrite);
        platform::RemoveFile(PathOf("report (1).pdf"));
        UsersFile("report.pdf", mine);
        doc.general.NoOverWrite = c.noOverWrite;
        CDownload d(web.Url(c.path).c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        ExpectUntouched("report.pdf", mine);
        EXPECT_TRUE(Local("report (1).pdf") == body);
        EXPECT_EQ(d.GetLocalFileName(), PathOf("report (1).pdf"));
        EXPECT_NE(LogOf(d).find("saving as \"report (1).pdf\""), std::string::npos) << LogOf(d);
    }
}

// The server names the folder's description file: the data never goes into
// it, and the description still describes the file.
TEST_F(NamesTest, TheServerCannotNameTheDescriptionFile) {
    NginxServer web;
    const std::string body = web.PutRandomFile("d/get", 30000, 2);
    web.AddServerConfig(Disposition("/d/", "descript.ion"));
    ASSERT_TRUE(web.Start());
    doc.program.UpdateDescription = 1;
    const std::string url = web.Url("/d/get");
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "a description file exists" : "no description file");
        platform::RemoveFile(PathOf("descript (1).ion"));
        platform::RemoveFile(PathOf("descript.ion"));
        const std::string before = existing ? "old.zip An old file\r\n" : "";
        if (existing) {
            ASSERT_TRUE(testsupport::WriteFile(PathOf("descript.ion"), before));
        }
        CDownload d(url.c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_TRUE(Local("descript (1).ion") == body);
        EXPECT_EQ(Local("descript.ion"), before + "\"descript (1).ion\"  [" + url + "]\r\n");
    }
}

// Two downloads whose names meet (the same name in two addresses, a
// redirect, a name the server gives), run at once: each gets a file of its own.
TEST_F(NamesTest, TwoDownloadsNeverShareAFile) {
    NginxServer web;
    const std::string first = web.PutRandomFile("a/x.bin", 200000, 3);
    const std::string second = web.PutRandomFile("b/x.bin", 200000, 4);
    web.PutFile("named/get", second);
    web.AddServerConfig("location / { limit_rate 400k; }");
    web.AddServerConfig("location = /moved { return 302 /b/x.bin; }");
    web.AddServerConfig(Disposition("/named/", "x.bin", "limit_rate 400k;"));
    ASSERT_TRUE(web.Start());
    doc.general.BlockSize = 4096;
    for (const char* other : {"/b/x.bin", "/moved", "/named/get"}) {
        SCOPED_TRACE(other);
        platform::RemoveFile(PathOf("x.bin"));
        platform::RemoveFile(PathOf("x (1).bin"));
        CDownload a(web.Url("/a/x.bin").c_str());
        CDownload b(web.Url(other).c_str());
        ASSERT_TRUE(a.Start());
        ASSERT_TRUE(b.Start());
        ASSERT_TRUE(WaitEnded(a));
        ASSERT_TRUE(WaitEnded(b));
        EXPECT_EQ(a.GetState(), kStateOk) << LogOf(a);
        EXPECT_EQ(b.GetState(), kStateOk) << LogOf(b);
        EXPECT_NE(a.GetLocalFileName(), b.GetLocalFileName());
        EXPECT_TRUE(testsupport::ReadFile(a.GetLocalFileName()) == first);
        EXPECT_TRUE(testsupport::ReadFile(b.GetLocalFileName()) == second);
        for (CDownload* d : {&a, &b}) {
            const std::string file = d->GetLocalFileName();
            EXPECT_TRUE(file == PathOf("x.bin") || file == PathOf("x (1).bin")) << file;
        }
    }
}

// An address whose file name is that of another download's finished file,
// with that download in the queue and after it left: the file stays as it
// is and the row counts only its own bytes.
TEST_F(NamesTest, ANewAddressNeverResumesAnotherDownloadsFile) {
    NginxServer web;
    const std::string one = web.PutRandomFile("one/file7.bin", 40000, 5);
    const std::string two = web.PutRandomFile("two/file7.bin", 60000, 6);
    const std::string three = web.PutRandomFile("three/file7.bin", 80000, 7);
    // Each server file with a date of its own.
    ASSERT_TRUE(SetTimes(web.Root() + "/one/file7.bin", kLongAgo + 100));
    ASSERT_TRUE(SetTimes(web.Root() + "/two/file7.bin", kLongAgo + 200));
    ASSERT_TRUE(SetTimes(web.Root() + "/three/file7.bin", kLongAgo + 300));
    ASSERT_TRUE(web.Start());
    {
        CDownload first(web.Url("/one/file7.bin").c_str());
        ASSERT_TRUE(RunToEnd(first));
        ASSERT_EQ(first.GetState(), kStateOk) << LogOf(first);
        CDownload second(web.Url("/two/file7.bin").c_str());
        EXPECT_EQ(second.Record().GetLocalSize(), 0);
        ASSERT_TRUE(RunToEnd(second));
        EXPECT_EQ(second.GetState(), kStateOk) << LogOf(second);
        EXPECT_EQ(second.GetLocalFileName(), PathOf("file7 (1).bin"));
        EXPECT_EQ(second.Snapshot().fileName, "file7 (1).bin");
    }
    CDownload third(web.Url("/three/file7.bin").c_str());
    EXPECT_EQ(third.Record().GetLocalSize(), 0);
    ASSERT_TRUE(RunToEnd(third));
    EXPECT_EQ(third.GetState(), kStateOk) << LogOf(third);
    EXPECT_EQ(third.GetLocalFileName(), PathOf("file7 (2).bin"));
    EXPECT_TRUE(Local("file7.bin") == one);
    EXPECT_TRUE(Local("file7 (1).bin") == two);
    EXPECT_TRUE(Local("file7 (2).bin") == three);
}

// A partial file that no queue names is resumed when it carries the
// server's date, as this program stamps the files it writes; one of another
// date is left as it is.
TEST_F(NamesTest, APartialFileOfALostQueueResumesByItsDate) {
    NginxServer web;
    const std::string source = web.PutRandomFile("f.bin", 100000, 8);
    ASSERT_TRUE(SetTimes(web.Root() + "/f.bin", kLongAgo));
    web.PutFile("g.bin", source);
    ASSERT_TRUE(SetTimes(web.Root() + "/g.bin", kLongAgo));
    ASSERT_TRUE(web.Start());

    ASSERT_TRUE(testsupport::WriteFile(PathOf("f.bin"), source.substr(0, 30000)));
    ASSERT_TRUE(SetTimes(PathOf("f.bin"), kLongAgo));
    {  // gone before the next download of the address
        CDownload resumed(web.Url("/f.bin").c_str());
        ASSERT_TRUE(RunToEnd(resumed));
        EXPECT_EQ(resumed.GetState(), kStateOk) << LogOf(resumed);
        EXPECT_TRUE(Local("f.bin") == source);
        // Its last byte is asked again, to see the answer's date and range.
        const std::string range = "\"GET /f.bin HTTP/1.0\" 206 70001 range=\"bytes=29999-\"";
        EXPECT_NE(web.AccessLogWith(range).find(range), std::string::npos) << web.AccessLog();
        EXPECT_NE(LogOf(resumed).find("Resuming \"f.bin\""), std::string::npos) << LogOf(resumed);
    }

    // The whole file, dated at its close, is found complete, not fetched again.
    CDownload again(web.Url("/f.bin").c_str());
    ASSERT_TRUE(RunToEnd(again));
    EXPECT_EQ(again.GetState(), kStateOk) << LogOf(again);
    EXPECT_TRUE(Local("f.bin") == source);
    EXPECT_FALSE(platform::FileExists(PathOf("f (1).bin")));

    const std::string other = source.substr(0, 30000);
    ASSERT_TRUE(testsupport::WriteFile(PathOf("g.bin"), other));
    ASSERT_TRUE(SetTimes(PathOf("g.bin"), kLongAgo - 1));
    CDownload fresh(web.Url("/g.bin").c_str());
    ASSERT_TRUE(RunToEnd(fresh));
    EXPECT_EQ(fresh.GetState(), kStateOk) << LogOf(fresh);
    EXPECT_EQ(Local("g.bin"), other);
    EXPECT_TRUE(Local("g (1).bin") == source);
}

}  // namespace
}  // namespace enginetest
