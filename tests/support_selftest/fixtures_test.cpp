/*
 * Checks the nginx, HTTP proxy and FTP server fixtures from outside, by speaking the protocols
 * over plain sockets. The HTTP tests go through Get, Exchange and Body, which handle a whole
 * response as one string; the FTP test keeps a control connection open and reads it reply by
 * reply. Tests that stop a server note its pid first and then check that the process has gone.
 */
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/support/ftp_server.h"
#include "tests/support/http_proxy.h"
#include "tests/support/nginx_server.h"
#include "tests/support/tcp_client.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;

// Signal 0 delivers nothing and merely tests whether the pid exists. A child that has ended but
// was not yet waited for still exists, so this is true only after it has been reaped.
bool Gone(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}

std::string Exchange(int port, const std::string& request)
{
    TcpClient client(port);
    client.Send(request);
    // Reads until the server closes the connection, so the request must be one after which it
    // does; Get uses HTTP/1.0 without keep-alive for that.
    return client.ReceiveAll();
}

std::string Body(const std::string& response)
{
    // Headers end at the first blank line; the 4 skips its two line breaks. A response without one
    // gives an empty body.
    std::size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : response.substr(at + 4);
}

std::string Get(int port, const std::string& path, const std::string& headers = "")
{
    // Extra headers must bring their own "\r\n" per line, since the text added after them is the
    // blank line that ends the request. The path goes in unchanged, so a full URL works for proxy
    // requests.
    return Exchange(port, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
}

TEST(NginxServer, ServesFilesRangesAndCustomLocations)
{
    NginxServer web;
    const std::string content = web.PutRandomFile("dir/f.bin", 200000, 5);
    // 5 GiB is 5368709120, beyond 32 bits, so offsets cut to 32 bits would show. The patch is 16
    // characters long and fills the file's last 16 bytes, from 5368709104.
    const std::int64_t big = 5LL << 30;
    web.PutSparseFile("big.bin", big, {{big - 16, "end-of-5-GiB...."}});
    web.AddServerConfig("location = /moved { return 302 /dir/f.bin; }");
    web.AddServerConfig("location = /cookie { add_header Set-Cookie \"id=7\"; return 200 \"c\"; }");
    web.AddBasicAuthLocation("/private/", "halvo", "secret");
    web.PutFile("private/p.txt", "hidden");
    ASSERT_TRUE(web.Start());
    const int port = web.Port();

    std::string whole = Get(port, "/dir/f.bin");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(whole.rfind("HTTP/1.1 200 OK", 0), 0u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing 200000 bytes of binary data.
    EXPECT_TRUE(Body(whole) == content);

    // An open-ended range from 150000 of 200000 bytes covers 150000 to 199999, the last 50000
    // bytes.
    std::string part = Get(port, "/dir/f.bin", "Range: bytes=150000-\r\n");
    EXPECT_EQ(part.rfind("HTTP/1.1 206", 0), 0u) << part.substr(0, 200);
    EXPECT_NE(part.find("Content-Range: bytes 150000-199999/200000"), std::string::npos);
    EXPECT_TRUE(Body(part) == content.substr(150000));

    std::string tail = Get(port, "/big.bin", "Range: bytes=" + std::to_string(big - 16) + "-\r\n");
    EXPECT_NE(tail.find("Content-Range: bytes 5368709104-5368709119/5368709120"), std::string::npos);
    EXPECT_EQ(Body(tail), "end-of-5-GiB....");

    EXPECT_NE(Get(port, "/moved").find("Location: http://127.0.0.1"), std::string::npos);
    EXPECT_NE(Get(port, "/cookie").find("Set-Cookie: id=7"), std::string::npos);
    EXPECT_EQ(Get(port, "/private/p.txt").rfind("HTTP/1.1 401", 0), 0u);
    EXPECT_EQ(Body(Get(port, "/private/p.txt", "Authorization: Basic aGFsdm86c2VjcmV0\r\n")), "hidden");
    EXPECT_EQ(Get(port, "/none").rfind("HTTP/1.1 404", 0), 0u);
    EXPECT_NE(web.AccessLog().find("range=\"bytes=150000-\""), std::string::npos) << web.AccessLog();

    pid_t pid = web.Pid();
    web.Stop();
    EXPECT_TRUE(Gone(pid));
}

TEST(NginxServer, FailsWithNginxsOwnMessage)
{
    NginxServer web;
    // An unknown directive makes nginx refuse its configuration; its own message has to reach the
    // text of the failed Start.
    web.AddServerConfig("no_such_directive on;");
    testing::AssertionResult started = web.Start();
    EXPECT_FALSE(started);
    EXPECT_NE(std::string(started.message()).find("unknown directive \"no_such_directive\""), std::string::npos)
        << started.message();
}

TEST(HttpProxy, RelaysRequestsAndLogsThem)
{
    NginxServer web;
    web.PutFile("a.txt", "via proxy");
    ASSERT_TRUE(web.Start());
    HttpProxy proxy;
    ASSERT_TRUE(proxy.Start());
    const std::string url = web.Url("/a.txt");
    // The request line carries the full URL, the form in which a client addresses a proxy; the
    // connection goes to the proxy's port, not to nginx.
    EXPECT_EQ(Body(Get(proxy.Port(), url)), "via proxy");
    EXPECT_NE(proxy.Log().find("GET " + url), std::string::npos) << proxy.Log();

    HttpProxy guarded;
    guarded.RequireBasicAuth("bob", "pw");
    ASSERT_TRUE(guarded.Start());
    // The status line starts with HTTP/1.0 here, while nginx's own answers above start with
    // HTTP/1.1.
    EXPECT_EQ(Get(guarded.Port(), url).rfind("HTTP/1.0 407", 0), 0u);
    EXPECT_EQ(Body(Get(guarded.Port(), url, "Proxy-Authorization: Basic Ym9iOnB3\r\n")), "via proxy");

    pid_t pid = proxy.Pid();
    proxy.Stop();
    EXPECT_TRUE(Gone(pid));
}

// One FTP reply line (the servers here answer with single lines).
std::string Reply(TcpClient& control)
{
    // Bytes behind the line stay in the client, so two replies that arrive together are still
    // returned one at a time.
    return control.ReceiveUntil("\r\n");
}

TEST(FtpServer, ServesWithLoginRestAndPassiveMode)
{
    FtpServer ftp;
    const std::string content = ftp.PutRandomFile("f.bin", 50000, 9);
    ASSERT_TRUE(ftp.Start());

    TcpClient control(ftp.Port());
    EXPECT_EQ(Reply(control).substr(0, 3), "220");
    control.Send("USER " + ftp.Options().user + "\r\n");
    EXPECT_EQ(Reply(control).substr(0, 3), "331");
    control.Send("PASS " + ftp.Options().password + "\r\n");
    EXPECT_EQ(Reply(control).substr(0, 3), "230");
    // Two commands in one send: the replies come back in the same order, 200 for TYPE and then 227
    // for PASV.
    control.Send("TYPE I\r\nPASV\r\n");
    EXPECT_EQ(Reply(control).substr(0, 3), "200");
    std::string pasv = Reply(control);
    unsigned h[4], p[2];
    ASSERT_EQ(std::sscanf(pasv.c_str(), "227 Entering passive mode (%u,%u,%u,%u,%u,%u)", &h[0], &h[1], &h[2], &h[3],
                          &p[0], &p[1]),
              6)
        << pasv;
    // The port comes as two bytes, high one first: 195,80 means 195 * 256 + 80 = 50000.
    const int dataPort = static_cast<int>(p[0] * 256 + p[1]);
    // In passive mode the server listens and the client connects, so the data connection is opened
    // before RETR asks for the transfer.
    TcpClient data(dataPort);
    control.Send("REST 40000\r\n");
    EXPECT_EQ(Reply(control).substr(0, 3), "350");
    control.Send("RETR f.bin\r\n");
    // The server marks the end of the file by closing the data connection. After REST 40000 the
    // last 10000 of the 50000 bytes are expected.
    EXPECT_TRUE(data.ReceiveAll() == content.substr(40000));
    // This reads past the preliminary reply that RETR gets before the final 226; the Reply below
    // then takes the rest of that line.
    EXPECT_NE(control.ReceiveUntil("226"), "");
    Reply(control);
    control.Send("QUIT\r\n");
    // Waiting for the server to close ends the session before its commands are read back.
    control.ReceiveAll();

    std::vector<std::string> commands = ftp.Commands();
    // The comparison is exact in order and number, and expects the password masked in the record.
    std::vector<std::string> want = {"USER halvo", "PASS ******", "TYPE I", "PASV", "REST 40000", "RETR f.bin", "QUIT"};
    EXPECT_EQ(commands, want);

    TcpClient anonymous(ftp.Port());
    Reply(anonymous);
    anonymous.Send("USER anonymous\r\n");
    Reply(anonymous);
    anonymous.Send("PASS guest@\r\n");
    EXPECT_EQ(Reply(anonymous).substr(0, 3), "230");

    pid_t pid = ftp.Pid();
    ftp.Stop();
    EXPECT_TRUE(Gone(pid));
}

}  // namespace
}  // namespace testsupport
