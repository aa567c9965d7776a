#include "net/session.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "net/traffic.h"
#include "platform/event.h"
#include "tests/net/test_log.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_name_server.h"
#include "tests/support/thread_state.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono;
using testsupport::Script;
using testsupport::ScriptedServer;

constexpr int kError = 0, kInfo = 1, kOut = 3, kIn = 4;

// Sets the stop from another thread once this one sleeps in the wait under
// test. A stop that is seen ends the wait well within kPromptly; a stop that
// is missed leaves it to the session's 5 s time-out (or to no end at all).
constexpr auto kPromptly = 2500ms;
class Stopper {
public:
    explicit Stopper(platform::Event& stop)
        : waiter_(testsupport::ThisThreadId()), thread_([this, &stop] {
              testsupport::WaitUntil([&] { return testsupport::ThreadSleeps(waiter_); });
              stoppedAt_ = steady_clock::now();
              stop.Set();
          }) {}
    ~Stopper() {
        if (thread_.joinable()) thread_.join();
    }
    // How long after the stop the wait ended (negative: it ended before it).
    steady_clock::duration Since() {
        const auto returnedAt = steady_clock::now();
        thread_.join();
        return returnedAt - stoppedAt_;
    }

private:
    const pid_t waiter_;
    steady_clock::time_point stoppedAt_;
    std::thread thread_;
};

// A session with its own log and stop event, and the allowance left unlimited.
struct Session : ::testing::Test {
    RecordingLog log;
    platform::Event stop;
    CSession session{&log, &stop, 5};

    void SetUp() override { SetTrafficAllowance(-1); }
    void TearDown() override { SetTrafficAllowance(-1); }

    void ConnectTo(const ScriptedServer& server) {
        ASSERT_EQ(session.Connect("127.0.0.1", server.Port()), 1) << log.Text(kError);
    }
    // The rest of the stream after what the session took.
    std::string Rest() {
        std::string rest;
        char buffer[256];
        int count = 0;
        while (session.ReadData(buffer, sizeof buffer, count) && count > 0) rest.append(buffer, count);
        return rest;
    }
    int ErrorLines() const {
        int n = 0;
        for (const auto& line : log.Lines()) n += line.kind == kError;
        return n;
    }
};

TEST_F(Session, MultiLineReplyInAnySplit) {
    const std::string reply = "220-Welcome\r\n220-220 is not the end\r\n220 ready\r\n";
    const std::string next = "331 next\r\n";
    ScriptedServer server;
    // Every single split point, then every byte on its own.
    std::vector<std::int64_t> everyByte;
    for (std::size_t at = 1; at < reply.size(); ++at) {
        server.Add(Script().Send(reply + next).SplitAt({static_cast<std::int64_t>(at)}, 5));
        everyByte.push_back(static_cast<std::int64_t>(at));
    }
    server.Add(Script().Send(reply + next).SplitAt(everyByte, 2));

    for (std::size_t n = 1; n <= reply.size(); ++n) {
        SCOPED_TRACE("case " + std::to_string(n));
        ConnectTo(server);
        ASSERT_EQ(session.ReadReply(), 220) << log.Text(kError);
        EXPECT_EQ(session.ReplyText(), reply);
        EXPECT_EQ(session.MultiLine(), 1);
        // Nothing of the next reply was taken.
        ASSERT_EQ(session.ReadReply(), 331);
        EXPECT_EQ(session.ReplyText(), "331 next");
        EXPECT_EQ(session.MultiLine(), 0);
    }
    EXPECT_EQ(ErrorLines(), 0);
    // The log shows the reply line by line as incoming.
    EXPECT_TRUE(log.Has("220 ready", kIn));
}

TEST_F(Session, SingleLineReplyJoinedAcrossReceives) {
    ScriptedServer server;
    for (std::int64_t at : {2, 9, 17, 18}) {  // head, mid-text, before CR, between CR and LF
        server.Add(Script().Send("220 Service ready\r\n200 ok\r\n").SplitAt({at}, 30));
    }
    for (int i = 0; i < 4; ++i) {
        ConnectTo(server);
        ASSERT_EQ(session.ReadReply(), 220);
        EXPECT_EQ(session.ReplyText(), "220 Service ready");
        ASSERT_EQ(session.ReadReply(), 200);
        EXPECT_EQ(session.ReplyText(), "200 ok");
    }
}

TEST_F(Session, HeaderBlockLeavesTheBodyInTheSocket) {
    struct Case {
        std::string block;
        std::vector<std::int64_t> splits;
    } cases[] = {
        // The body holds a CRLF pair too: the terminator that ends first wins.
        {"HTTP/1.0 200 OK\nA: b\n\n", {}},
        {"HTTP/1.0 200 OK\r\nA: b\r\n\r\n", {24}},   // "\r\n\r" | "\n"
        {"HTTP/1.0 200 OK\r\nA: b\r\n\r\n", {22}},   // "\r\n" | "\r\n"
        {"HTTP/1.0 200 OK\nA: b\n\n", {21}},         // "\n" | "\n"
    };
    const std::string body = "body\r\n\r\nmore";
    ScriptedServer server;
    for (const Case& c : cases) server.Add(Script().Send(c.block + body).SplitAt(c.splits, 30));
    for (const Case& c : cases) {
        ConnectTo(server);
        std::string out;
        ASSERT_EQ(session.ReadStrUntil2LF(out), 1);
        EXPECT_EQ(out, c.block);
        EXPECT_EQ(Rest(), body);
        EXPECT_EQ(session.BytesReceived(), static_cast<std::int64_t>(c.block.size() + body.size()));
    }
}

TEST_F(Session, TerminatorSplitAcrossReceivesIsFound) {
    ScriptedServer server;
    // Split inside the terminator, and a long text that needs several peeks.
    server.Add(Script().Send("abcEN" "Dtail").SplitAt({4}, 30));
    server.Add(Script().Send(std::string(2500, 'x') + "ENDtail").SplitAt({998, 1999, 2501}, 20));
    ConnectTo(server);
    std::string out;
    ASSERT_EQ(session.ReadStrUntil("END", out), 1);
    EXPECT_EQ(out, "abcEND");
    EXPECT_EQ(Rest(), "tail");

    ConnectTo(server);
    ASSERT_EQ(session.ReadStrUntil("END", out), 1);
    EXPECT_EQ(out, std::string(2500, 'x') + "END");
    EXPECT_EQ(Rest(), "tail");
}

// A session given a limiter of its own drains and counts that one: the
// program's allowance (unlimited here) and totals are not touched.
TEST_F(Session, AGivenLimiterMetersTheSession) {
    ScriptedServer server(Script().Send("220 hi\r\n").ExpectLine("NOOP").Send("200 fine\r\n"));
    CTrafficLimiter own;
    own.SetAllowance(1000);
    SessionSettings settings;
    settings.log = &log;
    settings.stopEvent = &stop;
    settings.timeout = 5000;
    settings.traffic = &own;
    CSession metered(settings);
    ResetTrafficTotals();
    ASSERT_EQ(metered.Connect("127.0.0.1", server.Port()), 1) << log.Text(kError);
    ASSERT_EQ(metered.ReadReply(), 220);
    ASSERT_EQ(metered.SendCommand("NOOP\r\n"), 200);
    EXPECT_EQ(own.Allowance(), 1000 - 18);
    EXPECT_EQ(own.TotalReceived(), 18);
    EXPECT_EQ(own.TotalSent(), 6);
    EXPECT_EQ(GetTotalBytesReceived(), 0);
    EXPECT_EQ(GetTotalBytesSent(), 0);
    // An empty one holds the session back until its stop.
    own.SetAllowance(0);
    Stopper stopper(stop);
    char buffer[16];
    int count = 0;
    EXPECT_EQ(metered.ReadData(buffer, sizeof buffer, count), 0);
    stopper.Since();
    EXPECT_EQ(metered.StopReason(), 2);
}

TEST_F(Session, EmptyAllowanceWaitsUntilTheStop) {
    ScriptedServer server(Script().Send("220 hello\r\n").Delay(2000));
    ConnectTo(server);
    SetTrafficAllowance(0);
    Stopper stopper(stop);
    char buffer[100];
    int count = 0;
    EXPECT_EQ(session.ReadData(buffer, sizeof buffer, count), 0);
    const auto sinceStop = stopper.Since();
    EXPECT_EQ(session.StopReason(), 2);
    EXPECT_GE(sinceStop.count(), 0);
    EXPECT_LT(sinceStop, kPromptly);
    EXPECT_EQ(session.BytesReceived(), 0);
    EXPECT_EQ(ErrorLines(), 0) << "a stop is no error";
    // Once stopped, every further wait refuses at once.
    EXPECT_EQ(session.ReadReply(), 0);
}

TEST_F(Session, AllowanceIsDrainedByTakenBytesOnly) {
    ScriptedServer server(Script().Send("220 hi\r\n").ExpectLine("NOOP").Send("200 fine\r\n"));
    ConnectTo(server);
    SetTrafficAllowance(100000);
    ResetTrafficTotals();
    ASSERT_EQ(session.ReadReply(), 220);
    ASSERT_EQ(session.SendCommand("NOOP\r\n"), 200);
    const std::int64_t taken = 8 + 10;  // peeks are not counted
    EXPECT_EQ(GetTrafficAllowance(), 100000 - taken);
    EXPECT_EQ(session.BytesReceived(), taken);
    EXPECT_EQ(GetTotalBytesReceived(), taken);
    EXPECT_EQ(session.BytesSent(), 6);
    EXPECT_EQ(GetTotalBytesSent(), 6);
}

TEST_F(Session, SmallAllowanceCutsReadsInsteadOfBlocking) {
    ScriptedServer server(Script().Send(std::string(300, 'd') + "\r\n").Delay(2000));
    ConnectTo(server);
    SetTrafficAllowance(120);  // less than the buffer, less than a peek
    // Should reads wait for the whole buffer's worth, the stop ends the test.
    platform::Event done;
    std::thread watchdog([&] {
        if (!done.Wait(3s)) stop.Set();
    });
    char buffer[4096];
    int count = 0;
    EXPECT_EQ(session.ReadData(buffer, sizeof buffer, count), 1);
    EXPECT_EQ(count, 120);
    EXPECT_EQ(GetTrafficAllowance(), 0);
    // A reply read goes on as the allowance is refilled.
    std::thread refill([] {
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(20ms);
            AddTrafficAllowance(50);
        }
    });
    std::string out;
    EXPECT_EQ(session.ReadStrUntil("\r\n", out), 1);
    refill.join();
    EXPECT_EQ(out, std::string(180, 'd') + "\r\n");
    done.Set();
    watchdog.join();
}

TEST_F(Session, ReadTimesOut) {
    ScriptedServer server(Script().Send("22").Delay(3000));
    CSession quick(&log, &stop, 1);
    ASSERT_EQ(quick.Connect("127.0.0.1", server.Port()), 1);
    // A reply head that never completes times out like silence does.
    const auto start = steady_clock::now();
    EXPECT_EQ(quick.ReadReply(), 0);
    EXPECT_GE(steady_clock::now() - start, 1000ms);
    EXPECT_EQ(quick.StopReason(), 1);
    EXPECT_TRUE(log.Has("Timeout while reading from socket", kError));

    ScriptedServer silent(Script().Delay(3000));
    ASSERT_EQ(quick.Connect("127.0.0.1", silent.Port()), 1);
    EXPECT_EQ(quick.StopReason(), 0);
    std::string out;
    EXPECT_EQ(quick.ReadStrUntil2LF(out), 0);
    EXPECT_EQ(quick.StopReason(), 1);
}

TEST_F(Session, StopBreaksOffAWaitForData) {
    ScriptedServer server(Script().Delay(3000));
    ConnectTo(server);
    Stopper stopper(stop);
    std::string out;
    EXPECT_EQ(session.ReadStrUntil("\n", out), 0);
    const auto sinceStop = stopper.Since();
    EXPECT_GE(sinceStop.count(), 0);
    EXPECT_LT(sinceStop, kPromptly);
    EXPECT_EQ(session.StopReason(), 2);
    EXPECT_EQ(ErrorLines(), 0);
    EXPECT_FALSE(session.CanContinue());
    // Connect resets, then sees the stop before doing anything.
    EXPECT_EQ(session.Connect("127.0.0.1", server.Port()), 0);
    EXPECT_EQ(session.StopReason(), 2);
}

TEST_F(Session, ConnectFailures) {
    EXPECT_EQ(session.Connect("nosuchhost.invalid", 80), 0);
    EXPECT_TRUE(log.Has("Server not found", kError));
    EXPECT_EQ(GetLastSocketError(), 10022);

    log.ClearLines();
    EXPECT_EQ(session.Connect("127.0.0.1", 0), 0);
    EXPECT_EQ(ErrorLines(), 0) << "port 0 fails without a message";

    int port;
    {
        ScriptedServer gone;
        port = gone.Port();
    }
    log.ClearLines();
    EXPECT_EQ(session.Connect("localhost", port), 0);
    EXPECT_TRUE(log.Has("Connecting to localhost (127.0.0.1:" + std::to_string(port) + ")", kInfo));
    EXPECT_TRUE(log.Has("Error [" + std::to_string(ECONNREFUSED) + " " + std::strerror(ECONNREFUSED) +
                            "] in \"CSession::Connect->connect\"",
                        kError))
        << log.Text(kError);
}

TEST_F(Session, EachAddressOfANameIsTriedInTurn) {
    // IPv6 first, then IPv4, as the resolver orders loopback addresses.
    testsupport::TestNameServer dns({{"both.lookup.test", {"::1", "127.0.0.1"}}});
    ScriptedServer server(Script().Send("220 ready\r\n"));
    const std::string port = std::to_string(server.Port());
    log.ClearLines();
    ASSERT_EQ(session.Connect("both.lookup.test", server.Port()), 1) << log.Text(kError);
    const std::vector<RecordingLog::Line> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u) << log.Text(kError);
    EXPECT_EQ(lines[0].text, "Connecting to both.lookup.test ([::1]:" + port + ")");
    EXPECT_NE(lines[1].text.find("] in \"CSession::Connect->connect\""), std::string::npos);
    EXPECT_EQ(lines[2].text, "Connecting to both.lookup.test (127.0.0.1:" + port + ")");
    EXPECT_EQ(session.ReadReply(), 220);
}

// A loopback port whose accept queue is full: the kernel drops further SYNs,
// so a connect to it neither succeeds nor fails until the client gives up.
struct StalledListener {
    int listener = -1, filler = -1, port = 0;
    StalledListener() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(listener, 0) != 0)
            return;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
        filler = ::socket(AF_INET, SOCK_STREAM, 0);  // takes the one place of the queue
        if (::connect(filler, reinterpret_cast<sockaddr*>(&a), n) != 0) return;
        port = ntohs(a.sin_port);
    }
    ~StalledListener() {
        if (filler >= 0) ::close(filler);
        if (listener >= 0) ::close(listener);
    }
};

TEST_F(Session, StopDuringTheLookUpEndsWithoutALine) {
    // Unbroken, the look-up would end at the session's 5 s time-out.
    testsupport::TestNameServer dns;
    log.ClearLines();
    steady_clock::time_point stoppedAt{};
    std::thread stopper([&] {
        if (!dns.Asked()) return;
        stoppedAt = steady_clock::now();
        stop.Set();
    });
    EXPECT_EQ(session.Connect("silent.lookup.test", 80), 0);
    const auto returnedAt = steady_clock::now();
    stopper.join();
    ASSERT_NE(stoppedAt, steady_clock::time_point{}) << "no query reached the name server";
    EXPECT_LT(returnedAt - stoppedAt, kPromptly);
    EXPECT_EQ(session.StopReason(), 2);
    EXPECT_TRUE(log.Lines().empty()) << log.Text(kInfo) << log.Text(kError);
}

TEST_F(Session, ConnectIsBrokenOffByStopAndByTimeOut) {
    StalledListener stalled;
    ASSERT_NE(stalled.port, 0);

    // Stop while the connect hangs: seen quickly, and no error line.
    {
        Stopper stopper(stop);
        EXPECT_EQ(session.Connect("127.0.0.1", stalled.port), 0);
        const auto sinceStop = stopper.Since();
        EXPECT_GE(sinceStop.count(), 0) << "connect did not hang: the kernel accepted beyond the backlog";
        EXPECT_LT(sinceStop, kPromptly);
    }
    EXPECT_EQ(session.StopReason(), 2);
    EXPECT_EQ(ErrorLines(), 0) << log.Text(kError);

    // Without a stop the session's time-out ends it, reported at the connect.
    stop.Reset();
    log.ClearLines();
    CSession quick(&log, &stop, 1);
    const auto start = steady_clock::now();
    EXPECT_EQ(quick.Connect("127.0.0.1", stalled.port), 0);
    const auto timedOutAfter = steady_clock::now() - start;
    EXPECT_GE(timedOutAfter, 1000ms);
    EXPECT_LT(timedOutAfter, 4000ms);  // its own 1 s, not the 5 s of the other session
    EXPECT_EQ(GetLastSocketError(), ETIMEDOUT);
    EXPECT_NE(log.Text(kError).find("] in \"CSession::Connect->connect\""), std::string::npos)
        << log.Text(kError);
}

TEST_F(Session, CheckOkReportsUnlessStopped) {
    SetLastSocketError(ECONNRESET);
    EXPECT_EQ(session.CheckOk(7, "Somewhere"), 7);
    EXPECT_EQ(session.CheckOk(0, "CSession::ReadData[2]"), 0);
    EXPECT_TRUE(log.Has("Error [" + std::to_string(ECONNRESET) + " " + std::strerror(ECONNRESET) +
                            "] in \"CSession::ReadData[2]\"",
                        kError));
    // Numbers of the socket-error range take the string table's text.
    SetLastSocketError(10022);
    session.CheckOk(0, "P");
    EXPECT_TRUE(log.Has("Error [10022 WSAEINVAL - Invalid argument] in \"P\"", kError));

    log.ClearLines();
    stop.Set();
    EXPECT_EQ(session.CheckOk(0, "P"), 0);
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(Session, ResetByPeerIsReportedWithItsPlace) {
    // The reset waits for a word of the client: one that came before the
    // connect was seen through would break off the connect instead.
    ScriptedServer server(Script().Expect("go").Send("abc").ResetAfter(3));
    ConnectTo(server);
    ASSERT_EQ(session.Send(session.Socket(), "go", 2, 0), 2);
    char buffer[16];
    int count = 0;
    ASSERT_EQ(session.ReadData(buffer, sizeof buffer, count), 1);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(session.ReadData(buffer, sizeof buffer, count), 0);
    EXPECT_EQ(count, kSocketError);
    EXPECT_NE(log.Text(kError).find("] in \"CSession::ReadData[2]\""), std::string::npos)
        << log.Text(kError);
}

TEST_F(Session, UnaskedDataIsReadBeforeTheCommand) {
    ScriptedServer server(Script().Send("421 early words\r\n").ExpectLine("PASS").Send("230 in\r\n"));
    ConnectTo(server);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return session.IsReadyToRead(session.Socket()); }));
    ASSERT_EQ(session.SendCommand("PASS secret\r\n"), 230);
    EXPECT_EQ(session.ReplyText(), "230 in");
    EXPECT_EQ(server.Received(0), "PASS secret\r\n");
    const auto lines = log.Lines();
    std::vector<std::string> seen;
    for (const auto& l : lines) {
        if (l.kind != kInfo) seen.push_back(std::to_string(l.kind) + " " + l.text);
    }
    // The password is never logged; the early reply comes before the answer.
    const std::vector<std::string> expected = {
        "3 PASS ********", "0 Eror: Inbound data in control connection", "4 421 early words",
        "4 230 in"};
    EXPECT_EQ(seen, expected);
}

TEST_F(Session, EndOfStreamAndClosedPeer) {
    ScriptedServer server(Script().Send("12345").Close());
    ConnectTo(server);
    EXPECT_EQ(Rest(), "12345");
    char buffer[8];
    int count = -5;
    EXPECT_EQ(session.ReadData(buffer, sizeof buffer, count), 1);
    EXPECT_EQ(count, 0);
    // A reply cut by the close fails without an error line.
    ScriptedServer cut(Script().Send("220 no line end").Close());
    ConnectTo(cut);
    EXPECT_EQ(session.ReadReply(), 0);
    EXPECT_EQ(session.ReplyText(), "220 no line end");
    // So does one cut before its reply number is whole, at once rather than
    // after the time-out.
    ScriptedServer head(Script().Send("22").Close());
    ConnectTo(head);
    const auto start = steady_clock::now();
    EXPECT_EQ(session.ReadReply(), 0);
    EXPECT_LT(steady_clock::now() - start, 1000ms);
    EXPECT_EQ(session.StopReason(), 0);
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(Session, WithoutSocketEveryCallFailsCleanly) {
    CSession idle(&log, nullptr, 1);
    char buffer[4];
    int count = 0;
    EXPECT_EQ(idle.ReadData(buffer, sizeof buffer, count), 0);
    EXPECT_EQ(idle.WriteStr("x"), 0);
    EXPECT_EQ(idle.Socket(), 0);
    EXPECT_NE(log.Text(kError).find("CSession::ReadData[1]"), std::string::npos);
    EXPECT_NE(log.Text(kError).find("CSession::WriteStr"), std::string::npos);
}

}  // namespace
