// Downloads with KeepAlive: connections kept between downloads to the same
// server, bodies ended by their length or by chunks, servers that close idle
// connections or go away, and the one retry of a kept connection that failed.
#include <gtest/gtest.h>

#include "net/connection_pool.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::RandomBytes;
using testsupport::Script;
using testsupport::ScriptedServer;

// Checks when a finished download leaves its connection in the shared pool for the next one, and
// what follows when that connection has died. The helpers here frame a body as a scripted server's
// reply; a list of scripts serves one connection after the other, so the scripts decide how many
// requests each connection can answer. Fetch runs one download and leaves its attempt number and
// last error in the fixture. The pool outlives a single test, so it is emptied before and after
// each one, and also between cases that must start without a kept connection.
std::string Head11(const std::string& headers) { return "HTTP/1.1 200 OK\r\n" + headers + "\r\n"; }
// The length tells the client where the body ends, so the connection can stay open after it.
std::string WithLength(const std::string& body) {
    return Head11("Content-Length: " + std::to_string(body.size()) + "\r\n") + body;
}
// The body in chunks of up to 3000 bytes, a trailer field after the last.
std::string Chunked(const std::string& body) {
    std::string out = Head11("Transfer-Encoding: chunked\r\n");
    // 20000 bytes make six chunks of 3000 and one of 2000; 15000 make exactly five. The loop adds
    // no empty chunk in the even case, which matters because a chunk of size zero ends the body.
    for (std::size_t at = 0; at < body.size(); at += 3000) {
        const std::string piece = body.substr(at, 3000);
        char size[32];
        // Chunk sizes are written in hexadecimal: 3000 becomes bb8, 2000 becomes 7d0.
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size + piece + "\r\n";
    }
    // The trailer and the blank line still belong to this answer. Left unread, they would stand in
    // front of the next reply on the same connection.
    return out + "0\r\nX-Trailer: 1\r\n\r\n";
}

class KeepAliveTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        CConnectionPool::Shared().CloseAll();
        doc.http.KeepAlive = 1;
        // Different sizes and seeds, so a reply that reaches the wrong download fails the
        // comparison.
        a = RandomBytes(20000, 1);
        b = RandomBytes(15000, 2);
    }
    void TearDown() override {
        CConnectionPool::Shared().CloseAll();
        EngineTest::TearDown();
    }
    // Runs a download of url to its end into name.
    std::string Fetch(const std::string& url, const std::string& name, int expectState = kStateOk) {
        CDownload d(url.c_str());
        UrlSettings settings = d.Record().GetUrlSettings();
        // A name chosen by the caller lets a test fetch a.bin repeatedly without meeting the file
        // of an earlier run.
        settings.SaveAs = name;
        d.Record().SetUrlSettings(settings);
        // EXPECT, as gtest's ASSERT macros return without a value and cannot stand in a function
        // that returns a string.
        EXPECT_TRUE(RunToEnd(d));
        EXPECT_EQ(d.GetState(), expectState) << LogOf(d);
        attempt = d.Record().GetAttempt();
        lastError = LastError(d);
        return LogOf(d);
    }
    std::string Local(const std::string& name) { return testsupport::ReadFile(PathOf(name)); }
    std::string a, b;
    int attempt = 0;
    std::string lastError;
};

// nginx's numbers of the connections in its access log, one per request.
std::vector<std::string> ConnectionsOf(const std::string& access) {
    std::vector<std::string> out;
    // Each entry runs to the end of its line, so the connection number has to be the last field.
    // The search goes on one character further, or it would find the same entry for ever.
    for (std::size_t at = access.find("connection="); at != std::string::npos; at = access.find("connection=", at + 1))
        out.push_back(access.substr(at, access.find('\n', at) - at));
    return out;
}

TEST_F(KeepAliveTest, TheNextDownloadGoesOverTheSameConnection) {
    struct Case {
        const char* name;
        std::string (*frame)(const std::string&);
    } cases[] = {{"Content-Length", WithLength}, {"chunked", Chunked}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConnectionPool::Shared().CloseAll();
        // One script for one connection, with both requests expected on it. The server then waits
        // for the client to close, so the script itself never ends the connection between the two.
        ScriptedServer server(Script()
                                  .Expect("\r\n\r\n").Send(c.frame(a))
                                  .Expect("\r\n\r\n").Send(c.frame(b))
                                  .WaitClientClose());
        Fetch(server.Url("a.bin"), std::string("a-") + c.name);
        const std::string log = Fetch(server.Url("b.bin"), std::string("b-") + c.name);
        EXPECT_TRUE(Local(std::string("a-") + c.name) == a);
        EXPECT_TRUE(Local(std::string("b-") + c.name) == b);
        EXPECT_EQ(server.ConnectionCount(), 1);
        EXPECT_NE(log.find("Reusing the open connection to 127.0.0.1:" + std::to_string(server.Port())),
                  std::string::npos) << log;
        // All that came in on the first connection: finding the second request here shows that it
        // took the same socket.
        const std::string received = server.Received(0);
        EXPECT_NE(received.find("GET /b.bin HTTP/1.1\r\n"), std::string::npos) << received;
        EXPECT_NE(received.find("Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"), std::string::npos);
        EXPECT_TRUE(server.Errors().empty());
    }
}

TEST_F(KeepAliveTest, AnswersThatDoNotLeaveTheConnectionAtTheNextOneAreNotKept) {
    // Each first answer spoils its connection for another request in its own way.
    struct Case {
        // The reasons in turn: the server announces the close, HTTP/1.0 does not keep connections
        // by default, the body has no length and ends only with the close, and five bytes beyond
        // the length would be taken for the start of the next answer.
        std::string reply;
        bool closes;  // the server closes after it (the body ends there)
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 20000\r\n\r\n" + a, false},
        {"HTTP/1.0 200 OK\r\nContent-Length: 20000\r\n\r\n" + a, false},
        {"HTTP/1.1 200 OK\r\n\r\n" + a, true},
        {WithLength(a) + "extra", false},  // bytes past the answer
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 40));
        const std::string an = "a" + std::to_string(++n), bn = "b" + std::to_string(n);
        CConnectionPool::Shared().CloseAll();
        Script first = Script().Expect("\r\n\r\n").Send(c.reply);
        // Where the answer does not need the close, the server holds its side open, so a second
        // connection can only be the client's own decision.
        if (c.closes) first.Close(); else first.WaitClientClose();
        ScriptedServer server({first, Script().Expect("\r\n\r\n").Send(WithLength(b)).WaitClientClose()});
        Fetch(server.Url("a.bin"), an);
        Fetch(server.Url("b.bin"), bn);
        EXPECT_TRUE(Local(an) == a);
        EXPECT_TRUE(Local(bn) == b);
        EXPECT_EQ(server.ConnectionCount(), 2);
    }
}

TEST_F(KeepAliveTest, AnIdleConnectionTheServerClosedIsNotUsed) {
    ScriptedServer server({Script().Expect("\r\n\r\n").Send(WithLength(a)).Close(),
                           Script().Expect("\r\n\r\n").Send(WithLength(b)).WaitClientClose()});
    Fetch(server.Url("a.bin"), "a");
    // Waits until the script has run through its close. Otherwise the second download could start
    // while the idle connection still looks usable.
    ASSERT_TRUE(WaitFor([&] { return server.Connection(0).finished; }));
    const std::string log = Fetch(server.Url("b.bin"), "b");
    EXPECT_TRUE(Local("b") == b);
    // The dead connection is dropped before a request goes out on it, so there is neither a reuse
    // nor a retry in the log.
    EXPECT_EQ(attempt, 1);
    EXPECT_EQ(log.find("Reusing"), std::string::npos) << log;
    EXPECT_EQ(server.ConnectionCount(), 2);
}

TEST_F(KeepAliveTest, AKeptConnectionThatFailsBeforeTheAnswerIsTriedOnceMoreUncounted) {
    doc.general.TryCount = 1;  // a counted retry would end the download
    {
        // The server takes the second request and hangs up without a word.
        ScriptedServer server({Script().Expect("\r\n\r\n").Send(WithLength(a)).Expect("\r\n\r\n").Close(),
                               Script().Expect("\r\n\r\n").Send(WithLength(b)).WaitClientClose()});
        Fetch(server.Url("a.bin"), "a");
        const std::string log = Fetch(server.Url("b.bin"), "b");
        EXPECT_TRUE(Local("b") == b);
        EXPECT_EQ(attempt, 1);
        EXPECT_EQ(CountOf(log, "was closed before it answered: trying a new connection"), 1) << log;
        // The first connection served a.bin and took the failed request for b.bin; the second is
        // the uncounted retry.
        EXPECT_EQ(server.ConnectionCount(), 2);
    }
    {
        // Only once: the new connection failing too is an ordinary failed attempt.
        CConnectionPool::Shared().CloseAll();
        // The second script closes without an answer as well. This time the connection is new, so
        // the failure counts and uses up the single attempt allowed.
        ScriptedServer server({Script().Expect("\r\n\r\n").Send(WithLength(a)).Expect("\r\n\r\n").Close(),
                               Script().Expect("\r\n\r\n").Close()});
        Fetch(server.Url("a.bin"), "a2");
        const std::string log = Fetch(server.Url("b.bin"), "b2", kStateError);
        EXPECT_EQ(CountOf(log, "trying a new connection"), 1) << log;
        EXPECT_EQ(attempt, 1);
        EXPECT_EQ(server.ConnectionCount(), 2);
    }
}

TEST_F(KeepAliveTest, APoolThatOutlivesItsServerGivesItsNextDownloadAPlainFailure) {
    std::string url;
    {
        testsupport::NginxServer web;
        web.PutFile("a.bin", a);
        ASSERT_TRUE(web.Start());
        url = web.Url("/b.bin");
        Fetch(web.Url("/a.bin"), "a");
        // The connection is idle in the pool while nginx still runs; the end of this block
        // destroys the server but leaves the pool as it is. The url is kept outside for the same
        // reason: its port is needed afterwards.
        EXPECT_EQ(CConnectionPool::Shared().IdleCount(), 1u);
    }
    doc.general.TryCount = 1;
    const std::string log = Fetch(url, "b", kStateError);
    EXPECT_EQ(log.find("Reusing"), std::string::npos) << log;
    // The refusal comes from a fresh connect to the port nobody listens on any more, not from the
    // kept connection.
    EXPECT_NE(lastError.find("Connection refused"), std::string::npos) << log;
    EXPECT_EQ(CConnectionPool::Shared().IdleCount(), 0u);
}

TEST_F(KeepAliveTest, NginxServesAQueueOfFilesOverOneConnection) {
    testsupport::NginxServer web;
    std::vector<std::string> files;
    // Sizes run from 1000 to 13000 in steps of 3000, each with its own seed, so no file can pass
    // for another.
    for (int i = 0; i < 5; ++i) files.push_back(web.PutRandomFile("f" + std::to_string(i), 1000 + 3000 * i, 20 + i));
    ASSERT_TRUE(web.Start());
    for (int i = 0; i < 5; ++i) {
        Fetch(web.Url("/f" + std::to_string(i)), "f" + std::to_string(i));
        EXPECT_TRUE(Local("f" + std::to_string(i)) == files[i]) << i;
    }
    const std::string access = web.AccessLogWith("/f4");
    // The pattern stops after "20" and so counts 200 and 206 alike. The text holds the requests
    // for all five files, not just the one for f4.
    EXPECT_EQ(CountOf(access, "HTTP/1.1\" 20"), 5) << access;
    const std::vector<std::string> connections = ConnectionsOf(access);
    // ASSERT, because the loop below would pass without comparing anything if the list were empty.
    ASSERT_EQ(connections.size(), 5u) << access;
    for (const std::string& c : connections) EXPECT_EQ(c, connections[0]) << access;
}

}  // namespace
}  // namespace enginetest
