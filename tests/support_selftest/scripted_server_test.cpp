/*
 * Each test starts a server on a port of its own, hands it one or more scripts built as chains of
 * steps, and plays the client over loopback sockets in the same function. The script decides what
 * is sent, awaited, delayed or cut off, so the client's received bytes and its last result show
 * whether the steps ran as written. What the server noted itself, its connection records and error
 * texts, is read after a wait for the script to finish, because the script runs alongside the test
 * and may still be adding to them.
 */
#include "tests/support/scripted_server.h"

#include <chrono>
#include <cstdio>
#include <tuple>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/tcp_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

// Port of a "227 ... (h1,h2,h3,h4,p1,p2)" reply.
int PasvPort(const std::string& reply)
{
    unsigned h[4], p[2];
    std::size_t open = reply.find('(');
    // A reply without a bracket, or with fewer than six numbers after it, gives 0. Callers can
    // test for that, since 0 is no port a client can connect to.
    if (open == std::string::npos ||
        std::sscanf(reply.c_str() + open, "(%u,%u,%u,%u,%u,%u)", &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]) != 6)
        return 0;
    // The port travels as high byte, then low byte: "195,80" gives 195 * 256 + 80 = 50000.
    return static_cast<int>(p[0] * 256 + p[1]);
}

TEST(ScriptedServer, ServesTheScriptAndRecordsEveryByteTheClientSent)
{
    ScriptedServer server(Script().Expect("\r\n\r\n").Send("HTTP/1.0 200 OK\r\n\r\nhello").Close());
    TcpClient client(server.Port());
    ASSERT_TRUE(client.Connected());
    const std::string request = "GET /f HTTP/1.0\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(client.Send(request + "tail"));  // bytes past the terminator stay recorded
    EXPECT_EQ(client.ReceiveAll(), "HTTP/1.0 200 OK\r\n\r\nhello");
    EXPECT_EQ(client.Last(), IoResult::Closed);
    client.Close();

    ASSERT_TRUE(server.WaitDone(5s));
    ConnectionRecord r = server.Connection(0);
    EXPECT_EQ(r.received, request + "tail");
    // One waiting step makes one entry in the reads, and it stops right after the blank line.
    // "tail" arrived too, but belongs to no read, so it shows up only in the full record above.
    ASSERT_EQ(r.reads.size(), 1u);
    EXPECT_EQ(r.reads[0], request);
    EXPECT_TRUE(r.clientClosed);
    EXPECT_TRUE(server.Errors().empty());
    EXPECT_EQ(server.Url("f"), "http://127.0.0.1:" + std::to_string(server.Port()) + "/f");
}

TEST(ScriptedServer, DoStepAnswersFromWhatTheClientSent)
{
    ScriptedServer server(Script().Do([](ScriptIo& io) {
        std::string request;
        if (io.ReadUntil("\r\n\r\n", &request))
            io.Send(request.find("Range: bytes=5-") != std::string::npos ? "206" : "200");
    }));
    // The same script serves both rounds. With the empty string the request still ends in a blank
    // line, so the read completes and the answer is "200".
    for (const char* range : {"Range: bytes=5-\r\n", ""}) {
        TcpClient client(server.Port());
        client.Send(std::string("GET / HTTP/1.0\r\n") + range + "\r\n");
        // The first character tells the rounds apart: 'R' counts as true, the zero of the empty
        // string as false.
        EXPECT_EQ(client.ReceiveAll(), *range ? "206" : "200");
    }
}

TEST(ScriptedServer, SplitPiecesArriveAsSeparateReceives)
{
    // The split positions count from the start of the text, not from the previous cut: 5 and 9
    // turn 16 bytes into pieces of 5, 4 and 7.
    ScriptedServer server(Script().Send("0123456789ABCDEF").SplitAt({5, 9}, 150).Close());
    TcpClient client(server.Port());
    EXPECT_EQ(client.ReceiveSome(), "01234");
    EXPECT_EQ(client.ReceiveSome(), "5678");
    EXPECT_EQ(client.ReceiveSome(), "9ABCDEF");
    // Nothing is left to read here, but the client has to read up to the end of the stream before
    // its last result can become Closed.
    EXPECT_EQ(client.ReceiveAll(), "");
    EXPECT_EQ(client.Last(), IoResult::Closed);
}

TEST(ScriptedServer, DelayAndThrottleHoldBackLaterBytes)
{
    ScriptedServer server(Script().Send("a").Delay(300).Send(std::string(100, 'b')).Throttle(20, 50).Close());
    TcpClient client(server.Port());
    EXPECT_EQ(client.ReceiveSome(), "a");
    // The clock starts once "a" is here, when the delay may already be running. The pauses add up
    // to 300 + 4 * 50 = 500 ms, so the bound of 450 ms leaves room for that late start.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.ReceiveAll(), std::string(100, 'b'));
    // 300 ms of delay, then four pauses of 50 ms between five pieces.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms);
}

TEST(ScriptedServer, EndsTheConnectionAfterExactlyTheChosenBytes)
{
    // This is 2097152 bytes, so the cut at 1500000 in the last case falls well inside the data.
    const std::string big = RandomBytes(2 << 20, 7);
    // (script, bytes the client must see, how the connection ends)
    const std::vector<std::tuple<Script, std::string, IoResult>> cases = {
        {Script().Send("0123456789").CloseAfter(7).Send("never"), "0123456", IoResult::Closed},
        {Script().Send("0123456789").ResetAfter(7).Send("never"), "0123456", IoResult::Reset},
        {Script().Send("abc").Reset(), "abc", IoResult::Reset},
        // More than the socket buffers hold: the reset must not drop queued bytes.
        {Script().Send(big).ResetAfter(1500000), big.substr(0, 1500000), IoResult::Reset},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        ScriptedServer server(std::get<0>(cases[i]));
        TcpClient client(server.Port());
        std::string got = client.ReceiveAll();
        // Sizes are compared first and the contents only as a yes or no, so a failure prints two
        // numbers instead of megabytes of random bytes.
        EXPECT_EQ(got.size(), std::get<1>(cases[i]).size());
        EXPECT_TRUE(got == std::get<1>(cases[i]));
        EXPECT_EQ(client.Last(), std::get<2>(cases[i]));
    }
}

TEST(ScriptedServer, EachConnectionRunsItsOwnScriptAndExtraOnesAreRefused)
{
    ScriptedServer server({Script().Send("one").Close(), Script().Send("two").Close()});
    // The list holds two scripts, so the third client finds none and receives nothing.
    for (const char* want : {"one", "two", ""}) {
        TcpClient client(server.Port());
        EXPECT_EQ(client.ReceiveAll(), want);
    }
    // The refused connection counts as well, which is why three are awaited with only two scripts.
    ASSERT_TRUE(server.WaitForConnections(3, 5s));
    EXPECT_EQ(server.ConnectionCount(), 3);
    ASSERT_EQ(server.Errors().size(), 1u);
    // Connections are numbered from 0, so the third one is "connection 2".
    EXPECT_NE(server.Errors()[0].find("connection 2: no script"), std::string::npos);

    // A single script, given without a list, is not used up by the first client: the second one
    // gets the same answer.
    ScriptedServer repeating(Script().Send("same").Close());
    for (int i = 0; i < 2; ++i) {
        TcpClient client(repeating.Port());
        EXPECT_EQ(client.ReceiveAll(), "same");
    }
}

TEST(ScriptedServer, SendsUrgentData)
{
    // The delay holds the connection open for a moment after the urgent byte, giving the client
    // time to fetch it before the close.
    ScriptedServer server(Script().Send("x").SendUrgent("!").Delay(200).Close());
    TcpClient client(server.Port());
    EXPECT_EQ(client.ReceiveSome(), "x");
    EXPECT_EQ(client.ReceiveUrgent(), '!');
}

TEST(ScriptedServer, WaitsForTheClientToClose)
{
    ScriptedServer server(Script().Send("hi").WaitClientClose());
    {
        TcpClient client(server.Port());
        EXPECT_EQ(client.ReceiveSome(), "hi");
        EXPECT_FALSE(server.WaitDone(200ms));  // still waiting on us
        // No step of the script reads this, yet it must appear in the record. The client goes out
        // of scope next, and that close is what lets the script finish.
        client.Send("bye");
    }
    ASSERT_TRUE(server.WaitDone(5s));
    EXPECT_EQ(server.Received(0), "bye");
    EXPECT_TRUE(server.Connection(0).clientClosed);
    EXPECT_TRUE(server.Errors().empty());
}

TEST(ScriptedServer, ReportsTimeOutsAndUnexpectedLines)
{
    ScriptedServer server(
        {Script().Timeout(200).Expect("\r\n\r\n").Send("never"), Script().ExpectLine("USER ").Send("ok")});
    TcpClient silent(server.Port());
    // The script gives up after 200 ms without input and skips its remaining steps, so "never" is
    // not sent. Reading to the end here also makes sure that this error is noted before the second
    // client causes its own.
    EXPECT_EQ(silent.ReceiveAll(), "");
    TcpClient wrong(server.Port());
    wrong.Send("PASS x\r\n");
    EXPECT_EQ(wrong.ReceiveAll(), "ok");  // a mismatch is noted, the script goes on
    ASSERT_TRUE(server.WaitDone(5s));
    std::vector<std::string> errors = server.Errors();
    ASSERT_EQ(errors.size(), 2u);
    // The timeout setting takes no step number of its own: the wait that follows it is step 0.
    EXPECT_NE(errors[0].find("connection 0: step 0: timed out"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("got \"PASS x\""), std::string::npos) << errors[1];
}

TEST(ScriptedServer, StopsQuicklyWhateverTheScriptWaitsFor)
{
    auto start = std::chrono::steady_clock::now();
    {
        ScriptedServer idle(Script().Send("x"));
    }
    {
        ScriptedServer waiting(Script().Timeout(60000).Expect("never"));
        TcpClient client(waiting.Port());
        // Without this wait the server could be destroyed before it had taken the connection, and
        // the waiting step would not be under test.
        ASSERT_TRUE(waiting.WaitForConnections(1, 5s));
    }
    {
        ScriptedServer sleeping(Script().Send("x").Delay(60000));
        TcpClient client(sleeping.Port());
        // Once "x" is here the script has passed its send, so the long delay is what the
        // destructor has to break off.
        client.ReceiveSome();
    }
    // The bound covers all three servers together, each stopped by its destructor at the end of
    // its block. Sitting out one of the 60000 ms waits would break it by far.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(ScriptedServer, SendsAFileRange)
{
    TempDir dir;
    const std::string content = RandomBytes(100000, 3);
    ASSERT_TRUE(WriteFile(dir / "f.bin", content));
    // The numbers after the path are offset and length: bytes 1000 to 5999 here. Without a length
    // the file is sent to its end, so offset 99000 leaves 1000 bytes, of which the reset lets 600
    // through.
    ScriptedServer server({Script().SendFile(dir / "f.bin", 1000, 5000).Close(),
                           Script().SendFile(dir / "f.bin", 99000).ResetAfter(600)});
    TcpClient first(server.Port());
    EXPECT_TRUE(first.ReceiveAll() == content.substr(1000, 5000));
    TcpClient second(server.Port());
    EXPECT_TRUE(second.ReceiveAll() == content.substr(99000, 600));
    EXPECT_EQ(second.Last(), IoResult::Reset);
}

TEST(ScriptedServer, PassiveDataConnection)
{
    // Steps act on the control connection until OnData, then on the data connection until
    // OnControl. The Close in between therefore ends only the data connection, and "226 done"
    // still reaches the client.
    ScriptedServer server(Script()
                              .Send("220 ready\r\n")
                              .ExpectLine("PASV")
                              .Pasv()
                              .ExpectLine("RETR f")
                              .Send("150 go\r\n")
                              .OnData()
                              .Send("payload")
                              .Close()
                              .OnControl()
                              .Send("226 done\r\n")
                              .ExpectLine("PASV")
                              .Pasv("10.1.2.3"));
    TcpClient control(server.Port());
    EXPECT_EQ(control.ReceiveUntil("\r\n"), "220 ready\r\n");
    control.Send("PASV\r\n");
    std::string reply = control.ReceiveUntil("\r\n");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(reply.rfind("227 Entering Passive Mode (127,0,0,1,", 0), 0u) << reply;
    int port = PasvPort(reply);
    ASSERT_GT(port, 0);
    // The data connection is opened before RETR is sent, so it is there when the script turns to
    // it.
    TcpClient data(port);
    control.Send("RETR f\r\n");
    EXPECT_EQ(control.ReceiveUntil("\r\n"), "150 go\r\n");
    EXPECT_EQ(data.ReceiveAll(), "payload");
    EXPECT_EQ(control.ReceiveUntil("\r\n"), "226 done\r\n");
    control.Send("PASV\r\n");
    reply = control.ReceiveUntil("\r\n");
    // The address given to the step only changes what the reply announces. The test does not
    // connect to it, so the count of data connections below stays at 1.
    EXPECT_NE(reply.find("(10,1,2,3,"), std::string::npos) << reply;

    ASSERT_TRUE(server.WaitDone(5s));
    ConnectionRecord r = server.Connection(0);
    EXPECT_EQ(r.dataConnections, 1);
    // The reply variable now holds the second PASV answer, so the recorded port is that of the
    // latest one.
    EXPECT_EQ(r.dataPort, PasvPort(reply));
    // The message is built only when the check fails, so element 0 is not touched while the list
    // is empty.
    EXPECT_TRUE(server.Errors().empty()) << server.Errors()[0];
}

TEST(ScriptedServer, ActiveDataConnectionGoesToTheLoopbackPortOnly)
{
    ScriptedServer server({Script()
                               .ExpectPort()
                               .Send("200 PORT ok\r\n")
                               .OnData()
                               .Send("listing")
                               .Close()
                               .OnControl()
                               .Send("226 done\r\n"),
                           Script().ExpectPort().Send("200 PORT ok\r\n").OnData().Send("listing")});
    int port = 0;
    std::string error;
    // The listener must exist before PORT is sent, because the command carries the port number
    // filled in here.
    int listener = ListenLoopback(&port, &error);
    ASSERT_GE(listener, 0) << error;
    {
        TcpClient control(server.Port());
        // The port is split into high and low byte, the reverse of PasvPort: 50000 becomes
        // "195,80".
        control.Send("PORT 127,0,0,1," + std::to_string(port / 256) + "," + std::to_string(port % 256) + "\r\n");
        EXPECT_EQ(control.ReceiveUntil("\r\n"), "200 PORT ok\r\n");
        IoResult r;
        int fd = AcceptWithin(listener, -1, Clock::now() + 5s, &r);
        ASSERT_GE(fd, 0);
        std::string got;
        char buf[64];
        std::size_t n = 0;
        // The loop runs until a receive gives something other than Ok, which the script's Close on
        // the data connection brings about.
        while (RecvSome(fd, buf, sizeof buf, &n, -1, Clock::now() + 5s) == IoResult::Ok)
            got.append(buf, n);
        close(fd);
        EXPECT_EQ(got, "listing");
        EXPECT_EQ(control.ReceiveUntil("\r\n"), "226 done\r\n");
    }
    {
        TcpClient control(server.Port());
        control.Send("PORT 10,0,0,1,4,1\r\n");
        // The PORT command is still answered, but its address was not accepted. The data step then
        // has nowhere to go and the connection ends, so this read returns with the reply alone.
        EXPECT_EQ(control.ReceiveAll(), "200 PORT ok\r\n");
    }
    close(listener);
    ASSERT_TRUE(server.WaitDone(5s));
    std::vector<std::string> errors = server.Errors();
    // Both errors come from the second connection: the rejected address and the data step that
    // depended on it.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("connection 1: step 0: PORT address is not a loopback"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("data step without PASV or PORT"), std::string::npos) << errors[1];
    EXPECT_EQ(server.Connection(0).dataConnections, 1);
    EXPECT_EQ(server.Connection(1).dataConnections, 0);
}

}  // namespace
}  // namespace testsupport
