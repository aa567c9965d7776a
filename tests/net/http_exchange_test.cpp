// CHttp against the scripted server: what goes on the wire, what comes back.
#include "net/http.h"

#include <gtest/gtest.h>

#include <string>

#include "net/traffic.h"
#include "platform/event.h"
#include "tests/net/test_log.h"
#include "tests/support/scripted_server.h"

namespace {

using testsupport::Script;
using testsupport::ScriptedServer;

// The kinds of log line that the tests filter by: errors, lines sent and lines received.
constexpr int kError = 0, kOut = 3, kIn = 4;

struct HttpExchange : ::testing::Test {
    RecordingLog log;
    platform::Event stop;
    CHttp http{&log, &stop, 5};
    CHttpHeaders headers;

    void SetUp() override { SetTrafficAllowance(-1); }

    // Collects the rest of the answer in pieces of up to 512 bytes. A failed read ends the loop
    // just as the end of the body does, so a broken transfer shows up as a shorter text.
    std::string Body() {
        std::string body;
        char buffer[512];
        int count = 0;
        while (http.ReadData(buffer, sizeof buffer, count) && count > 0) body.append(buffer, count);
        return body;
    }
};

TEST_F(HttpExchange, DirectRequestAndPartialAnswer) {
    // Headers and body leave in one piece, so bytes of "hello" that arrive along with the headers
    // must still come out of ReadData.
    ScriptedServer server(Script().Expect("\r\n\r\n").Send(
        "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\nContent-Length: 5\r\n"
        "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\n\r\nhello"));
    // An end of -1 leaves the range open: "bytes=5-".
    http.SetRange(5, -1);
    http.SetAuthorization("user", "secret");
    ASSERT_EQ(http.SendRequest(server.Url("/dir/a b.zip"), "GET", headers), 206)
        << log.Text(kError);
    // The whole request is compared, which also fixes the order of the headers and the blank in
    // the path turned into %20.
    EXPECT_EQ(server.Received(0),
              "GET /dir/a%20b.zip HTTP/1.0\r\n"
              "Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"
              "User-Agent: Halvo version 1.3.0 (build 157)\r\n"
              "Accept: */*\r\n"
              "Range: bytes=5-\r\n"
              "Referer: Halvo/1.3.0.157\r\n"
              "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"
              "\r\n");
    EXPECT_EQ(http.ReplyCode(), 206);
    // The version is major * 1000 + minor, so 1.1 gives 1001.
    EXPECT_EQ(headers.version, 1001);
    EXPECT_EQ(headers.statusText, "Partial Content");
    // The runs of digits in "bytes 5-9/10" are 5, 9 and 10; the third is the complete size.
    EXPECT_EQ(headers.GetNumber("Content-Range", 3), 10);
    EXPECT_EQ(headers.Get("Set-Cookie"), "a=1,b=2");
    EXPECT_EQ(http.ReplyText().substr(0, 12), "HTTP/1.1 206");
    EXPECT_EQ(Body(), "hello");

    // One log line per request line, credentials masked; the answer as incoming.
    EXPECT_TRUE(log.Has("GET /dir/a%20b.zip HTTP/1.0", kOut));
    EXPECT_TRUE(log.Has("Authorization: Basic ********", kOut));
    EXPECT_EQ(log.Text(kOut).find("dXNlcjpzZWNyZXQ="), std::string::npos);
    EXPECT_TRUE(log.Has("Content-Range: bytes 5-9/10", kIn));
}

TEST_F(HttpExchange, ProxiedRequestCarriesTheWholeUrl) {
    // Two bare line feeds end the headers here, and the body starts right after them.
    ScriptedServer proxy(Script().Expect("\r\n\r\n").Send("HTTP/1.0 200 OK\n\nbody"));
    http.SetProxy(proxy.HostPort(), "pu", "pp");
    ASSERT_EQ(http.SendRequest("http://Files.Example.TEST:8080/a b.zip", "GET", headers), 200)
        << log.Text(kError);
    // To a proxy the URL goes out as written, with its blank and capitals; only the Host line has
    // the name in lower case.
    EXPECT_EQ(proxy.Received(0),
              "GET http://Files.Example.TEST:8080/a b.zip HTTP/1.0\r\n"
              "User-Agent: Halvo version 1.3.0 (build 157)\r\n"
              "Accept: */*\r\n"
              "Proxy-Authorization: Basic cHU6cHA=\r\n"
              "Referer: Halvo/1.3.0.157\r\n"
              "Host: files.example.test:8080\r\n"
              "\r\n");
    EXPECT_TRUE(log.Has("Proxy-Authorization: Basic ********", kOut));
    EXPECT_EQ(Body(), "body");
}

TEST_F(HttpExchange, FailuresGiveZero) {
    // Each connection answers in its own broken way.
    ScriptedServer server({
        Script().Expect("\r\n\r\n").Send("HTTP/1.0 abc Odd\r\n\r\n"),
        Script().Expect("\r\n\r\n").Send("HTTP/1.0 200 OK\r\nA: b\r\n").Close(),
        Script().Expect("\r\n\r\n").Send("HTTP/1.0 404 Not Found\r\n\r\n"),
    });
    EXPECT_EQ(http.SendRequest(server.Url("/x"), "GET", headers), 0);
    EXPECT_EQ(http.SendRequest(server.Url("/x"), "GET", headers), 0);
    // Any code other than 0 is handed back for the caller to judge.
    EXPECT_EQ(http.SendRequest(server.Url("/x"), "GET", headers), 404);
    EXPECT_EQ(headers.statusText, "Not Found");
    // The top-level name "invalid" is reserved and never resolves.
    EXPECT_EQ(http.SendRequest("http://nosuchhost.invalid/x", "GET", headers), 0);
    EXPECT_TRUE(log.Has("Server not found", kError));
    EXPECT_EQ(http.SendRequest("not a url", "GET", headers), 0);
}

TEST_F(HttpExchange, EmptyPathAsksForTheRoot) {
    ScriptedServer server(Script().Expect("\r\n\r\n").Send("HTTP/1.0 200 OK\r\n\r\n"));
    // The URL stops after the port, without even a slash.
    ASSERT_EQ(http.SendRequest("http://127.0.0.1:" + std::to_string(server.Port()), "GET", headers),
              200);
    EXPECT_EQ(server.Received(0).substr(0, 16), "GET / HTTP/1.0\r\n");
}

}  // namespace
