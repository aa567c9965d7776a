// FTP downloads and expansions end to end against real servers: pyftpdlib in
// both data connection modes, the "user@site" proxy, and squid as an HTTP
// proxy that fetches ftp:// URLs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include <set>
#include <string>

#include "net/traffic.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/ftp_proxy_fixture.h"
#include "tests/support/ftp_server.h"
#include "tests/support/squid_fixture.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::FtpServer;
using testsupport::ReadFile;

// A document that finds queued addresses, as the real one does.
class ListingDocument : public TestDocument {
public:
    int FindUrl(std::string_view url) const override {
        // The list grows from worker threads while tests read it, so the search holds the
        // document's mutex; a caller must not hold it already. The whole address is compared, and
        // the index of the first match is returned, or -1.
        std::lock_guard<std::mutex> lock(mutex);
        for (std::size_t i = 0; i < added.size(); ++i)
            if (added[i]->Record().GetUrl() == url) return static_cast<int>(i);
        return -1;
    }
    // Like the queue document: a child starts (or waits) as soon as it is added.
    int NewDownload(CDownload* d) override {
        // The child is added before it is queued, so it is already in the list when its own worker
        // starts.
        const int index = TestDocument::NewDownload(d);
        if (startChildren) d->Queue();
        return index;
    }
    std::size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex);
        return added.size();
    }
    // The lock covers only the look-up. The document keeps ownership, so the pointer is good until
    // the list is cleared, and the index must be below Count().
    CDownload* At(std::size_t i) const {
        std::lock_guard<std::mutex> lock(mutex);
        return added[i].get();
    }
    // Atomic because the test sets it and the expanding worker reads it. While it is false,
    // children stay idle until a test runs them.
    std::atomic<bool> startChildren{false};
};

// Gives each test a running FTP server with a 200000-byte pub/data.bin and puts listing_ in the
// place of the base fixture's document. Settings therefore have to be changed in listing_; changes
// to doc would not reach these downloads.
class FtpRealDownloadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SetDownloadDocument(&listing_);
        listing_.url.StoreIn = Folder();
        listing_.general.TryDelay = 0;
        content_ = testsupport::RandomBytes(200000, 5);
        server_.PutFile("pub/data.bin", content_);
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override {
        // The allowance is global to the process, so it is put back here to keep a value set
        // during one test from reaching the next.
        SetTrafficAllowance(-1);
        EngineTest::TearDown();
    }
    std::string FileUrl() const { return server_.Url("/pub/data.bin"); }
    // Compares from the first character only, so a command's name or address part further along a
    // line does not count.
    bool SawCommand(const std::string& prefix) const {
        for (const std::string& c : server_.Commands())
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Expects a download that was stopped partway. The local size is read before the run, because
    // the run changes it, and it must lie strictly between 0 and 200000. The server must then have
    // seen that very number: 65536 bytes on disk call for "REST 65536".
    void ExpectResumed(CDownload& d) {
        const std::int64_t partial = d.Record().GetLocalSize();
        ASSERT_GT(partial, 0);
        ASSERT_LT(partial, static_cast<std::int64_t>(content_.size()));
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_NE(LogOf(d).find("Going to: [Halvo]"), std::string::npos);
        EXPECT_TRUE(SawCommand("REST " + std::to_string(partial)));
        EXPECT_TRUE(ReadFile(PathOf("data.bin")) == content_);
    }

    // Runs every download of the document that has not run yet, children of
    // children included, one after another.
    void RunAll(std::size_t& next) {
        // Count() is asked again on each pass, because running a subfolder child appends its own
        // children to the end of the list, and the same loop reaches them. The caller's index
        // moves along, so a later call would go on where this one stopped.
        for (; next < listing_.Count(); ++next) {
            CDownload* d = listing_.At(next);
            // Waits first, in case the child was already started when it was added; one that ended
            // well is not run again.
            ASSERT_TRUE(WaitEnded(*d));
            if (d->GetState() == kStateOk) continue;
            ASSERT_TRUE(RunToEnd(*d));
            EXPECT_EQ(d->GetState(), kStateOk) << d->Record().GetUrl() << "\n" << LogOf(*d);
        }
    }

    ListingDocument listing_;
    FtpServer server_;
    std::string content_;
};

// Runs each of its tests twice, with passive and with active data connections. The mode is set
// after the base SetUp, which puts listing_ in use.
class FtpModes : public FtpRealDownloadTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        FtpRealDownloadTest::SetUp();
        listing_.ftp.PasvMode = GetParam();
    }
};

TEST_P(FtpModes, DownloadsAFileWhole) {
    listing_.program.UpdateDescription = 1;
    listing_.url.Info = "sample data";
    CDownload d(FileUrl().c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_EQ(d.Record().GetTotalSize(), static_cast<std::int64_t>(content_.size()));
    EXPECT_EQ(d.Record().GetResumeMode(), kResumeYes);
    EXPECT_TRUE(ReadFile(PathOf("data.bin")) == content_);
    EXPECT_TRUE(SawCommand(GetParam() ? "PASV" : "PORT"));
    EXPECT_TRUE(SawCommand("QUIT"));
    // One line per file: the name, the Info text, then the address in brackets, ended by CR LF.
    EXPECT_EQ(ReadFile(PathOf("descript.ion")), "data.bin sample data [" + FileUrl() + "]\r\n");
}

TEST_P(FtpModes, StoppedDownloadResumesWithRest) {
    CDownload d(FileUrl().c_str());
    StopHalfway(d);
    ExpectResumed(d);
}

TEST_P(FtpModes, CompleteFileEndsAfterTheListing) {
    testsupport::WriteFile(PathOf("data.bin"), content_);
    CDownload d(FileUrl().c_str());
    // With the file known as this download's own, the listed size of 200000 equals the size on
    // disk, and the download ends without a RETR. The next test leaves this call out and gets a
    // second file.
    Own(d, "data.bin");
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_NE(LogOf(d).find("File already downloaded!"), std::string::npos);
    EXPECT_TRUE(SawCommand("LIST"));
    EXPECT_FALSE(SawCommand("RETR"));
}

// A file of the same size that no queue names as this download's is not
// taken for the finished download: FTP gives no date to show it, so the
// data goes to a free name and that file stays as it is.
TEST_P(FtpModes, AFileOfTheNameThatIsNotTheDownloadsStaysAsItIs) {
    // Same length, other bytes: the size alone would make this file look like a finished download.
    const std::string mine(content_.size(), 'm');
    testsupport::WriteFile(PathOf("data.bin"), mine);
    CDownload d(FileUrl().c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(ReadFile(PathOf("data.bin")) == mine);
    // The free name puts the number in front of the extension.
    EXPECT_TRUE(ReadFile(PathOf("data (1).bin")) == content_);
    EXPECT_TRUE(SawCommand("RETR"));
}

// The function gives the two runs readable names, Pasv and Port, in place of an index.
INSTANTIATE_TEST_SUITE_P(Ftp, FtpModes, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param ? "Pasv" : "Port"; });

TEST_F(FtpRealDownloadTest, FolderExpansionMirrorsTheTree) {
    const std::string a = testsupport::RandomBytes(5000, 1), b = testsupport::RandomBytes(7000, 2),
                      c = testsupport::RandomBytes(900, 3);
    server_.PutFile("tree/a.txt", a);
    server_.PutFile("tree/sub/b.bin", b);
    server_.PutFile("tree/sub/deeper/c.bin", c);
    listing_.ftp.IncludeSubdirs = 1;
    listing_.ftp.CreateDirs = 1;
    listing_.ftp.PasvMode = 1;

    CDownload root(server_.Url("/tree/").c_str());
    // An address that ends in a slash is taken as a folder, and the mask *.* is added when the
    // download is created.
    EXPECT_EQ(root.Record().GetUrl(), server_.Url("/tree/*.*"));
    ASSERT_TRUE(RunToEnd(root));
    EXPECT_EQ(root.GetState(), kStateOk) << LogOf(root);
    std::size_t next = 0;
    RunAll(next);

    EXPECT_TRUE(ReadFile(PathOf("a.txt")) == a);
    EXPECT_TRUE(ReadFile(PathOf("sub/b.bin")) == b);
    EXPECT_TRUE(ReadFile(PathOf("sub/deeper/c.bin")) == c);
    std::set<std::string> urls;
    for (std::size_t i = 0; i < listing_.Count(); ++i) urls.insert(listing_.At(i)->Record().GetUrl());
    EXPECT_EQ(urls, (std::set<std::string>{server_.Url("/tree/a.txt"), server_.Url("/tree/sub/*.*"),
                                           server_.Url("/tree/sub/b.bin"), server_.Url("/tree/sub/deeper/*.*"),
                                           server_.Url("/tree/sub/deeper/c.bin")}));

    // The same expansion again finds every child queued already.
    const std::size_t before = listing_.Count();
    // FindUrl now knows the root's children, so the second expansion adds nothing and the count
    // stays at five.
    ASSERT_TRUE(RunToEnd(root));
    EXPECT_EQ(root.GetState(), kStateOk);
    EXPECT_EQ(listing_.Count(), before);
}

// Children added from the expanding worker start their own workers while a
// scheduler-like thread reads the queue (run under the thread sanitizer too).
TEST_F(FtpRealDownloadTest, ChildrenAddedWhileTheQueueIsRead) {
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        // Numbers 0, 3, 6 and 9 go to the subfolder and the other eight to the top folder. Cutting
        // the five characters of "many/" leaves the path below the download folder, such as
        // "sub/f0.bin".
        const std::string name = (i % 3 == 0 ? "many/sub/f" : "many/f") + std::to_string(i) + ".bin";
        server_.PutFile(name, testsupport::RandomBytes(3000 + i, i));
        files.push_back(name.substr(5));
    }
    listing_.ftp.PasvMode = 1;
    listing_.startChildren = true;
    CDownload root(server_.Url("/many/").c_str());
    ASSERT_TRUE(root.Start());

    // Ends once the root and every child have ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string text;
    for (bool busy = true; busy && std::chrono::steady_clock::now() < deadline;) {
        // The order of the checks matters. The root is asked before the list is read, and a
        // subfolder child stands ahead of its own children, so when a parent is seen to have
        // ended, the children it added are already in the list still to be read.
        busy = root.Record().IsActive();
        for (std::size_t i = 0; i < listing_.Count(); ++i) {
            CDownload* d = listing_.At(i);
            busy = busy || d->Record().IsActive();
            // The values are not checked; reading them here makes this thread touch the records
            // while the workers write them.
            text = d->Snapshot().fileName + std::to_string(d->Snapshot().localSize);
            // Called on downloads that are at work and were never paused. They must come through
            // it unharmed, as every child is expected to end well.
            d->Kill();
        }
        listing_.FindUrl(server_.Url("/many/f1.bin"));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(root.GetState(), kStateOk) << LogOf(root);
    // Eight files and the subfolder come from the root and four files from the subfolder: 13
    // children for 12 files.
    ASSERT_EQ(listing_.Count(), files.size() + 1);  // and one child for the subfolder
    for (std::size_t i = 0; i < listing_.Count(); ++i) {
        CDownload* d = listing_.At(i);
        ASSERT_FALSE(d->Record().IsActive());
        EXPECT_EQ(d->GetState(), kStateOk) << d->Record().GetUrl() << "\n" << LogOf(*d);
    }
    for (const std::string& f : files)
        EXPECT_TRUE(ReadFile(PathOf(f)) == ReadFile(server_.Root() + "/many/" + f)) << f;
}

TEST_F(FtpRealDownloadTest, ExpansionOptions) {
    server_.PutFile("opts/x.txt", "x");
    server_.PutFile("opts/y.bin", "y");
    server_.PutFile("opts/sub/z.txt", "z");
    listing_.ftp.PasvMode = 1;
    struct Case {
        const char* path;
        int includeSubdirs;
        std::set<std::string> children;
    };
    const Case cases[] = {
        {"/opts/*.txt", 0, {"/opts/x.txt"}},
        {"/opts/*.txt", 1, {"/opts/x.txt", "/opts/sub/*.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + std::to_string(c.includeSubdirs));
        // Empties the queue between the cases, so that the set compared below holds only what this
        // expansion added.
        listing_.Change([&](TestDocument& d) {
            d.added.clear();
            d.ftp.IncludeSubdirs = c.includeSubdirs;
        });
        CDownload root(server_.Url(c.path).c_str());
        ASSERT_TRUE(RunToEnd(root));
        EXPECT_EQ(root.GetState(), kStateOk);
        std::set<std::string> got;
        for (std::size_t i = 0; i < listing_.Count(); ++i) got.insert(listing_.At(i)->Record().GetUrl());
        std::set<std::string> want;
        for (const std::string& p : c.children) want.insert(server_.Url(p));
        // y.bin matches no mask and is never expected. z.txt is missing too, because the subfolder
        // child is only added here and not run.
        EXPECT_EQ(got, want);
    }
    // A file child carries the listed size; without CreateDirs a subfolder's
    // children write into the same folder.
    listing_.Change([](TestDocument& d) {
        d.added.clear();
        d.ftp.CreateDirs = 0;
        d.ftp.IncludeSubdirs = 1;
    });
    CDownload root(server_.Url("/opts/*.txt").c_str());
    ASSERT_TRUE(RunToEnd(root));
    // These are x.txt and the expansion of sub. With CreateDirs off both store into the top
    // folder.
    ASSERT_EQ(listing_.Count(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        CDownload* child = listing_.At(i);
        EXPECT_EQ(child->Record().GetUrlSettings().StoreIn, Folder());
        if (child->Record().GetUrl() == server_.Url("/opts/x.txt")) {
            EXPECT_EQ(child->Record().GetTotalSize(), 1);
        }
    }
}

TEST_F(FtpRealDownloadTest, ThroughUserAtSiteProxy) {
    testsupport::FtpUserSiteProxy proxy;
    ASSERT_TRUE(proxy.Start());
    listing_.proxy.UseFtpProxy = 1;
    // Type 1 is the proxy that takes the target site in the USER command; the HTTP proxy in the
    // next test is type 0.
    listing_.proxy.FtpProxyType = 1;
    listing_.proxy.FtpProxyAddress = proxy.HostPort();
    for (const int pasv : {1, 0}) {
        SCOPED_TRACE(pasv);
        listing_.ftp.PasvMode = pasv;
        ::unlink(PathOf("data.bin").c_str());
        CDownload whole(FileUrl().c_str());
        ASSERT_TRUE(RunToEnd(whole));
        EXPECT_EQ(whole.GetState(), kStateOk) << LogOf(whole);
        EXPECT_TRUE(ReadFile(PathOf("data.bin")) == content_);
    }
    // The files alone would also be right over a direct connection; the proxy's own log shows that
    // the logins went through it to this server.
    EXPECT_NE(proxy.Log().find("'USER anonymous' dest 127.0.0.1:" + std::to_string(server_.Port())), std::string::npos)
        << proxy.Log();

    ::unlink(PathOf("data.bin").c_str());
    // The loop above ended with PasvMode 0, so the resume through the proxy runs with active data
    // connections.
    CDownload d(FileUrl().c_str());
    StopHalfway(d);
    ExpectResumed(d);
}

TEST_F(FtpRealDownloadTest, ThroughAnHttpProxyThatSpeaksFtp) {
    testsupport::SquidProxy squid;
    ASSERT_TRUE(squid.Start());
    listing_.proxy.UseFtpProxy = 1;
    listing_.proxy.FtpProxyType = 0;
    listing_.proxy.FtpProxyAddress = squid.HostPort();
    CDownload d(FileUrl().c_str());
    ASSERT_TRUE(RunToEnd(d, std::chrono::seconds(30)));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(ReadFile(PathOf("data.bin")) == content_);
    const std::string access = squid.AccessLogWith("GET " + FileUrl());
    EXPECT_NE(access.find("GET " + FileUrl()), std::string::npos) << access;
    EXPECT_NE(LogOf(d).find("GET " + FileUrl()), std::string::npos);
    // Seen by the FTP server itself, this shows that the proxy fetched the file over FTP on the
    // client's behalf.
    EXPECT_TRUE(SawCommand("RETR data.bin"));
}

}  // namespace
}  // namespace enginetest
