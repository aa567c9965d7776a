// The HTTP procedure and the worker's attempt loop against scripted servers:
// resume, restart, retries, redirects, logins, final answers, stop and kill.
#include <gtest/gtest.h>

#include <condition_variable>

#include "engine/file_url.h"
#include "text/base64.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/process.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::RandomBytes;
using testsupport::Script;
using testsupport::ScriptedServer;
using Events = std::vector<std::string>;

// Builds a reply head: status line, header lines, then the blank line that ends it. Headers must
// bring their own line ends, as Length and Range do, so they can be joined with +. Head("404 Not
// Found") gives "HTTP/1.0 404 Not Found\r\n\r\n"; a body is appended by the caller.
std::string Head(const std::string& status, const std::string& headers = "") {
    return "HTTP/1.0 " + status + "\r\n" + headers + "\r\n";
}
std::string Length(std::int64_t n) { return "Content-Length: " + std::to_string(n) + "\r\n"; }
// The last position is inclusive, as HTTP has it: Range(6000, 19999, 20000) describes 19999 - 6000
// + 1 = 14000 bytes of a file of 20000.
std::string Range(std::int64_t from, std::int64_t last, std::int64_t total) {
    return "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(last) + "/" +
           std::to_string(total) + "\r\n";
}
// A connection that reads one request and sends reply.
Script Reply(const std::string& reply) { return Script().Expect("\r\n\r\n").Send(reply).Close(); }

// The fixture holds the 20000 bytes the scripted servers send. Partial writes the front of them as
// the local file, Local reads that file back, and comparing it with source shows a lost, doubled
// or foreign byte. Both helpers work on "f.bin", so a test that uses them has to serve that name.
class HttpTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The numbers in the replies below follow from this length; a change here means changing
        // them too, such as 14000 = 20000 - 6000 and the last position 19999.
        source = RandomBytes(20000, 7);
    }
    // With n = 20000 the file is complete. The assertion sits in a void helper, so a failed write
    // is recorded as fatal but leaves this helper, not the calling test.
    void Partial(std::size_t n) { ASSERT_TRUE(testsupport::WriteFile(PathOf("f.bin"), source.substr(0, n))); }
    std::string Local() { return testsupport::ReadFile(PathOf("f.bin")); }
    std::string source;
};

// The plain resume: 6000 bytes are on disk, the request asks from there, and the reply's range
// starts at the same place, so its 14000 bytes are appended.
TEST_F(HttpTest, ResumesWithARangeAnswered206) {
    Partial(6000);
    ScriptedServer server(Reply(Head("206 Partial Content", Length(14000) + Range(6000, 19999, 20000)) +
                                source.substr(6000)));
    CDownload d(server.Url("f.bin").c_str());
    // Comes before the run, as in the other tests that put a local file there first and expect the
    // download to go on from it.
    Own(d, "f.bin");
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    // The size of the whole file, not the 14000 of the Content-Length, which counts just the part
    // sent.
    EXPECT_EQ(d.Record().GetTotalSize(), 20000);
    EXPECT_EQ(d.Record().GetResumeMode(), kResumeYes);
    EXPECT_TRUE(Local() == source);
    EXPECT_NE(server.Received(0).find("Range: bytes=6000-\r\n"), std::string::npos);
    const std::string log = LogOf(d);
    EXPECT_NE(log.find("Starting Halvo at 6000"), std::string::npos);
    EXPECT_NE(log.find("Going to: [Halvo]"), std::string::npos);
    EXPECT_EQ(player.Events(), (Events{"HalvoDlStart", "HalvoDlEnd"}));
}

// Small blocks are gathered in memory, but a peer that pauses finds all it
// sent on disk: the session writes them out before it waits.
TEST_F(HttpTest, BlocksReceivedBeforeAStallAreOnDiskDuringIt) {
    // Set in the server's script and read by the test, which run on different threads, hence
    // atomic.
    std::atomic<bool> onDisk{false};
    const std::string path = PathOf("f.bin");
    // The order of the script is the test: after 7000 body bytes the server sends nothing until
    // the file has that size or the wait gives up. The rest is sent in both cases, so the download
    // ends well either way and just onDisk tells whether the bytes were written during the
    // silence.
    ScriptedServer server(Script()
                              .Expect("\r\n\r\n")
                              .Send(Head("200 OK", Length(20000)) + source.substr(0, 7000))
                              .Do([&](testsupport::ScriptIo&) {
                                  // The size on disk counts body bytes alone; the reply head sent
                                  // in the same piece must not be in it.
                                  onDisk = testsupport::WaitUntil([&] { return platform::FileSize(path) == 7000; });
                              })
                              .Send(source.substr(7000))
                              .Close());
    CDownload d(server.Url("f.bin").c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(onDisk);
    EXPECT_TRUE(Local() == source);
}

// The chunked form of body, in chunks of at most piece bytes.
std::string Chunked(const std::string& body, std::size_t piece) {
    // A piece of 0 must not be passed with a body that is not empty, since the loop would never
    // advance.
    std::string out;
    char size[32];
    for (std::size_t i = 0; i < body.size(); i += piece) {
        // The last chunk takes what is left: 20000 bytes in pieces of 7000 make chunks of 7000,
        // 7000 and 6000.
        const std::size_t n = std::min(piece, body.size() - i);
        // Chunk sizes are hexadecimal, so 7000 is written as "1b58".
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size + body.substr(i, n) + "\r\n";
    }
    // A chunk of size zero and an empty line end the body. A test that wants a body cut before its
    // end takes a substr of the result.
    return out + "0\r\n\r\n";
}

// Answers that must never put a wrong byte in the file: each case is one
// conversation per attempt (as many attempts as answers), then the file on
// disk and the final state.
TEST_F(HttpTest, AnswersThatDoNotFitAreNeverWrittenAsData) {
    // The two answers most cases share: the missing 14000 bytes after a partial file of 6000, and
    // the complete reply that a following attempt can take.
    const std::string rest = source.substr(6000);
    const std::string whole = Head("200 OK", Length(20000)) + source;
    // A marker that is compared with the expected content in the loop below. A single zero byte is
    // distinct from the other contents expected here, all of them source or a front part of it.
    const std::string missing(1, '\0');  // no file at all
    // One row is one download. Its answers are given to the connections in order, and their count
    // is also the attempt limit, so a row with a single answer has no retry and a row with two has
    // one.
    struct Case {
        const char* name;
        // 0 means that no local file exists when the download starts.
        std::size_t partial;
        // A head holding a zero byte needs the string constructor with a length, as a plain
        // literal would end at that byte: "Content-Length: 1" is 17 characters, the zero byte, "
        // 00" and the line end make 23.
        std::vector<std::string> answers;
        int state;
        std::string file;
        // A text the log must hold. It shows that the case ended for the intended reason, as
        // several rows share the same final state and file.
        const char* logged;
        // Last and with a default, so that the rows which do not need it can leave it out.
        int noOverWrite = 0;
    } cases[] = {
        // A 206 is appended only when it is the range asked for; otherwise the
        // next attempt asks for the whole file.
        {"206 starting elsewhere", 6000,
         {Head("206 Partial Content", Length(20000) + Range(0, 19999, 20000)) + source, whole},
         kStateOk, source, "not the range asked for (from 6000): Content-Range [bytes 0-19999/20000]"},
        {"206 without Content-Range", 6000, {Head("206 Partial Content", Length(14000)) + rest, whole},
         kStateOk, source, "Content-Range [none]"},
        {"206 whose length disagrees with its range", 6000,
         {Head("206 Partial Content", Length(9000) + Range(6000, 19999, 20000)) + rest.substr(0, 9000), whole},
         kStateOk, source, "not the range asked for"},
        {"206 cut short of its range resumes", 6000,
         {Head("206 Partial Content", Range(6000, 19999, 20000)) + rest.substr(0, 4000),
          Head("206 Partial Content", Length(10000) + Range(10000, 19999, 20000)) + source.substr(10000)},
         kStateOk, source, "Starting Halvo at 10000"},
        {"206 of a file that changed its length", 0,
         {Head("200 OK", Length(20000)) + source.substr(0, 7000),
          Head("206 Partial Content", Length(13000) + Range(7000, 19999, 25000)) + rest, whole},
         kStateOk, source, "Content-Range [bytes 7000-19999/25000]"},
        {"206 that does not fit, under NoOverWrite", 6000,
         {Head("206 Partial Content", Length(20000)) + source, whole},
         kStateError, source.substr(0, 6000), "File already exist", 1},
        // Content-Length that is not a plain number counts as absent: read to the close.
        {"negative Content-Length", 0, {Head("200 OK", "Content-Length: -5\r\n") + source},
         kStateOk, source, "Download succeeded"},
        {"Content-Length with an exponent", 0, {Head("200 OK", "Content-Length: 1e5\r\n") + source},
         kStateOk, source, "Download succeeded"},
        {"Content-Length with a zero byte", 0,
         {Head("200 OK", std::string("Content-Length: 1\0 00\r\n", 23)) + source}, kStateOk, source,
         "Download succeeded"},
        {"two equal Content-Length lines", 0, {Head("200 OK", Length(20000) + Length(20000)) + source},
         kStateOk, source, "Download succeeded"},
        // A body shorter than its length fails, however large the number.
        {"Content-Length of the largest number", 0,
         {Head("200 OK", "Content-Length: 9223372036854775807\r\n") + source}, kStateError, source,
         "Invalid EOF"},
        {"Content-Length past the largest number", 0,
         {Head("200 OK", "Content-Length: 99999999999999999999\r\n") + source}, kStateError, source,
         "Invalid EOF"},
        {"206 with the largest Content-Length", 6000,
         {Head("206 Partial Content", "Content-Length: 9223372036854775807\r\n" + Range(6000, 19999, 20000)) +
              rest,
          whole},
         kStateOk, source, "not the range asked for"},
        {"two different Content-Length lines", 0,
         {Head("200 OK", Length(20000) + Length(100)) + source, whole}, kStateOk, source,
         "Content-Length values differ [20000,100]"},
        // Chunked bodies are decoded, their Content-Length ignored.
        {"chunked body", 0,
         {Head("200 OK", Length(5) + "Transfer-Encoding: chunked\r\n") + Chunked(source, 7000)}, kStateOk,
         source, "Download succeeded"},
        {"chunked resume", 6000,
         {Head("206 Partial Content", Range(6000, 19999, 20000) + "Transfer-Encoding: Chunked\r\n") +
          Chunked(rest, 3000)},
         kStateOk, source, "Starting Halvo at 6000"},
        {"chunked body cut before its last chunk keeps the data, not the framing", 0,
         {Head("200 OK", "Transfer-Encoding: chunked\r\n") + Chunked(source, 7000).substr(0, 10000)},
         kStateError, source.substr(0, 9986), "Invalid EOF"},
        {"chunk framing broken", 0,
         {Head("200 OK", "Transfer-Encoding: chunked\r\n") + "zz\r\n" + source}, kStateError, missing,
         "Invalid chunked encoding"},
        {"unknown transfer coding", 0,
         {Head("200 OK", Length(20000) + "Transfer-Encoding: gzip\r\n") + source}, kStateError, missing,
         "Unsupported Transfer-Encoding [gzip]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the file of the case before would be there, and a case that starts from
        // nothing would find data to resume.
        platform::RemoveFile(PathOf("f.bin"));
        if (c.partial) Partial(c.partial);
        // The limit equals the number of answers: an answer that should be refused is followed by
        // exactly the attempt that gets the next one.
        doc.general.TryCount = static_cast<int>(c.answers.size());
        doc.general.NoOverWrite = c.noOverWrite;
        ScriptedServer server;
        // Connection number i receives answer number i, so the order in the table is the order of
        // the conversation.
        for (const std::string& answer : c.answers) server.Add(Reply(answer));
        CDownload d(server.Url("f.bin").c_str());
        Own(d, "f.bin");
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), c.state) << LogOf(d);
        // A reply refused before its body must not even create an empty file, which a comparison
        // of contents alone could not tell from a missing one.
        if (c.file == missing)
            EXPECT_FALSE(platform::FileExists(PathOf("f.bin")));
        else
            EXPECT_TRUE(Local() == c.file) << Local().size() << " bytes";
        EXPECT_NE(LogOf(d).find(c.logged), std::string::npos) << LogOf(d);
        // An upper bound and not an equality, because a download may end before it has used all
        // its answers, for example when NoOverWrite forbids the restart.
        EXPECT_LE(server.ConnectionCount(), static_cast<int>(c.answers.size()));
    }
}

// After a 206 that did not fit, the whole file is asked for, without a range.
TEST_F(HttpTest, AfterARangeThatDidNotFitTheWholeFileIsAsked) {
    Partial(6000);
    ScriptedServer server;
    // The length is the right one for the rest of the file, but without a Content-Range nothing
    // says where the bytes belong, so the reply does not count as the range asked for.
    server.Add(Reply(Head("206 Partial Content", Length(14000)) + source.substr(6000)));
    server.Add(Reply(Head("200 OK", Length(20000)) + source));
    CDownload d(server.Url("f.bin").c_str());
    Own(d, "f.bin");
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk);
    EXPECT_NE(server.Received(0).find("Range: bytes=6000-"), std::string::npos);
    // No Range line at all is expected here, unlike a fresh download, which sends "bytes=0-". A
    // server whose ranges do not fit is not asked for one again.
    EXPECT_EQ(server.Received(1).find("Range:"), std::string::npos) << server.Received(1);
    EXPECT_EQ(d.Record().GetResumeMode(), kResumeNo);
    EXPECT_NE(LogOf(d).find("have to start download from the beginning"), std::string::npos);
}

// A reply head is bounded in size and in time, whatever the server sends.
TEST_F(HttpTest, TheReplyHeadIsBoundedInSizeAndTime) {
    // One attempt, so the first failure is the result and its reason is not followed by a retry.
    doc.general.TryCount = 1;
    {
        // Well over 200000 bytes of header lines and never the blank line that would end the head.
        std::string endless = "HTTP/1.0 200 OK\r\n";
        while (endless.size() < 200000) endless += "X-Padding: " + std::string(100, 'p') + "\r\n";
        // The server stays silent for three seconds before it closes, so the read has to be ended
        // by the limit on the size and not by the end of the connection.
        ScriptedServer server(Script().Expect("\r\n\r\n").Send(endless).Delay(3000).Close());
        CDownload d(server.Url("f.bin").c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateError);
        EXPECT_NE(LogOf(d).find("in \"CSession::ReadStrUntil2LF-5\""), std::string::npos) << LogOf(d);
        // The body was never reached, so no file may have been made.
        EXPECT_FALSE(platform::FileExists(PathOf("f.bin")));
    }
    {
        // One byte each 100 ms never makes a head within the one-second time-out.
        doc.http.HttpTimeout = 1;
        // This head is 95 bytes long: 17 for the status line, 23 for the length, 53 for the
        // padding and 2 for the blank line.
        std::string head = Head("200 OK", Length(20000) + "X-Padding: " + std::string(40, 'p') + "\r\n");
        std::vector<std::int64_t> splits;
        // A split after each byte of the head. The 94 pauses of 100 ms come to about 9.4 seconds,
        // far beyond the time-out, while no single pause comes near it.
        for (std::int64_t i = 1; i < static_cast<std::int64_t>(head.size()); ++i) splits.push_back(i);
        ScriptedServer server(Script().Expect("\r\n\r\n").Send(head + source).SplitAt(splits, 100).Close());
        CDownload d(server.Url("f.bin").c_str());
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(RunToEnd(d));
        // The bound tells the two kinds of time-out apart: one that began again with each byte
        // would let the head take its 9 seconds, one that covers the head as a whole ends after
        // about one.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
        EXPECT_EQ(d.GetState(), kStateError);
        EXPECT_EQ(LastError(d), "Timeout while reading from socket") << LogOf(d);
    }
}

// A server that stops sending in the middle of the body: the reason given
// last is the time-out, not an error line without one.
TEST_F(HttpTest, ATimeOutInsideTheBodyIsTheReasonGiven) {
    doc.general.TryCount = 1;
    doc.http.HttpTimeout = 1;
    // The silence of five seconds is longer than the time-out of one, and the connection is still
    // open then, so the failure is a time-out and not an early end of file.
    ScriptedServer server(
        Script().Expect("\r\n\r\n").Send(Head("200 OK", Length(20000)) + source.substr(0, 5000)).Delay(5000).Close());
    CDownload d(server.Url("f.bin").c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateError);
    EXPECT_EQ(LastError(d), "Timeout while reading from socket") << LogOf(d);
    // What came before the silence stays on disk, where a later run can resume from it.
    EXPECT_TRUE(Local() == source.substr(0, 5000));
}

// Settings are changed after the download object exists and before it runs, and the request must
// show the changed values. The reply is a 404 in all rows, since it ends the download after one
// request, and the request is all that is looked at.
TEST_F(HttpTest, TheRequestCarriesTheSettingsOfItsMoment) {
    struct Case {
        const char* name;
        const char* userInUrl;  // "user:password@" or ""
        // Switches the login of the download's own settings on. The rows show the order: a login
        // that is on and has a user name comes first, then the credentials in the address,
        // otherwise no Authorization line is sent.
        int login;
        const char* userName;
        int forceReload;
        int userAgent;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"defaults", "", 0, "", 0, 0, {"User-Agent: Halvo version", "Range: bytes=0-\r\n"}, {"Pragma", "Authorization"}},
        {"reload and own agent", "", 0, "", 1, 6, {"Pragma: no-cache\r\n", "User-Agent: custom/1\r\n"}, {}},
        {"credentials of the address", "u:p@", 0, "", 0, 0, {"Authorization: Basic " + EncodeBase64("u:p")}, {}},
        {"the login wins over the address", "u:p@", 1, "alice", 0, 0,
         {"Authorization: Basic " + EncodeBase64("alice:pw")}, {}},
        {"an empty login falls back to the address", "u:p@", 1, "", 0, 0,
         {"Authorization: Basic " + EncodeBase64("u:p")}, {}},
        {"a login that is off is not sent", "", 0, "alice", 0, 0, {}, {"Authorization"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(Reply(Head("404 Not Found")));
        // Put together by hand because the user and password stand between the scheme and the
        // host, where server.Url has no place for them.
        CDownload d(("http://" + std::string(c.userInUrl) + server.HostPort() + "/f.bin").c_str());
        UrlSettings url = d.Record().GetUrlSettings();
        url.Login = c.login;
        url.UserName = c.userName;
        // Set in all rows, so the fallback row also proves that this password is not mixed with
        // the user of the address: it expects "u:p", not "u:pw" or ":pw".
        url.Password = "pw";
        d.Record().SetUrlSettings(url);
        // The document lives as long as the test, so each row sets these values anew and nothing
        // is left over from the row before. UserAgentStr is always filled, and the first row shows
        // that it is not sent while UserAgent is 0.
        doc.Change([&](TestDocument& t) {
            t.proxy.ForceReload = c.forceReload;
            t.http.UserAgent = c.userAgent;
            t.http.UserAgentStr = "custom/1";
        });
        ASSERT_TRUE(RunToEnd(d));
        const std::string request = server.Received(0);
        for (const std::string& piece : c.present) EXPECT_NE(request.find(piece), std::string::npos) << piece << request;
        for (const std::string& piece : c.absent) EXPECT_EQ(request.find(piece), std::string::npos) << piece << request;
        // The log line about the login must be there exactly when the header was sent, so the
        // comparison covers both directions.
        const bool sentLogin = request.find("Authorization") != std::string::npos;
        EXPECT_EQ(LogOf(d).find("Set username and password") != std::string::npos, sentLogin);
    }
}

// With nothing on disk the request still has a range, from 0. A plain 200 is then a good answer,
// because the whole file is what was wanted, and the log names the state Download where a resume
// names it Halvo.
TEST_F(HttpTest, EmptyFileAsksFromZeroAndTakesA200) {
    ScriptedServer server(Reply(Head("200 OK", Length(20000)) + source));
    CDownload d(server.Url("f.bin").c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk);
    EXPECT_TRUE(Local() == source);
    EXPECT_NE(server.Received(0).find("Range: bytes=0-\r\n"), std::string::npos);
    EXPECT_NE(LogOf(d).find("Going to: [Download]"), std::string::npos);
}

// The parse of the address is kept once a row or a run needed it, and the run
// starts from it: an address the settings took since (a queue file, the
// properties) is the one fetched, never the kept parse of the one before.
TEST_F(HttpTest, ARunFetchesTheAddressTheSettingsHoldNow) {
    // Two ways lead to a new address, the URL settings alone and the whole settings block. Both
    // have to make the kept parse invalid, so both are tried.
    for (const bool block : {false, true}) {
        // Nobody may connect here. If the old address were fetched, the count checked below would
        // not be 0.
        ScriptedServer before(Reply(Head("404 Not Found")));
        ScriptedServer server(Reply(Head("200 OK", Length(20000)) + source));
        CDownload d(before.Url("old.bin").c_str());
        EXPECT_EQ(d.Snapshot().fileName, "old.bin");  // a painted row keeps the parse
        UrlSettings url = d.Record().GetUrlSettings();
        url.Url = server.Url("f.bin");
        if (block) {
            // The block is read first and just its url part replaced, so the other settings go
            // back unchanged.
            DownloadSettingsBlock settings = d.Record().GetSettingsBlock();
            settings.url = url;
            d.Record().SetSettingsBlock(settings);
        } else {
            d.Record().SetUrlSettings(url);
        }
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_EQ(before.ConnectionCount(), 0);
        EXPECT_TRUE(Local() == source);
        // The second round must start without a file again, or its download would meet a complete
        // one.
        platform::RemoveFile(PathOf("f.bin"));
    }
}

// The server ignores the range and sends everything from the start, so the reply cannot be
// appended to the 5000 bytes. Either the file is begun again or, under NoOverWrite, the download
// ends in Error with the partial file as it was.
TEST_F(HttpTest, A200WhileDataIsPresentRestartsOrFailsUnderNoOverWrite) {
    for (int noOverWrite : {0, 1}) {
        SCOPED_TRACE(noOverWrite);
        // The recorded events add up over the rounds, and the exact list is compared below.
        player.Clear();
        Partial(5000);
        doc.general.NoOverWrite = noOverWrite;
        ScriptedServer server(Reply(Head("200 OK", Length(20000)) + source));
        CDownload d(server.Url("f.bin").c_str());
        Own(d, "f.bin");
        ASSERT_TRUE(RunToEnd(d));
        const std::string log = LogOf(d);
        if (noOverWrite) {
            EXPECT_EQ(d.GetState(), kStateError);
            EXPECT_NE(log.find("File already exist, can't download/append it"), std::string::npos);
            EXPECT_TRUE(Local() == source.substr(0, 5000));
            // HalvoDlFatalError without a HalvoDlError before it: this ending is not retried.
            EXPECT_EQ(player.Events(), (Events{"HalvoDlStart", "HalvoDlFatalError"}));
        } else {
            EXPECT_EQ(d.GetState(), kStateOk);
            EXPECT_NE(log.find("have to start download from the beginning"), std::string::npos);
            EXPECT_TRUE(Local() == source);
            // Answering a range with a 200 is taken as a sign that the server cannot resume.
            EXPECT_EQ(d.Record().GetResumeMode(), kResumeNo);
        }
    }
}

TEST_F(HttpTest, AlreadyCompleteFileReadsNoBody) {
    // The server sends bytes after the head: none may reach the file.
    const std::string answers[] = {Head("200 OK", Length(20000)) + "XXXX",
                                   Head("206 Partial Content", Length(0)) + "XXXX"};
    for (const std::string& answer : answers) {
        Partial(20000);
        player.Clear();
        ScriptedServer server(Reply(answer));
        CDownload d(server.Url("f.bin").c_str());
        Own(d, "f.bin");
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk);
        EXPECT_NE(LogOf(d).find("File already downloaded!"), std::string::npos);
        EXPECT_TRUE(Local() == source);
        EXPECT_EQ(player.Events(), (Events{"HalvoDlStart", "HalvoDlEnd"}));
    }
}

// The first connection breaks after 7000 of 20000 bytes. The worker waits for the delay and then
// goes on from 7000, so both halves together must give the source.
TEST_F(HttpTest, DroppedConnectionIsRetriedAfterTheDelayAndResumes) {
    doc.general.TryDelay = 1;
    const std::string head = Head("200 OK", Length(20000));
    ScriptedServer server;
    // CloseAfter counts all bytes sent, the head included, so the head's size is added to leave
    // exactly 7000 bytes of the body.
    server.Add(Script().Expect("\r\n\r\n").Send(head + source).CloseAfter(static_cast<std::int64_t>(head.size()) + 7000));
    server.Add(Reply(Head("206 Partial Content", Length(13000) + Range(7000, 19999, 20000)) + source.substr(7000)));
    CDownload d(server.Url("f.bin").c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(Local() == source);
    EXPECT_NE(server.Received(1).find("Range: bytes=7000-\r\n"), std::string::npos);
    const std::string log = LogOf(d);
    EXPECT_NE(log.find("Invalid EOF"), std::string::npos);
    EXPECT_NE(log.find("Pause 1 sec."), std::string::npos);
    EXPECT_NE(log.find("Going to: [Waiting]"), std::string::npos);
    EXPECT_NE(log.find("Attempt N 2"), std::string::npos);
    // A failure that will be retried plays HalvoDlError, and the new attempt plays HalvoDlStart
    // again.
    EXPECT_EQ(player.Events(), (Events{"HalvoDlStart", "HalvoDlError", "HalvoDlStart", "HalvoDlEnd"}));
}

TEST_F(HttpTest, AttemptLimits) {
    struct Case {
        int autoRestart;
        int tryCount;
        int connections;
    } cases[] = {{1, 3, 3}, {0, 3, 1}, {1, 1, 1}};
    // 100 bytes of the 20000 announced, so an attempt with this answer cannot succeed.
    const std::string failing = Head("200 OK", Length(20000)) + source.substr(0, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoRestart << "/" << c.tryCount);
        player.Clear();
        doc.general.AutoRestart = c.autoRestart;
        doc.general.TryCount = c.tryCount;
        platform::RemoveFile(PathOf("f.bin"));  // the last case's file is no download's now
        ScriptedServer server(Reply(failing));
        CDownload d(server.Url("f.bin").c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateError);
        EXPECT_EQ(server.ConnectionCount(), c.connections);
        // The message about the limit comes once, also when AutoRestart is off or one attempt was
        // all that was allowed.
        EXPECT_EQ(CountOf(LogOf(d), "Number of attempts excided limit"), 1);
        EXPECT_EQ(d.Record().GetAttempt(), c.connections);
        // The last failure plays the fatal event in place of the ordinary one: three connections
        // give two HalvoDlError and one HalvoDlFatalError.
        EXPECT_EQ(CountEvent("HalvoDlError"), c.connections - 1);
        EXPECT_EQ(CountEvent("HalvoDlFatalError"), 1);
    }
}

TEST_F(HttpTest, TryCountZeroNeverRunsOut) {
    // 0 means no limit. The server fails all requests, so the download has to go on until it is
    // paused.
    doc.general.TryCount = 0;
    ScriptedServer server(Reply(Head("500 Oops")));
    CDownload d(server.Url("f.bin").c_str());
    ASSERT_TRUE(d.Start());
    // So many connections show that no hidden limit ends the loop; the download must still be
    // active after them.
    ASSERT_TRUE(server.WaitForConnections(120, std::chrono::seconds(20)));
    EXPECT_TRUE(d.Record().IsActive());
    d.Pause();
    ASSERT_TRUE(WaitEnded(d));
    EXPECT_EQ(d.GetState(), kStatePause);
    EXPECT_EQ(CountOf(LogOf(d), "Number of attempts excided limit"), 0);
    EXPECT_NE(LogOf(d).find("Server returned unexpected return code"), std::string::npos);
}

// Six requests: a 500, a 416, three redirects and the file. They show that each redirect starts
// the attempt loop afresh, while the address stored in the record stays the one the user gave.
TEST_F(HttpTest, RedirectsRestartTheLoopAndKeepTheUrl) {
    ScriptedServer server;
    // Before the first redirect the attempt counter is 2 and the resume mode
    // known (a 416 on an empty file); both start afresh after it.
    server.Add(Reply(Head("500 Oops")));
    server.Add(Reply(Head("416 Range Not Satisfiable")));
    server.Add(Reply(Head("301 Moved", "Location: " + server.Url("r1") + "\r\n")));
    server.Add(Reply(Head("302 Found", "Location: " + server.Url("r2") + "\r\n")));
    server.Add(Reply(Head("303 See Other", "Location: " + server.Url("final.bin") + "\r\n")));
    server.Add(Reply(Head("200 OK", Length(20000)) + source));
    const std::string url = server.Url("start.bin");
    CDownload d(url.c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_EQ(d.Record().GetUrl(), url);
    EXPECT_EQ(d.Record().GetAttempt(), 1);
    const std::string log = LogOf(d);
    EXPECT_EQ(CountOf(log, "Request redirected to"), 3);
    // The first start and the three redirects each begin with attempt 1. The 500 leads to the one
    // attempt 2, and the 416 is repeated within that attempt, so it adds no line.
    EXPECT_EQ(CountOf(log, "Attempt N 1"), 4);
    EXPECT_EQ(CountOf(log, "Attempt N 2"), 1);
    ASSERT_EQ(server.ConnectionCount(), 6);
    EXPECT_EQ(server.Received(2).find("Range:"), std::string::npos);  // resume mode known
    for (int i = 3; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(server.Received(i).find("Range: bytes=0-\r\n"), std::string::npos);  // unknown again
    }
    EXPECT_NE(server.Received(5).find("GET /final.bin "), std::string::npos);
    // The local name comes from the last address, not from the one given at the start.
    EXPECT_TRUE(testsupport::ReadFile(PathOf("final.bin")) == source);
    EXPECT_FALSE(platform::FileExists(PathOf("start.bin")));
}

TEST_F(HttpTest, RelativeRedirectIsFollowedAndABrokenOneIsFinal) {
    ScriptedServer server;
    // Taken relative to /dir/start.bin: ".." leaves "dir", which gives /got/f.bin.
    server.Add(Reply(Head("302 Found", "Location: ../got/f.bin\r\n")));
    server.Add(Reply(Head("200 OK", Length(20000)) + source));
    CDownload d(server.Url("dir/start.bin").c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    // Resolved without its dot segments.
    EXPECT_NE(server.Received(1).find("GET /got/f.bin "), std::string::npos) << server.Received(1);
    EXPECT_NE(LogOf(d).find("Request redirected to " + server.Url("got/f.bin")), std::string::npos);

    player.Clear();
    // An address without a host cannot be parsed, and another attempt would get the same one, so
    // the download ends in Error with no retry.
    ScriptedServer broken(Reply(Head("301 Moved", "Location: http:///nohost\r\n")));
    CDownload lost(broken.Url("f.bin").c_str());
    ASSERT_TRUE(RunToEnd(lost));
    EXPECT_EQ(lost.GetState(), kStateError);
    EXPECT_NE(LogOf(lost).find("in \"Parse URL\""), std::string::npos);
    EXPECT_EQ(player.Events(), (Events{"HalvoDlStart", "HalvoDlFatalError"}));
}

TEST_F(HttpTest, ARedirectLoopEndsInError) {
    ScriptedServer server;
    // Used for all connections, as no other script is added, so the redirects to the same address
    // never end by themselves.
    server.SetDefault(Reply(Head("302 Found", "Location: " + server.Url("f.bin") + "\r\n")));
    CDownload d(server.Url("f.bin").c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateError);
    // The first request and 20 followed redirects. The answer to the 21st request is still logged
    // as a redirect, but it is not followed.
    EXPECT_EQ(server.ConnectionCount(), 21);
    EXPECT_EQ(CountOf(LogOf(d), "Request redirected to"), 21);
    EXPECT_NE(LogOf(d).find("Server returned unexpected return code"), std::string::npos);
    EXPECT_EQ(player.Events().back(), "HalvoDlFatalError");
}

TEST_F(HttpTest, RedirectWithSetCookieIsAskedOnceMore) {
    ScriptedServer server;
    // A page that sets a cookie may redirect just because the cookie was missing. The same address
    // is therefore asked once more, and the redirect is followed when the second answer is the
    // same.
    const std::string moved = Head("302 Found", "Set-Cookie: s=1\r\nLocation: " + server.Url("f.bin") + "\r\n");
    server.Add(Reply(moved));
    server.Add(Reply(moved));
    server.Add(Reply(Head("200 OK", Length(20000)) + source));
    CDownload d(server.Url("start").c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_EQ(server.ConnectionCount(), 3);
    EXPECT_NE(server.Received(1).find("GET /start "), std::string::npos);
    EXPECT_NE(server.Received(2).find("GET /f.bin "), std::string::npos);
    // The first redirect is answered by the repeated request and not logged as followed, so three
    // connections give a single line.
    EXPECT_EQ(CountOf(LogOf(d), "Request redirected to"), 1);
    EXPECT_EQ(CountEvent("HalvoDlStart"), 3);  // also the repeated request
}

// The worker changes from HTTP to FTP within one run, even with a limit of one attempt.
TEST_F(HttpTest, RedirectToFtpIsHandedOnInTheSameWorker) {
    doc.general.TryCount = 1;
    // The FTP side only has to show that the FTP procedure came to it.
    ScriptedServer ftp(Script().Send("220 ready\r\n").Expect("\r\n").Send("530 No\r\n").Close());
    const std::string location = "ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/pub/other.bin";
    ScriptedServer server(Reply(Head("302 Found", "Location: " + location + "\r\n")));
    CDownload d(server.Url("f.bin").c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(server.ConnectionCount(), 1);
    ASSERT_TRUE(ftp.WaitForConnections(1, std::chrono::seconds(5)));
    EXPECT_EQ(ftp.Received(0).rfind("USER ", 0), 0u) << ftp.Received(0);
    // The parsed address and the local name now follow the redirect, while GetUrl still gives the
    // HTTP address of the start.
    EXPECT_EQ(d.Record().GetParsedUrl().scheme, CUrl::kFtp);
    EXPECT_EQ(d.GetLocalFileName(), PathOf("other.bin"));
    EXPECT_EQ(d.Record().GetUrl(), server.Url("f.bin"));
    EXPECT_NE(LogOf(d).find("Request redirected to " + location), std::string::npos);
}

TEST_F(HttpTest, AccessDeniedAsksForALogin) {
    // With Ok the second request must carry the login and the settings keep it for later runs;
    // with Cancel the download ends in Error without a second request.
    for (TestUi::Login answer : {TestUi::Login::Ok, TestUi::Login::Cancel}) {
        ui.login = answer;
        ui.user = "alice";
        ui.password = "pw 1";
        ScriptedServer server;
        server.Add(Reply(Head("401 Unauthorized", "WWW-Authenticate: Basic realm=\"x\"\r\n")));
        server.Add(Reply(Head("200 OK", Length(20000)) + source));
        CDownload d(server.Url("f.bin").c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_NE(LogOf(d).find("Access denied"), std::string::npos);
        if (answer == TestUi::Login::Ok) {
            EXPECT_EQ(d.GetState(), kStateOk);
            EXPECT_NE(server.Received(1).find("Authorization: Basic " + EncodeBase64("alice:pw 1")),
                      std::string::npos)
                << server.Received(1);
            EXPECT_EQ(d.Record().GetUrlSettings().Login, 1);
            EXPECT_EQ(d.Record().GetUrlSettings().UserName, "alice");
        } else {
            EXPECT_EQ(d.GetState(), kStateError);
            EXPECT_EQ(server.ConnectionCount(), 1);
        }
    }
    // One question in each of the two rounds: the login given is accepted, and a cancelled
    // question is not put again.
    EXPECT_EQ(ui.logins.load(), 2);
}

TEST_F(HttpTest, StopEndsALoginWait) {
    ui.login = TestUi::Login::Never;
    ScriptedServer server(Reply(Head("401 Unauthorized")));
    CDownload d(server.Url("f.bin").c_str());
    ASSERT_TRUE(d.Start());
    // Pausing before the question is open would test a stop at some other place, so the test waits
    // for it first.
    ASSERT_TRUE(WaitFor([&] { return ui.logins.load() == 1; }));
    d.Pause();
    ASSERT_TRUE(WaitEnded(d, std::chrono::seconds(2)));
    EXPECT_EQ(d.GetState(), kStatePause);
    // The list of questions is shared with the worker's side, so it is read under the lock of the
    // ui.
    std::lock_guard<std::mutex> lock(ui.mutex);
    // The question has to learn that nobody waits for its answer any more.
    EXPECT_TRUE(ui.asked[0]->Abandoned());
}

// Answers that another attempt would not change: one connection, then Error, and no message about
// the attempt limit, because the limit was not what ended the download.
TEST_F(HttpTest, FinalAnswers) {
    struct Case {
        std::string answer;
        const char* logged;
    } cases[] = {
        {Head("404 Not Found"), "Going to: [Error]"},
        {Head("407 Proxy", "Proxy-Authenticate: Basic realm=\"p\"\r\n"), "Proxy authentication required"},
        {Head("407 Proxy", "Proxy-Authenticate: NTLM\r\n"), "Halvo support only Basic authentication"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        ScriptedServer server(Reply(c.answer));
        CDownload d(server.Url("f.bin").c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateError);
        EXPECT_EQ(server.ConnectionCount(), 1);
        EXPECT_NE(LogOf(d).find(c.logged), std::string::npos) << LogOf(d);
        EXPECT_EQ(CountOf(LogOf(d), "Number of attempts excided limit"), 0);
    }
}

// The row's reason is the log's words for the failure, also once the
// attempts are spent; an error page's length is not the file's size.
TEST_F(HttpTest, TheRowKeepsTheReasonOfTheFailure) {
    // Two attempts, so the refused connection also runs out of them. The row must still show the
    // cause, not the message about the limit.
    doc.general.TryCount = 2;
    doc.general.TryDelay = 0;
    ScriptedServer notFound(Reply(Head("404 Not Found", Length(153)) + std::string(153, 'x')));
    // A port taken from FreePort with no server started on it, so the connection is refused.
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(testsupport::FreePort()) + "/f.bin";
    const struct {
        std::string url;
        const char* reason;
    } cases[] = {
        {notFound.Url("f.bin"), "404 Not Found"},
        {refusedUrl, "Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        CDownload d(c.url.c_str());
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateError) << LogOf(d);
        const DownloadSnapshot s = d.Snapshot();
        EXPECT_EQ(s.lastError, c.reason) << LogOf(d);
        // 153 is the length of the error page. Taken as the file's size, it would show in the row.
        EXPECT_EQ(s.totalSize, 0);
        EXPECT_NE(LogOf(d).find(c.reason), std::string::npos);
    }
}

TEST_F(HttpTest, WildcardsAndUnparsableUrlsEndAtOnce) {
    ScriptedServer server;
    CDownload wild(server.Url("*.zip").c_str());
    ASSERT_TRUE(RunToEnd(wild));
    EXPECT_EQ(wild.GetState(), kStateError);
    EXPECT_NE(LogOf(wild).find("Wildcards (* or ?) not allowed in HTTP URL's"), std::string::npos);
    // Counted before the cases below, which end in errors of their own.
    EXPECT_EQ(CountEvent("HalvoDlFatalError"), 1);

    // An address that cannot be fetched ends in Error at once, also from the
    // queue's waiting state (left there, the tick would start it again and
    // again), and an unknown scheme says so.
    const std::string port = std::to_string(server.Port());
    const struct {
        std::string url;
        const char* logged;
    } cases[] = {
        {"http:///f.bin", "in \"Parse URL\""},
        {"http://127.0.0.1:0/f.bin", "in \"Parse URL\""},
        {"nntp://127.0.0.1:" + port + "/f.bin", "Unsupported address [nntp://127.0.0.1:"},
        {"gopher://127.0.0.1:" + port + "/f.bin", "Unsupported address [gopher://"},
        {"htps://127.0.0.1:" + port + "/f.bin", "Unsupported address [htps://"},
    };
    for (const auto& c : cases) {
        // Made with a good address that is then replaced, so the bad text comes in through the
        // record's setter and not through the constructor.
        CDownload broken(server.Url("f.bin").c_str());
        broken.Record().SetUrlText(c.url);
        broken.SetState(kStateWaitingInQueue);
        ASSERT_TRUE(RunToEnd(broken)) << c.url;
        EXPECT_EQ(broken.GetState(), kStateError) << c.url;
        EXPECT_NE(LogOf(broken).find(c.logged), std::string::npos) << LogOf(broken);
    }
    // The addresses with an unknown scheme carry this server's port, so an attempt to fetch one
    // over HTTP would be counted here.
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(HttpTest, RangeNotSatisfiable) {
    // Complete: the server's length equals the local size.
    Partial(20000);
    {
        ScriptedServer complete(Reply(Head("416 Range Not Satisfiable", "Content-Range: bytes */20000\r\n")));
        CDownload done(complete.Url("f.bin").c_str());
        Own(done, "f.bin");
        ASSERT_TRUE(RunToEnd(done));
        EXPECT_EQ(done.GetState(), kStateOk);
        EXPECT_NE(LogOf(done).find("File already downloaded!"), std::string::npos);
    }

    // A local file longer than the source is an attempt that failed, not an endless repeat.
    doc.general.TryCount = 2;
    {
        // The source has 100 bytes and the local file 20000. The local data must be kept, so the
        // attempts are used up and the download ends in Error.
        ScriptedServer shorter(Reply(Head("416 Range Not Satisfiable", "Content-Range: bytes */100\r\n")));
        CDownload longer(shorter.Url("f.bin").c_str());
        Own(longer, "f.bin");
        ASSERT_TRUE(RunToEnd(longer));
        EXPECT_EQ(longer.GetState(), kStateError);
        EXPECT_NE(LogOf(longer).find("The local file (20000 bytes) is longer than the server's (100 bytes)"),
                  std::string::npos) << LogOf(longer);
        EXPECT_EQ(shorter.ConnectionCount(), 2);
        EXPECT_TRUE(Local() == source);
    }

    // An empty file is asked again at once without a range.
    ASSERT_EQ(platform::RemoveFile(PathOf("f.bin")), 1);
    ScriptedServer empty;
    // No Content-Range, so the source's length is unknown; the request for "bytes=0-" is simply
    // repeated without its range.
    empty.Add(Reply(Head("416 Range Not Satisfiable")));
    empty.Add(Reply(Head("200 OK", Length(20000)) + source));
    CDownload fresh(empty.Url("f.bin").c_str());
    Own(fresh, "f.bin");
    ASSERT_TRUE(RunToEnd(fresh));
    EXPECT_EQ(fresh.GetState(), kStateOk);
    EXPECT_NE(empty.Received(0).find("Range: bytes=0-"), std::string::npos);
    EXPECT_EQ(empty.Received(1).find("Range:"), std::string::npos);
    // The repeat belongs to the same attempt and does not count against the limit.
    EXPECT_EQ(CountOf(LogOf(fresh), "Attempt N"), 1);
}

TEST_F(HttpTest, MultipartAnswerReadsThePartHeader) {
    Partial(4000);
    // The part has a head of its own with the range, then a blank line, then the 16000 missing
    // bytes. The outer head carries no range, so the position and the total must come from the
    // part; its lines must not reach the file.
    const std::string body = "--XYZ\r\nContent-Type: application/octet-stream\r\n" + Range(4000, 19999, 20000) +
                             "\r\n" + source.substr(4000);
    ScriptedServer server(Reply(Head("206 Partial Content", "Content-Type: multipart/byteranges; boundary=XYZ\r\n") + body));
    CDownload d(server.Url("f.bin").c_str());
    Own(d, "f.bin");
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_EQ(d.Record().GetTotalSize(), 20000);  // the length after "/" of the part
    EXPECT_TRUE(Local() == source);
    EXPECT_NE(LogOf(d).find("Reading MIME header"), std::string::npos);
}

TEST_F(HttpTest, NoContentLengthReadsToTheEnd) {
    ScriptedServer server(Reply(Head("200 OK") + source));
    CDownload d(server.Url("f.bin").c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk);
    // -1 stands for a size that is not known. The end of the connection is then the normal end of
    // the file and not an error.
    EXPECT_EQ(d.Record().GetTotalSize(), -1);
    EXPECT_TRUE(Local() == source);
}

TEST_F(HttpTest, PauseDuringTheDelayEndsAtOnce) {
    // Much longer than the waits below, so an end within them can come just from the pause waking
    // the worker.
    doc.general.TryDelay = 30;
    ScriptedServer server(Reply(Head("500 Oops")));
    CDownload d(server.Url("f.bin").c_str());
    ASSERT_TRUE(d.Start());
    // Makes sure that the pause falls into the delay and not into the request before it.
    ASSERT_TRUE(WaitFor([&] { return d.GetState() == kStateWaiting; }));
    const auto before = std::chrono::steady_clock::now();
    d.Pause();
    ASSERT_TRUE(WaitEnded(d, std::chrono::seconds(2)));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
    EXPECT_EQ(d.GetState(), kStatePause);
    EXPECT_NE(LogOf(d).find("Download stopped by user"), std::string::npos);
    EXPECT_EQ(player.Events().back(), "HalvoDlPause");
}

TEST_F(HttpTest, PauseDuringTheBodyKeepsThePartialFile) {
    const std::string head = Head("200 OK", Length(20000));
    ScriptedServer server(Script().Expect("\r\n\r\n").Send(head + source.substr(0, 3000)).Delay(5000).Close());
    CDownload d(server.Url("f.bin").c_str());
    ASSERT_TRUE(d.Start());
    // All that the server sends before its silence has arrived, so the size checked at the end is
    // exact and the worker is waiting for more data.
    ASSERT_TRUE(WaitFor([&] { return d.Record().GetLocalSize() == 3000; }));
    d.Pause();
    // Stop while the worker ends; a worker that saw its stop at once may
    // already have settled in Pause.
    const int stopping = d.GetState();
    EXPECT_TRUE(stopping == kStateStop || stopping == kStatePause) << stopping;
    ASSERT_TRUE(WaitEnded(d, std::chrono::seconds(4)));  // before the server's 5 s pause ends
    EXPECT_EQ(d.GetState(), kStatePause);
    EXPECT_TRUE(Local() == source.substr(0, 3000));
    // The worker closes the file when it ends, also when it was stopped.
    EXPECT_FALSE(d.Record().LocalFile().IsOpen());
}

// For the program (the document's settings) and for the download alone (its
// own settings): workers keep a copy that a change must reach.
TEST_F(HttpTest, ANewBlockSizeTakesEffectFromTheNextBlock) {
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "the download's own" : "the program's");
        // Small blocks at first: the first half of the file takes ten of them.
        doc.general.BlockSize = 1000;
        platform::RemoveFile(PathOf("f.bin"));
        const std::string head = Head("200 OK", Length(20000));
        // The pause of 300 ms leaves time to change the setting after the first 10000 bytes and
        // before the others come.
        ScriptedServer server(Script()
                                  .Expect("\r\n\r\n")
                                  .Send(head + source.substr(0, 10000))
                                  .Delay(300)
                                  .Send(source.substr(10000))
                                  .Close());
        CDownload d(server.Url("f.bin").c_str());
        ASSERT_TRUE(d.Start());
        ASSERT_TRUE(WaitFor([&] { return d.Record().GetLocalSize() == 10000; }));
        if (own) {
            DownloadSettingsBlock block = d.Record().GetSettingsBlock();
            // Set together with the download's own block size; the program's value stays at 1000
            // in this round, so the effect can come just from the download's settings.
            block.url.Advanced = 1;
            block.general.BlockSize = 10000;
            d.Record().SetSettingsBlock(block);
        } else {
            doc.Change([](TestDocument& t) { t.general.BlockSize = 10000; });
        }
        // Read after the change, so the updates posted for the first ten blocks do not count.
        const int before = ui.posts.load();
        ASSERT_TRUE(WaitEnded(d));
        EXPECT_EQ(d.GetState(), kStateOk);
        EXPECT_TRUE(Local() == source);
        // One block still read with the old buffer, then one with the new one,
        // plus the few updates of the ending; ten blocks of 1000 would be more.
        EXPECT_LT(ui.posts.load() - before, 9);
    }
}

// A queue file or the store may carry any number: reads keep to 32..650000.
TEST_F(HttpTest, BlockSizeOutOfItsRangeIsClamped) {
    // The number of updates shows which size was really used. Blocks of 32 bytes need 20000 / 32 =
    // 625 writes at least, while 650000 holds the whole file at once and needs a handful of
    // updates.
    struct Case {
        int stored;
        int used;
        int minPosts;  // each written block posts one update
        int maxPosts;
    } cases[] = {
        {0, 32, 20000 / 32, 1000},
        {-7, 32, 20000 / 32, 1000},
        {2147483647, 650000, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        doc.general.BlockSize = c.stored;
        platform::RemoveFile(PathOf("f.bin"));
        ScriptedServer server(Reply(Head("200 OK", Length(20000)) + source));
        CDownload d(server.Url("f.bin").c_str());
        // The limits are applied when the value is read; the stored number itself may be anything.
        EXPECT_EQ(d.Record().ReadBlockSize(), c.used);
        const int before = ui.posts.load();
        ASSERT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_TRUE(Local() == source);
        EXPECT_GE(ui.posts.load() - before, c.minPosts);
        EXPECT_LT(ui.posts.load() - before, c.maxPosts);
    }
}

// The four ways a download can end, each run with sounds on and then off. With sounds off the list
// must be empty, not merely shorter.
TEST_F(HttpTest, EachEndingPlaysItsEventsAndDisableSoundsSilencesThem) {
    struct Case {
        const char* name;
        std::string path;  // on the scripted server
        std::string answer;
        bool pauseWhileWaiting;
        Events played;
    } cases[] = {
        {"complete", "f.bin", Head("200 OK", Length(20000)) + source, false, {"HalvoDlStart", "HalvoDlEnd"}},
        {"retried, then out of attempts", "f.bin", Head("500 Oops"), false,
         {"HalvoDlStart", "HalvoDlError", "HalvoDlStart", "HalvoDlFatalError"}},
        {"final at once", "*.bin", "", false, {"HalvoDlFatalError"}},
        {"stopped by the user", "f.bin", Head("500 Oops"), true, {"HalvoDlStart", "HalvoDlError", "HalvoDlPause"}},
    };
    for (int disabled : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", DisableSounds " << disabled);
            platform::RemoveFile(PathOf("f.bin"));  // the complete case leaves it
            player.Clear();
            doc.program.DisableSounds = disabled;
            doc.general.TryCount = 2;
            // The pause case needs a delay long enough to be stopped in; the others retry at once
            // to keep the test short.
            doc.general.TryDelay = c.pauseWhileWaiting ? 30 : 0;
            ScriptedServer server(Reply(c.answer));
            CDownload d(server.Url(c.path).c_str());
            if (c.pauseWhileWaiting) {
                ASSERT_TRUE(d.Start());
                ASSERT_TRUE(WaitFor([&] { return d.GetState() == kStateWaiting; }));
                d.Pause();
                ASSERT_TRUE(WaitEnded(d));
            } else {
                ASSERT_TRUE(RunToEnd(d));
            }
            EXPECT_EQ(player.Events(), disabled ? Events{} : c.played) << LogOf(d);
        }
    }
}

// A player that holds the worker inside one event until released: a worker
// that does not react to its stop.
class BlockingPlayer : public EventPlayer {
public:
    // skip is the number of plays of this path that pass before one is held: 0 holds the first, 1
    // the second.
    explicit BlockingPlayer(std::string path, int skip) : path_(std::move(path)), skip_(skip) {}
    bool PlayFile(const std::string& path) override {
        // Just plays of the chosen path count down, as the decrement stands behind the &&. Past 0
        // the counter is negative, so later plays are not held.
        if (path == path_ && skip_-- == 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            blocked_ = true;
            changed_.notify_all();
            // The wait gives the mutex back, which lets WaitBlocked and Release in. It ends after
            // 20 seconds by itself, so a test that fails before its Release does not hang for
            // good.
            changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
        }
        // The play goes on to the base class after the hold is over, so a held event is not passed
        // on before that.
        return EventPlayer::PlayFile(path);
    }
    // False when the worker did not reach the event within 10 seconds; tests assert on it before
    // they rely on the worker standing still.
    bool WaitBlocked() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return blocked_; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag stays set, so a Release that comes before the hold is not lost.
        released_ = true;
        changed_.notify_all();
    }

private:
    std::string path_;
    int skip_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool blocked_ = false;
    bool released_ = false;
};

// Holds the worker in the row update it posts once its download has ended.
class LateUi : public TestUi {
public:
    // To be called before the download starts; updates are not held as long as nothing is watched.
    void Watch(CDownload& d) { watched_ = &d; }
    bool PostDownloadUpdate(DownloadId id, bool pastBudget) override {
        // Passed on first, so the base class has handled the update before the worker is held.
        TestUi::PostDownloadUpdate(id, pastBudget);
        CDownload* d = watched_.load();
        if (!d || d->GetId() != id) return true;
        const int state = d->GetState();
        // Updates during the run pass. The hold is meant for the moment when the worker has set
        // its final state but has not yet ended.
        if (state != kStateOk && state != kStateError) return true;
        std::unique_lock<std::mutex> lock(mutex_);
        // Held once at most: held_ stays true, so later updates of the ended download go through.
        if (held_) return true;
        held_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
        return true;
    }
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return held_; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::atomic<CDownload*> watched_{nullptr};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

// The pause comes too late, when the worker has settled on Ok or Error. Pause still sets Stop over
// that state, and the worker has to put its own ending back, or the row would stay in Stop for
// good.
TEST_F(HttpTest, APauseAfterTheLastCheckLeavesTheWorkersEnding) {
    const std::string ok = Head("200 OK", Length(20000)) + source;
    for (const std::string& answer : {ok, Head("404 Not Found")}) {
        LateUi late;
        SetUserInterface(&late);
        platform::RemoveFile(PathOf("f.bin"));
        ScriptedServer server(Reply(answer));
        CDownload d(server.Url("f.bin").c_str());
        late.Watch(d);
        ASSERT_TRUE(d.Start());
        ASSERT_TRUE(late.WaitHeld());
        // Read while the worker is held, so this is the state it chose itself.
        const int ending = d.GetState();
        d.Pause();
        EXPECT_EQ(d.GetState(), kStateStop);
        late.Release();
        ASSERT_TRUE(WaitEnded(d));
        EXPECT_EQ(d.GetState(), ending);  // not Stop with no worker behind it
        // late ends with this round, so the fixture's interface is put back first.
        SetUserInterface(&ui);
    }
}

// The Pause column counts the silence of the current connection: a new
// request starts it again.
TEST_F(HttpTest, PauseColumnCountsFromTheCurrentConnection) {
    // A clock the test moves by hand, so 100 seconds of silence take no real time and the count is
    // exact.
    platform::ManualClock clock(1700000000);
    platform::ScopedClock scoped(clock);
    doc.general.TryDelay = 0;
    // The scripts need the download, but it is made after the server because it needs the server's
    // address. The pointer is set before the run, so the scripts never see it null.
    CDownload* download = nullptr;
    // Written by the server's threads, read here: the socket that orders the
    // two is no ordering the thread checker sees.
    std::mutex seen;
    std::string silentFirst, atSecond;
    ScriptedServer server;
    server.Add(Script().Expect("\r\n\r\n").Do([&](testsupport::ScriptIo&) {
        // The first connection gets no reply, just 100 seconds of clock time. It then closes,
        // which fails the attempt and brings the second connection.
        clock.AdvanceSeconds(100);
        std::lock_guard<std::mutex> lock(seen);
        silentFirst = std::to_string(download->Snapshot().quiet);
    }).Close());
    server.Add(Script().Expect("\r\n\r\n").Do([&](testsupport::ScriptIo&) {
        std::lock_guard<std::mutex> lock(seen);
        atSecond = std::to_string(download->Snapshot().quiet);
    }).Send(Head("200 OK", Length(20000)) + source).Close());
    CDownload d(server.Url("f.bin").c_str());
    download = &d;
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    std::lock_guard<std::mutex> lock(seen);
    EXPECT_EQ(silentFirst, "100");
    // -1 before any data of the second connection. Had the count gone on from the first, it would
    // be 100 or more.
    EXPECT_EQ(atSecond, "-1");
}

TEST_F(HttpTest, KillEndsAWorkerThatIgnoresItsStop) {
    platform::ManualClock clock(1700000000);
    platform::ScopedClock scoped(clock);
    // The cookie repeat plays "HalvoDlStart" a second time while the file is open.
    BlockingPlayer blocking(root_ + "/HalvoDlStart.wav", 1);
    SetSoundPlayer(&blocking);
    Partial(1000);
    ScriptedServer server(Reply(Head("302 Found", "Set-Cookie: a=b\r\nLocation: /x\r\n")));
    CDownload d(server.Url("f.bin").c_str());
    Own(d, "f.bin");
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(blocking.WaitBlocked());
    EXPECT_TRUE(d.Record().LocalFile().IsOpen());
    d.Pause();
    // Kill is refused while the worker still has time to stop by itself.
    EXPECT_EQ(d.Kill(), 0);  // the deadline has not passed
    EXPECT_TRUE(d.Record().IsActive());
    // Moves past the deadline without waiting; the worker is still held in the player and has not
    // reacted to the pause.
    clock.AdvanceSeconds(31);
    EXPECT_EQ(d.Kill(), 1);
    EXPECT_FALSE(d.Record().IsActive());
    EXPECT_EQ(d.GetState(), kStatePause);
    // Closed by Kill, since the worker is still held and cannot have done it.
    EXPECT_FALSE(d.Record().LocalFile().IsOpen());
    // Kept to be compared after the worker has run out, when the log must not have grown.
    const std::string atKill = LogOf(d);
    EXPECT_NE(atKill.find("Kill download thread"), std::string::npos);
    EXPECT_EQ(blocking.Events().back(), "HalvoDlPause");

    // Let the killed worker run out: it must write nothing more.
    blocking.Release();
    ASSERT_TRUE(server.WaitDone(std::chrono::seconds(5)));
    // The comparison below proves something just when the killed worker has really gone, so this
    // wait has to come first.
    ASSERT_TRUE(WaitWorkerGone(d));
    EXPECT_EQ(LogOf(d), atKill);
    EXPECT_EQ(d.GetState(), kStatePause);
    EXPECT_TRUE(Local() == source.substr(0, 1000));
    // blocking is a local of this test, so the fixture's player is put back before it goes.
    SetSoundPlayer(&player);

    // A new worker may start after the kill.
    doc.general.TryCount = 1;
    // A killed worker must leave the record ready for a new start, which returns 1 here.
    EXPECT_EQ(d.Start(), 1);
    ASSERT_TRUE(WaitEnded(d));
}

TEST_F(HttpTest, DestroyingARecordWithAStuckWorkerIsSafe) {
    // With a skip of 0 the first start event is held, which comes before the worker connects.
    BlockingPlayer blocking(root_ + "/HalvoDlStart.wav", 0);
    SetSoundPlayer(&blocking);
    ScriptedServer server;
    // A weak pointer, so the test sees when the record goes without keeping it alive itself.
    std::weak_ptr<CDownloadRecord> record;
    {
        CDownload d(server.Url("f.bin").c_str());
        record = d.Record().weak_from_this();
        ASSERT_TRUE(d.Start());
        // The download object is destroyed at the end of this block while its worker stands in the
        // player.
        ASSERT_TRUE(blocking.WaitBlocked());
    }
    EXPECT_FALSE(record.expired());  // the worker still holds the body
    blocking.Release();
    // Once released, the worker must find its stop, let go of the record and end; the record
    // expires with the last reference.
    ASSERT_TRUE(WaitFor([&] { return record.expired(); }));
    // The worker was held before its first connection and must not make one for a download that is
    // gone.
    EXPECT_EQ(server.ConnectionCount(), 0);
    // Done after the record has expired, when the worker no longer needs the local player.
    SetSoundPlayer(&player);
}

}  // namespace
}  // namespace enginetest
