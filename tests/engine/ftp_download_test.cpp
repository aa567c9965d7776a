// The FTP download procedure against scripted conversations: the resume
// decision, the transfer reply, sizes from links and RETR replies, QUIT.
#include <gtest/gtest.h>

#include <condition_variable>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/ftp_scripts.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using namespace std::chrono_literals;
using testsupport::Script;
using testsupport::ScriptedServer;

// Plays FTP conversations step by step from a script and checks what the download makes of them:
// its end state, its log, the bytes on disk and the commands it sent. A test writes the server's
// side as one or more Script values, hands them to a ScriptedServer, and points a CDownload at
// that server's address. Settings are put in the shared document before the download runs, and
// loops that reuse a file name first remove or rewrite the file, because the folder outlives one
// pass. The 3000 bytes here are the file behind the transfers, so cuts of this one string give
// every partial and resumed state.
const std::string kContent = testsupport::RandomBytes(3000, 11);

class FtpDownloadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The scripts answer PASV and offer their data connection that way, so passive mode has to
        // be set before a test runs.
        doc.ftp.PasvMode = 1;
        testsupport::WriteFile(Folder() + ".keep", "");
    }
    std::string UrlOf(const ScriptedServer& server) const {
        return "ftp://" + server.HostPort() + "/f.bin";
    }
    // Waits first, because the server may still be working through its last steps when the
    // download has ended. Both checks are non-fatal, so a script that never finishes still gets
    // its errors printed.
    void ExpectScriptsClean(ScriptedServer& server) {
        EXPECT_TRUE(server.WaitDone(5s));
        EXPECT_TRUE(server.Errors().empty()) << ::testing::PrintToString(server.Errors());
    }
};

TEST_F(FtpDownloadTest, RefusedRestartWithDataPresent) {
    // 100 stale bytes, the server refuses REST: the file is fetched again from
    // the start, or with NoOverWrite the download fails and keeps its bytes.
    const std::string stale(100, 'z');
    for (const int noOverWrite : {0, 1}) {
        SCOPED_TRACE(noOverWrite);
        doc.general.NoOverWrite = noOverWrite;
        // Written again on each pass, because the pass without NoOverWrite leaves the full 3000
        // bytes under this name.
        testsupport::WriteFile(PathOf("f.bin"), stale);
        Script s;
        Listing(Login(s), ListLine(3000));
        // The 100 bytes on disk make the client ask for REST 100. After the 502 the RETR still
        // goes out and is answered, so the client alone decides what to do with a transfer that
        // starts at byte 0.
        Retr(s, "REST 100", "502 not implemented\r\n", "150 from the start\r\n");
        if (noOverWrite) {
            // With NoOverWrite the stale bytes may not be replaced, so no data is scripted and the
            // client is expected to hang up after the 150.
            s.WaitClientClose();
        } else {
            s.OnData().Send(kContent).Close().OnControl().Send("226 ok\r\n");
            s.ExpectLine("QUIT").Send("221 bye\r\n");
        }
        ScriptedServer server(s);
        CDownload d(UrlOf(server).c_str());
        // Ties the file already on disk to this download. A file of the same name that is not the
        // download's own is left alone, and then there would be nothing to resume.
        Own(d, "f.bin");
        ASSERT_TRUE(RunToEnd(d));
        const std::string log = LogOf(d);
        if (noOverWrite) {
            EXPECT_EQ(d.GetState(), kStateError);
            EXPECT_NE(log.find("File already exist, can't download/append it"), std::string::npos) << log;
            EXPECT_EQ(testsupport::ReadFile(PathOf("f.bin")), stale);
        } else {
            EXPECT_EQ(d.GetState(), kStateOk) << log;
            EXPECT_TRUE(testsupport::ReadFile(PathOf("f.bin")) == kContent);
            EXPECT_EQ(d.Record().GetResumeMode(), kResumeNo);
            // This log text marks a resumed transfer, as the next test shows, so it must be
            // missing when the file was fetched from the start.
            EXPECT_EQ(log.find("Going to: [Halvo]"), std::string::npos);
        }
        ExpectScriptsClean(server);
    }
}

TEST_F(FtpDownloadTest, AcceptedRestartResumes) {
    testsupport::WriteFile(PathOf("f.bin"), kContent.substr(0, 1000));
    Script s;
    Listing(Login(s), ListLine(3000));
    Retr(s, "REST 1000", "350 restarting\r\n", "150 go\r\n");
    // Only bytes 1000 to 2999 are sent. Appended to the 1000 on disk they give the 3000 of
    // kContent; a client that wrote them at offset 0 would end with a wrong file.
    s.OnData().Send(kContent.substr(1000)).Close().OnControl().Send("226 ok\r\n").ExpectLine("QUIT");
    ScriptedServer server(s);
    CDownload d(UrlOf(server).c_str());
    Own(d, "f.bin");
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_NE(LogOf(d).find("Going to: [Halvo]"), std::string::npos);
    // The total is the size of the whole file from the listing, not the 2000 bytes that this
    // connection carried.
    EXPECT_EQ(d.Record().GetTotalSize(), 3000);
    EXPECT_TRUE(testsupport::ReadFile(PathOf("f.bin")) == kContent);
    ExpectScriptsClean(server);
}

TEST_F(FtpDownloadTest, TransferReplyOtherThan226RetriesAndFindsTheFileComplete) {
    Script first;
    // Scripts that begin with no local file have a REST probe after the login. Those that begin
    // with bytes on disk go straight to the listing and send the real offset before RETR.
    ProbeRest(Login(first));
    Listing(first, ListLine(3000));
    Retr(first, "", "", "150 go\r\n");
    // All 3000 bytes arrive, but the closing reply is 426 and not 226, so this attempt counts as
    // failed although the file is whole.
    first.OnData().Send(kContent).Close().OnControl().Send("426 transfer aborted\r\n");
    first.ExpectLine("QUIT").Send("221 bye\r\n");
    Script second;
    // Nothing is scripted after the second login: the size is known from the first attempt and
    // 3000 bytes are on disk, so the client should leave without a transfer.
    Login(second).WaitClientClose();
    ScriptedServer server(std::vector<Script>{first, second});
    CDownload d(UrlOf(server).c_str());
    ASSERT_TRUE(RunToEnd(d));
    const std::string log = LogOf(d);
    EXPECT_EQ(d.GetState(), kStateOk) << log;
    EXPECT_NE(log.find("File wasn't completely recieved"), std::string::npos);
    EXPECT_NE(log.find("File already downloaded!"), std::string::npos);
    EXPECT_EQ(d.Record().GetAttempt(), 2);
    // Connections are counted from 0, so this looks at the second one and shows that the complete
    // file was not fetched twice.
    EXPECT_EQ(server.Received(1).find("RETR"), std::string::npos);
    EXPECT_TRUE(testsupport::ReadFile(PathOf("f.bin")) == kContent);
    ExpectScriptsClean(server);
}

// A 226 is Ok only with the announced size on disk: fewer bytes resume, more
// bytes (a server that accepted REST and sent from 0) start again from 0.
TEST_F(FtpDownloadTest, TransferOkOnlyWithTheAnnouncedSize) {
    {
        SCOPED_TRACE("fewer bytes than listed, then resumed");
        Script first;
        ProbeRest(Login(first));
        Listing(first, ListLine(3000));
        Retr(first, "", "", "150 go\r\n");
        first.OnData().Send(kContent.substr(0, 2000)).Close().OnControl().Send("226 ok\r\n");
        first.ExpectLine("QUIT").Send("221 bye\r\n");
        Script second;
        Login(second);
        // There is no listing this time, since the size from the first attempt still holds. The
        // 2000 bytes that arrived become the REST offset, and the missing 1000 bring the file to
        // the announced 3000.
        Retr(second, "REST 2000", "350 restarting\r\n", "150 go\r\n");
        second.OnData().Send(kContent.substr(2000)).Close().OnControl().Send("226 ok\r\n").ExpectLine("QUIT");
        ScriptedServer server(std::vector<Script>{first, second});
        CDownload d(UrlOf(server).c_str());
        Own(d, "f.bin");
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_NE(LogOf(d).find("Received 2000 of the 3000 bytes announced"), std::string::npos);
        EXPECT_TRUE(testsupport::ReadFile(PathOf("f.bin")) == kContent);
        ExpectScriptsClean(server);
    }
    for (const int noOverWrite : {0, 1}) {
        SCOPED_TRACE(noOverWrite ? "REST ignored, NoOverWrite" : "REST ignored");
        doc.general.NoOverWrite = noOverWrite;
        testsupport::WriteFile(PathOf("f.bin"), kContent.substr(0, 1000));
        Script first;
        Listing(Login(first), ListLine(3000));
        Retr(first, "REST 1000", "350 restarting\r\n", "150 go\r\n");
        // The server said yes to REST 1000 and then sends the whole file, so 1000 + 3000 = 4000
        // bytes are counted against 3000 announced. That surplus is the only sign that the offset
        // was ignored.
        first.OnData().Send(kContent).Close().OnControl().Send("226 ok\r\n");  // from 0
        first.ExpectLine("QUIT").Send("221 bye\r\n");
        Script second;
        Listing(Login(second), ListLine(3000));
        // Empty strings leave the REST step out of the script. After a surplus the offset is no
        // longer used, and the folder is listed again before this RETR.
        Retr(second, "", "", "150 go\r\n");  // no REST this time
        if (noOverWrite) {
            second.WaitClientClose();
        } else {
            second.OnData().Send(kContent).Close().OnControl().Send("226 ok\r\n").ExpectLine("QUIT");
        }
        ScriptedServer server(std::vector<Script>{first, second});
        CDownload d(UrlOf(server).c_str());
        Own(d, "f.bin");
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_NE(LogOf(d).find("Received 4000 bytes, more than the 3000 announced"), std::string::npos)
            << LogOf(d);
        if (noOverWrite) {
            EXPECT_EQ(d.GetState(), kStateError);
            // The 3000 surplus bytes were appended during the first attempt, so they have to be
            // gone again: the file must be back to the 1000 bytes it had before the download.
            EXPECT_TRUE(testsupport::ReadFile(PathOf("f.bin")) == kContent.substr(0, 1000));
        } else {
            EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
            EXPECT_TRUE(testsupport::ReadFile(PathOf("f.bin")) == kContent);
        }
        ExpectScriptsClean(server);
    }
}

TEST_F(FtpDownloadTest, SizeFromTheRetrReply) {
    // A link is listed with its own size; a refused listing gives none. Either
    // way the size announced in the RETR reply is the file's.
    for (const std::string& line : {ListLine(13, 'l'), std::string()}) {
        SCOPED_TRACE(line);
        ::unlink(PathOf("f.bin").c_str());
        Script s;
        ProbeRest(Login(s));
        Listing(s, line);
        // The listing gives either 13, the size of the link itself, or nothing, so 3000 can only
        // come from the brackets in this reply. Were 13 kept, the 3000 bytes received would count
        // as more than announced.
        Retr(s, "", "", "150 Opening BINARY mode data connection for f.bin (3000 bytes).\r\n");
        s.OnData().Send(kContent).Close().OnControl().Send("226 ok\r\n").ExpectLine("QUIT");
        ScriptedServer server(s);
        CDownload d(UrlOf(server).c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_EQ(d.Record().GetTotalSize(), 3000);
        EXPECT_TRUE(testsupport::ReadFile(PathOf("f.bin")) == kContent);
        ExpectScriptsClean(server);
    }
}

TEST_F(FtpDownloadTest, ATimeOutInsideTheDataIsTheReasonGiven) {
    // With a single attempt no later failure can replace the error that the test reads.
    doc.general.TryCount = 1;
    doc.ftp.FtpTimeOut = 1;
    Script s;
    ProbeRest(Login(s));
    Listing(s, ListLine(3000));
    Retr(s, "", "", "150 go\r\n");
    // A third of the file arrives and then the server goes quiet for longer than the time-out. The
    // error must name the time-out and not the short file, and the 1000 bytes received stay on
    // disk.
    s.OnData().Send(kContent.substr(0, 1000)).Delay(5000).Close();
    ScriptedServer server(s);
    CDownload d(UrlOf(server).c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateError);
    EXPECT_EQ(LastError(d), "Timeout while reading from socket") << LogOf(d);
    EXPECT_TRUE(testsupport::ReadFile(PathOf("f.bin")) == kContent.substr(0, 1000));
}

// Digits in brackets in the name are no size: with no size listed and none in
// the RETR reply, the transfer's end decides, in one attempt.
TEST_F(FtpDownloadTest, DigitsOfTheNameAreNoSize) {
    // A second attempt is allowed so that a wrong size would show: reading the "(1)" of the name
    // as one byte would make 3000 bytes a surplus and start the file again, and GetAttempt would
    // return 2.
    doc.general.TryCount = 2;
    const std::string name = "report (1).pdf";
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "listing refused" : "a link listed");
        ::unlink(PathOf(name).c_str());
        Script s;
        ProbeRest(Login(s));
        Listing(s, refused ? std::string() : ListLine(13, 'l', name), name);
        Retr(s, "", "", "150 Opening BINARY mode data connection for " + name + ".\r\n", name);
        s.OnData().Send(kContent).Close().OnControl().Send("226 ok\r\n").ExpectLine("QUIT");
        ScriptedServer server(s);
        // The address carries the space as %20, while the commands and the local file use the
        // plain name.
        CDownload d(("ftp://" + server.HostPort() + "/report%20(1).pdf").c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_EQ(d.Record().GetAttempt(), 1);
        EXPECT_TRUE(testsupport::ReadFile(PathOf(name)) == kContent);
        ExpectScriptsClean(server);
    }
}

TEST_F(FtpDownloadTest, NotSendQuitSendsNeitherQuitNorAbort) {
    for (const int notSendQuit : {0, 1}) {
        SCOPED_TRACE(notSendQuit);
        doc.ftp.NotSendQuit = notSendQuit;
        ::unlink(PathOf("f.bin").c_str());
        Script s;
        ProbeRest(Login(s));
        Listing(s, ListLine(3000));
        Retr(s, "", "", "150 go\r\n").OnData().Send(kContent).Close().OnControl().Send("226 ok\r\n");
        // QUIT is part of the script only when the setting allows it. In both passes the server
        // then waits for the client to close the connection.
        if (!notSendQuit) s.ExpectLine("QUIT").Send("221 bye\r\n");
        s.WaitClientClose();
        ScriptedServer server(s);
        CDownload d(UrlOf(server).c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        ExpectScriptsClean(server);
        // Read only after the scripts have ended, when the client has closed and nothing more can
        // arrive, so a missing QUIT or ABOR is really missing.
        const std::string got = server.Received(0);
        EXPECT_EQ(got.find("QUIT") != std::string::npos, notSendQuit == 0) << got;
        EXPECT_EQ(got.find("ABOR"), std::string::npos);
    }
}

TEST_F(FtpDownloadTest, ExpansionKeepsChildrenInsideTheListedFolder) {
    // "." and "..", names that would climb out of the folder, a line that does
    // not parse and a file that does not match make no child; characters that
    // an address would read as an escape or a fragment are escaped.
    const char* listing =
        "total 9\r\n"
        "drwxr-xr-x 2 o g 4096 Jan  5  1998 .\r\n"
        "drwxr-xr-x 2 o g 4096 Jan  5  1998 ..\r\n"
        "drwxr-xr-x 2 o g 4096 Jan  5  1998 ../../etc\r\n"
        "drwxr-xr-x 2 o g 4096 Jan  5  1998 sub\r\n"
        "-rw-r--r-- 1 o g   10 Jan  5  1998 a/../../x.txt\r\n"
        "-rw-r--r-- 1 o g   10 Jan  5  1998 a\\..\\y.txt\r\n"
        "-rw-r--r-- 1 o g   11 Jan  5  1998 100% #1.txt\r\n"
        "-rw-r--r-- 1 o g   12 Jan  5  1998 skip.bin\r\n"
        "lrwxrwxrwx 1 o g   13 Jan  5  1998 link.txt -> target.txt\r\n";
    Script s;
    Login(s).ExpectLine("CWD /dir").Send("250 ok\r\n");
    // The carriage return right after the space pins the end of the command: LIST must go out with
    // no path behind its options, since CWD has already chosen the folder.
    s.ExpectLine("PASV").Pasv().ExpectLine("TYPE A").Send("200 ok\r\n").ExpectLine("LIST -la \r");
    s.Send("150 here\r\n").OnData().Send(listing).Close().OnControl().Send("226 ok\r\n");
    s.ExpectLine("QUIT").Send("221 bye\r\n");
    ScriptedServer server(s);
    const std::string base = "ftp://" + server.HostPort() + "/dir/";
    CDownload d((base + "*.txt").c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    ExpectScriptsClean(server);

    std::lock_guard<std::mutex> lock(doc.mutex);
    // Three entries are left: the folder sub, "100% #1.txt" and the link. The five names with dots
    // or path parts, skip.bin and the "total" line give no child.
    ASSERT_EQ(doc.added.size(), 3u);
    // A subfolder becomes an expansion of its own, with the mask of its parent appended and a
    // matching local folder.
    EXPECT_EQ(doc.added[0]->Record().GetUrl(), base + "sub/*.txt");
    EXPECT_EQ(doc.added[0]->Record().GetUrlSettings().StoreIn, Folder() + "sub/");
    // Only the address is escaped, % as %25 and # as %23, with the space left as it is; the local
    // name keeps the characters of the listing.
    EXPECT_EQ(doc.added[1]->Record().GetUrl(), base + "100%25 %231.txt");
    EXPECT_EQ(doc.added[1]->GetLocalFileName(), Folder() + "100% #1.txt");
    EXPECT_EQ(doc.added[1]->Record().GetTotalSize(), 11);
    // The listed name is kept whole, arrow included, and it passes the *.txt mask because the
    // target also ends in .txt.
    EXPECT_EQ(doc.added[2]->Record().GetUrl(), base + "link.txt -> target.txt");
    for (const auto& child : doc.added) EXPECT_EQ(child->GetState(), kStatePause);
}

// Holds the first look-up of an expansion until the test lets it go.
class HoldingDocument : public TestDocument {
public:
    // The first caller reports itself held and sleeps until Release or for 10 seconds at most;
    // later callers pass straight through. The wait gives up the mutex, so WaitHeld and Release
    // can get in. The answer -1 means not queued, so an expansion that was still alive would go on
    // to add the child.
    int FindUrl(std::string_view) const override {
        std::unique_lock<std::mutex> lock(holdMutex_);
        if (!held_) {
            held_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, 10s, [this] { return released_; });
        }
        return -1;
    }
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(holdMutex_);
        return changed_.wait_for(lock, 10s, [this] { return held_; });
    }
    // Sets the flag under the mutex before notifying, so a release that comes ahead of the look-up
    // is not lost: the wait finds its condition already true.
    void Release() {
        std::lock_guard<std::mutex> lock(holdMutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    mutable std::mutex holdMutex_;
    mutable std::condition_variable changed_;
    mutable bool held_ = false;
    bool released_ = false;
};

// A worker killed while it expands a folder writes nothing after the kill: no
// child reaches the queue, no line the log (not even QUIT), no file the disk.
TEST_F(FtpDownloadTest, AWorkerKilledInsideAnExpansionWritesNothingMore) {
    platform::ManualClock clock(1700000000);
    platform::ScopedClock scoped(clock);
    HoldingDocument holding;
    // Takes over the fixture's settings, such as the folder and passive mode, and turns the
    // description file on. Without that last setting, the check at the end that no descript.ion
    // exists would prove nothing.
    holding.Change([&](TestDocument& t) {
        t.url = doc.url;
        t.ftp = doc.ftp;
        t.general = doc.general;
        t.program.UpdateDescription = 1;
    });
    SetDownloadDocument(&holding);
    Script s;
    Login(s).ExpectLine("CWD /dir").Send("250 ok\r\n");
    s.ExpectLine("PASV").Pasv().ExpectLine("TYPE A").Send("200 ok\r\n").ExpectLine("LIST -la \r");
    s.Send("150 here\r\n").OnData()
        .Send("-rw-r--r-- 1 o g 10 Jan  5  1998 a.txt\r\n-rw-r--r-- 1 o g 11 Jan  5  1998 b.txt\r\n")
        .Close().OnControl().Send("226 ok\r\n").WaitClientClose();
    ScriptedServer server(s);
    CDownload d(("ftp://" + server.HostPort() + "/dir/*.txt").c_str());
    ASSERT_TRUE(d.Start());
    // From here the worker is known to sit inside FindUrl, with the listing received and no child
    // added yet.
    ASSERT_TRUE(holding.WaitHeld());
    d.Pause();
    // The manual clock puts 31 seconds between the pause and the kill without any real waiting.
    clock.AdvanceSeconds(31);
    ASSERT_EQ(d.Kill(), 1);
    EXPECT_FALSE(d.Record().IsActive());
    // Log and sounds are copied while the worker is still held, so any difference found later was
    // written by the worker after its kill.
    const std::string atKill = LogOf(d);
    const auto soundsAtKill = player.Events();
    EXPECT_NE(atKill.find("Kill download thread"), std::string::npos) << atKill;

    holding.Release();
    // The worker's connection closes when its procedure returns.
    EXPECT_TRUE(server.WaitDone(10s));
    // The queue, the log and the disk are looked at only once the worker is gone; checked sooner,
    // a late write could slip past.
    ASSERT_TRUE(WaitWorkerGone(d));
    {
        std::lock_guard<std::mutex> lock(holding.mutex);
        EXPECT_TRUE(holding.added.empty());
    }
    EXPECT_EQ(LogOf(d), atKill);
    EXPECT_EQ(player.Events(), soundsAtKill);
    EXPECT_EQ(d.GetState(), kStatePause);
    EXPECT_FALSE(platform::FileExists(Folder() + "descript.ion"));
    // Puts the fixture's document back before the local one goes out of scope.
    SetDownloadDocument(&doc);
}

TEST_F(FtpDownloadTest, AnonymousLoginsSendThePasswordOfTheSettings) {
    doc.ftp.AnonymousPassword = "mirror@example.org";
    doc.general.TryCount = 1;
    for (const char* name : {"f.bin", "*.txt"}) {  // the download and the expansion
        SCOPED_TRACE(name);
        Script s;
        s.Send("220 ready\r\n").ExpectLine("USER anonymous").Send("331 pw\r\n");
        // The script matches only the start of the line; the full password is compared below in
        // the bytes received. Refusing it with 530 ends the session there, so one script serves
        // both the file and the mask.
        s.ExpectLine("PASS ").Send("530 no\r\n");
        ScriptedServer server(s);
        CDownload d(("ftp://" + server.HostPort() + "/" + name).c_str());
        ASSERT_TRUE(RunToEnd(d));
        ExpectScriptsClean(server);
        EXPECT_NE(server.Received(0).find("PASS mirror@example.org\r\n"), std::string::npos)
            << server.Received(0);
    }
}

TEST_F(FtpDownloadTest, LoginFailureUsesTheAttemptRules) {
    doc.general.TryCount = 2;
    // The refusal comes as the greeting, before any USER, and this one script is played for both
    // connections. Two attempts give two connections, and after the second the download ends in
    // error.
    ScriptedServer server(Script().Send("530 go away\r\n"));
    CDownload d(UrlOf(server).c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateError);
    EXPECT_EQ(server.ConnectionCount(), 2);
    EXPECT_NE(LogOf(d).find("Number of attempts excided limit"), std::string::npos);
    // Two failed attempts raise each of the two events once, so neither is repeated for every
    // failure.
    EXPECT_EQ(CountEvent("HalvoDlError"), 1);
    EXPECT_EQ(CountEvent("HalvoDlFatalError"), 1);
}

}  // namespace
}  // namespace enginetest
