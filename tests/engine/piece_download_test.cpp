// Downloads over several connections against real servers: the file ends
// byte-exact under its final name, whatever the server allows (ranges or
// not, fewer connections than asked) and when connections are cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <string>

#include "engine/pieces/part_file.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/http_proxy.h"
#include "tests/support/nginx_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/test_ca.h"
#include "tests/support/test_files.h"

namespace {

using testsupport::NginxServer;
using testsupport::ScriptedServer;

constexpr std::int64_t kKiB = 1024;

class PieceDownloadTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        doc.general.BlockSize = 16384;
        doc.general.MinPieceSize = 64 * kKiB;
        doc.general.TryCount = 10;
    }
    std::string Local(const std::string& name) { return testsupport::ReadFile(PathOf(name)); }
    bool Exists(const std::string& name) { return std::filesystem::exists(PathOf(name)); }
    // The part file and its map are gone once the file is whole.
    void ExpectNoPartLeft(const std::string& name) {
        EXPECT_FALSE(Exists(name + ".halvo-part"));
        EXPECT_FALSE(Exists(name + ".halvo-part.map"));
    }
};

}  // namespace

TEST_F(PieceDownloadTest, FourConnectionsFetchFourRangesAndTheFileIsExact) {
    testsupport::TestCa ca;
    ASSERT_TRUE(ca.Ok());
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "HTTPS" : "HTTP");
        std::filesystem::remove(PathOf("f.bin"));
        NginxServer web;
        // Slow enough that every connection has its piece to fetch.
        web.AddServerConfig("location /slow/ { limit_rate 1m; }");
        const std::string source = web.PutRandomFile("slow/f.bin", 1024 * kKiB + 123, 11);
        if (tls) {
            const auto site = ca.Issue("localhost", {"DNS:localhost", "IP:127.0.0.1"});
            web.EnableTls(site.cert, site.key);
            doc.http.CaFile = ca.CertFile();
        }
        ASSERT_TRUE(web.Start());
        doc.general.Connections = 4;
        CDownload d(web.Url("/slow/f.bin").c_str());
        ASSERT_TRUE(RunToEnd(d, std::chrono::seconds(60)));
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_TRUE(Local("f.bin") == source) << LogOf(d);
        ExpectNoPartLeft("f.bin");
        EXPECT_EQ(d.Record().GetLocalSize(), static_cast<std::int64_t>(source.size()));
        EXPECT_EQ(d.Record().GetAttempt(), 1);
        const std::string log = LogOf(d);
        for (int c = 1; c <= 4; ++c) EXPECT_NE(log.find("Connection " + std::to_string(c) + ": bytes "), std::string::npos) << log;
        // The first answer (from byte 0) and a bounded range for each other piece.
        const std::string access = web.AccessLogWith("bytes=");
        EXPECT_EQ(CountMatches(access, "range=\"bytes=0-\""), 1) << access;
        EXPECT_GE(CountMatches(access, "\" 206 [0-9]+ range=\"bytes=[0-9]+-[0-9]+\""), 3) << access;
    }
}

// While pieces are missing the data is in the part file; the final name
// appears only with the whole file.
TEST_F(PieceDownloadTest, TheFinalNameAppearsOnlyWhenTheFileIsWhole) {
    NginxServer web;
    web.AddServerConfig("location /slow/ { limit_rate 200k; }");
    const std::string source = web.PutRandomFile("slow/f.bin", 512 * kKiB, 12);
    ASSERT_TRUE(web.Start());
    doc.general.Connections = 2;
    CDownload d(web.Url("/slow/f.bin").c_str());
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(WaitFor([&] { return d.Record().GetLocalSize() > 100 * kKiB; })) << LogOf(d);
    EXPECT_TRUE(Exists("f.bin.halvo-part"));
    EXPECT_FALSE(Exists("f.bin"));
    // A pause keeps the part file and its map for the next start.
    d.Pause();
    ASSERT_TRUE(WaitEnded(d));
    EXPECT_EQ(d.GetState(), kStatePause) << LogOf(d);
    EXPECT_FALSE(Exists("f.bin"));
    EXPECT_TRUE(Exists("f.bin.halvo-part.map"));
    ASSERT_TRUE(RunToEnd(d, std::chrono::seconds(60)));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(Local("f.bin") == source);
    ExpectNoPartLeft("f.bin");
    EXPECT_NE(LogOf(d).find("The part file holds "), std::string::npos) << LogOf(d);
}

// A server that answers a range with the whole file: one connection, as
// with Connections 1, and no part file.
TEST_F(PieceDownloadTest, AServerWithoutRangesGetsOneConnection) {
    NginxServer web;
    web.AddServerConfig("max_ranges 0;");
    const std::string source = web.PutRandomFile("f.bin", 600 * kKiB, 13);
    ASSERT_TRUE(web.Start());
    doc.general.Connections = 4;
    CDownload d(web.Url("/f.bin").c_str());
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(Local("f.bin") == source);
    ExpectNoPartLeft("f.bin");
    EXPECT_EQ(LogOf(d).find("Connection "), std::string::npos) << LogOf(d);
    EXPECT_EQ(CountMatches(web.AccessLogWith("GET"), "GET /f.bin"), 1) << web.AccessLog();
}

// nginx allows two connections from one address and answers 503 beyond
// them: the download goes on with the two, counting no attempt for those refused.
TEST_F(PieceDownloadTest, AServerThatAllowsTwoConnectionsGetsTwo) {
    NginxServer web;
    web.AddHttpConfig("limit_conn_zone $binary_remote_addr zone=per_client:1m;");
    web.AddServerConfig("location /two/ { limit_conn per_client 2; limit_conn_status 503; limit_rate 500k; }");
    const std::string source = web.PutRandomFile("two/f.bin", 768 * kKiB, 14);
    ASSERT_TRUE(web.Start());
    doc.general.Connections = 4;
    CDownload d(web.Url("/two/f.bin").c_str());
    ASSERT_TRUE(RunToEnd(d, std::chrono::seconds(60)));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(Local("f.bin") == source) << LogOf(d);
    ExpectNoPartLeft("f.bin");
    EXPECT_EQ(d.Record().GetAttempt(), 1) << LogOf(d);
    EXPECT_NE(LogOf(d).find("was refused (503"), std::string::npos) << LogOf(d);
    EXPECT_GE(CountMatches(web.AccessLogWith(" 503 "), "\" 503 "), 1) << web.AccessLog();
}

// Reads a request and the range it asks of a file of size bytes (the whole
// file without a Range header).
static bool ReadRange(testsupport::ScriptIo& io, std::int64_t size, std::int64_t& first, std::int64_t& last) {
    std::string request;
    if (!io.ReadUntil("\r\n\r\n", &request)) return false;
    std::smatch m;
    first = 0;
    last = size - 1;
    if (std::regex_search(request, m, std::regex("Range: bytes=([0-9]+)-([0-9]*)"))) {
        first = std::stoll(m[1]);
        if (m[2].length() > 0) last = std::min<std::int64_t>(last, std::stoll(m[2]));
    }
    return true;
}

// The first answer in every piece is cut in the middle of its data: each
// cut is an attempt, the piece goes on from what reached the disk, and the
// file ends exact.
TEST_F(PieceDownloadTest, AConnectionCutInEachPieceIsFetchedAgainFromWhereItStopped) {
    const std::string source = testsupport::RandomBytes(512 * kKiB, 15);
    const int pieces = 4;
    const std::int64_t pieceSize = static_cast<std::int64_t>(source.size()) / pieces;
    std::mutex mutex;
    std::set<std::int64_t> cutPieces;
    ScriptedServer server;
    server.SetDefault(testsupport::Script().Do([&](testsupport::ScriptIo& io) {
        std::int64_t first = 0, last = 0;
        if (!ReadRange(io, static_cast<std::int64_t>(source.size()), first, last)) return;
        const std::int64_t length = last - first + 1;
        io.Send("HTTP/1.1 206 Partial Content\r\nETag: \"p1\"\r\nContent-Length: " + std::to_string(length) +
                "\r\nContent-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                std::to_string(source.size()) + "\r\nConnection: close\r\n\r\n");
        // The first answer in each piece stops inside it.
        bool cut = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            cut = cutPieces.insert(first / pieceSize).second;
        }
        io.Send(std::string_view(source).substr(static_cast<std::size_t>(first),
                                                static_cast<std::size_t>(cut ? std::min<std::int64_t>(length / 2, 40 * kKiB) : length)));
    }));
    doc.general.Connections = pieces;
    doc.general.MinPieceSize = 32 * kKiB;
    CDownload d(server.Url("/f.bin").c_str());
    ASSERT_TRUE(RunToEnd(d, std::chrono::seconds(60)));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(Local("f.bin") == source) << LogOf(d);
    ExpectNoPartLeft("f.bin");
    const std::string log = LogOf(d);
    // Each piece had an answer cut; a cut past where a take-over moved the
    // piece's end is no failure, and one that the other connections overtake
    // (the file is whole before the failure is looked at, as under a slow
    // machine) needs no attempt; every other one is an attempt, logged.
    // Every first connection was cut, so the file needed another.
    EXPECT_EQ(cutPieces.size(), static_cast<std::size_t>(pieces));
    const int failures = CountMatches(log, "Connection [0-9]+ failed");
    const int attempts = d.Record().GetAttempt();
    EXPECT_GE(failures, 2) << log;
    EXPECT_GE(attempts, 2) << log;
    EXPECT_LE(attempts, 1 + failures) << log;
    EXPECT_EQ(CountMatches(log, "Attempt N [0-9]+"), attempts) << log;
}

// The file is replaced on the server between two runs: the new run's answer
// names another version than the map, so the pieces on disk are dropped and
// the file ends as the new version, never a mix.
TEST_F(PieceDownloadTest, AFileReplacedOnTheServerEndsAsTheNewVersion) {
    NginxServer web;
    web.AddServerConfig("location /slow/ { limit_rate 300k; }");
    web.PutRandomFile("slow/f.bin", 768 * kKiB, 16);
    ASSERT_TRUE(web.Start());
    doc.general.Connections = 3;
    doc.general.MinPieceSize = 32 * kKiB;
    CDownload d(web.Url("/slow/f.bin").c_str());
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(WaitFor([&] { return d.Record().GetLocalSize() > 200 * kKiB; })) << LogOf(d);
    d.Pause();
    ASSERT_TRUE(WaitEnded(d));
    ASSERT_TRUE(Exists("f.bin.halvo-part.map"));
    // Of the same length and another date, so another ETag.
    const std::string next = testsupport::RandomBytes(768 * kKiB, 17);
    const std::string served = web.Root() + "/slow/f.bin";
    const auto date = std::filesystem::last_write_time(served);
    ASSERT_TRUE(testsupport::WriteFile(served, next));
    std::filesystem::last_write_time(served, date + std::chrono::hours(1));
    ASSERT_TRUE(RunToEnd(d, std::chrono::seconds(60)));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(Local("f.bin") == next) << LogOf(d);
    ExpectNoPartLeft("f.bin");
    // The second run went on from nothing.
    const std::string log = LogOf(d);
    EXPECT_EQ(log.find("The part file holds"), std::string::npos) << log;
}

// Through a proxy, a connection whose data ends in the proxy's error page:
// smart rollback cuts the page off that connection's piece, which goes on
// from the byte before it, and the file ends exact.
TEST_F(PieceDownloadTest, RollbackCutsAProxysErrorPageOffTheConnectionsPiece) {
    testsupport::HttpProxy proxy;
    ASSERT_TRUE(proxy.Start());
    const std::string source = testsupport::RandomBytes(256 * kKiB, 18);
    const std::int64_t pieceSize = static_cast<std::int64_t>(source.size()) / 2;
    std::mutex mutex;
    bool paged = false;
    ScriptedServer origin;
    origin.SetDefault(testsupport::Script().Do([&](testsupport::ScriptIo& io) {
        std::int64_t first = 0, last = 0;
        if (!ReadRange(io, static_cast<std::int64_t>(source.size()), first, last)) return;
        const std::int64_t length = last - first + 1;
        io.Send("HTTP/1.0 206 Partial Content\r\nContent-Length: " + std::to_string(length) +
                "\r\nContent-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                std::to_string(source.size()) + "\r\n\r\n");
        bool page = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            page = first >= pieceSize && !paged;
            paged = paged || page;
        }
        // The first answer of the second piece: some of its data, then what
        // a proxy writes when the server goes away.
        const std::size_t good = page ? 10000 : static_cast<std::size_t>(length);
        io.Send(std::string_view(source).substr(static_cast<std::size_t>(first), good));
        if (page) io.Send(" <HTML><BODY>Gateway error</BODY></HTML>");
    }));
    doc.general.Connections = 2;
    doc.general.MinPieceSize = 32 * kKiB;
    doc.proxy.UseHttpProxy = 1;
    doc.proxy.HttpProxyAddress = proxy.HostPort();
    CDownload d(origin.Url("/r.bin").c_str());
    ASSERT_TRUE(RunToEnd(d, std::chrono::seconds(60)));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_TRUE(paged);
    EXPECT_TRUE(Local("r.bin") == source) << LogOf(d);
    EXPECT_EQ(CountMatches(LogOf(d), "Connection [0-9]+ failed"), 1) << LogOf(d);
    EXPECT_NE(LogOf(d).find("strip last 40 bytes"), std::string::npos) << LogOf(d);  // the page, no more
}
