// FTP downloads over several logins at once against pyftpdlib: each piece a
// REST and RETR of its own, ended by ABOR, the file byte-exact under its
// final name whatever the server allows (fewer logins, cut transfers).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "tests/engine/engine_fixture.h"
#include "tests/support/ftp_server.h"
#include "tests/support/test_files.h"

namespace {

using testsupport::FtpServer;
using testsupport::FtpServerOptions;

constexpr std::int64_t kKiB = 1024;

class FtpPiecesTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        doc.general.BlockSize = 16384;
        doc.general.MinPieceSize = 64 * kKiB;
        doc.general.TryCount = 10;
        doc.general.TryDelay = 0;
        doc.general.Connections = 4;
    }
    // Runs the file of the server to its end: Ok, byte-exact, no part file left.
    void ExpectExact(FtpServer& server, const std::string& source, CDownload& d) {
        ASSERT_TRUE(RunToEnd(d, std::chrono::seconds(60))) << LogOf(d) << server.Log();
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d) << server.Log();
        EXPECT_TRUE(testsupport::ReadFile(PathOf("f.bin")) == source) << LogOf(d);
        EXPECT_FALSE(std::filesystem::exists(PathOf("f.bin.halvo-part")));
        EXPECT_FALSE(std::filesystem::exists(PathOf("f.bin.halvo-part.map")));
    }
    // The REST offsets the server was asked for, 0 aside.
    static std::set<std::string> RestOffsets(const FtpServer& server) {
        std::set<std::string> offsets;
        for (const std::string& c : server.Commands())
            if (c.rfind("REST ", 0) == 0 && c != "REST 0" && c != "REST 100") offsets.insert(c);
        return offsets;
    }
    static int Count(const FtpServer& server, const std::string& prefix) {
        int n = 0;
        for (const std::string& c : server.Commands()) n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

}  // namespace

TEST_F(FtpPiecesTest, FourLoginsFetchTheirPiecesFromTheirOffsets) {
    FtpServerOptions options;
    options.rate = 64 * kKiB;  // every login has its piece to fetch
    FtpServer server(options);
    const std::string source = server.PutRandomFile("pub/f.bin", 1024 * kKiB + 123, 21);
    ASSERT_TRUE(server.Start());
    CDownload d(server.Url("/pub/f.bin").c_str());
    ExpectExact(server, source, d);
    EXPECT_EQ(d.Record().GetAttempt(), 1) << LogOf(d);
    const std::string log = LogOf(d);
    for (int c = 1; c <= 4; ++c) EXPECT_NE(log.find("Connection " + std::to_string(c) + ": bytes "), std::string::npos) << log;
    EXPECT_EQ(Count(server, "USER "), 4);
    EXPECT_GE(RestOffsets(server).size(), 3u);
    // A piece that ends before the file does is aborted (after the Telnet
    // interrupt), its login kept.
    int aborts = 0;
    for (const std::string& c : server.Commands()) aborts += c.ends_with("ABOR");
    EXPECT_GE(aborts, 1) << log;
}

// pyftpdlib greets a third control connection from one address with 421:
// the download goes on with the two logins it has, counting no attempt.
TEST_F(FtpPiecesTest, AServerThatAllowsTwoLoginsGetsTwo) {
    FtpServerOptions options;
    options.maxLogins = 2;
    options.rate = 512 * kKiB;
    FtpServer server(options);
    const std::string source = server.PutRandomFile("pub/f.bin", 768 * kKiB, 22);
    ASSERT_TRUE(server.Start());
    CDownload d(server.Url("/pub/f.bin").c_str());
    ExpectExact(server, source, d);
    EXPECT_EQ(d.Record().GetAttempt(), 1) << LogOf(d);
    EXPECT_NE(LogOf(d).find("was refused (421"), std::string::npos) << LogOf(d);
    EXPECT_GE(RestOffsets(server).size(), 1u);
}

// The first two transfers end their data early: each cut is an attempt and
// its piece goes on from what reached the disk, over a new login.
TEST_F(FtpPiecesTest, ACutTransferGoesOnFromWhereItStopped) {
    FtpServerOptions options;
    options.cutTransfers = 2;
    options.cutAfter = 40 * kKiB;
    options.rate = 512 * kKiB;
    FtpServer server(options);
    const std::string source = server.PutRandomFile("pub/f.bin", 512 * kKiB + 7, 23);
    ASSERT_TRUE(server.Start());
    CDownload d(server.Url("/pub/f.bin").c_str());
    ExpectExact(server, source, d);
    const std::string log = LogOf(d);
    // A failure the other logins overtake (the file whole before it is
    // looked at) needs no attempt; every other one is an attempt, logged.
    EXPECT_EQ(CountMatches(log, "Connection [0-9]+ failed: the data ended early"), 2) << log;
    const int attempts = d.Record().GetAttempt();
    EXPECT_LE(attempts, 3) << log;
    EXPECT_EQ(CountMatches(log, "Attempt N [0-9]+"), attempts) << log;
}

// With one connection, and from a server that cannot resume, the file
// comes as before: one login, no REST past the probe.
TEST_F(FtpPiecesTest, OneConnectionOrNoRestFetchesWithOneLogin) {
    for (const bool noRest : {false, true}) {
        SCOPED_TRACE(noRest ? "REST refused, 4 connections" : "1 connection");
        std::filesystem::remove(PathOf("f.bin"));
        FtpServerOptions options;
        options.noRest = noRest;
        FtpServer server(options);
        const std::string source = server.PutRandomFile("pub/f.bin", 300 * kKiB, 24);
        ASSERT_TRUE(server.Start());
        doc.general.Connections = noRest ? 4 : 1;
        CDownload d(server.Url("/pub/f.bin").c_str());
        ExpectExact(server, source, d);
        EXPECT_EQ(Count(server, "USER "), 1);
        EXPECT_TRUE(RestOffsets(server).empty());
        EXPECT_EQ(LogOf(d).find("Connection "), std::string::npos) << LogOf(d);
    }
}

// A pause keeps the part file and its map; the next start fetches only the
// rest, over new logins, and the file ends exact.
TEST_F(FtpPiecesTest, APausedDownloadGoesOnFromItsMap) {
    FtpServerOptions options;
    options.rate = 32 * kKiB;
    FtpServer server(options);
    const std::string source = server.PutRandomFile("pub/f.bin", 512 * kKiB + 5, 25);
    ASSERT_TRUE(server.Start());
    CDownload d(server.Url("/pub/f.bin").c_str());
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(WaitFor([&] { return d.Record().GetLocalSize() > 150 * kKiB; })) << LogOf(d);
    d.Pause();
    ASSERT_TRUE(WaitEnded(d));
    EXPECT_EQ(d.GetState(), kStatePause) << LogOf(d);
    EXPECT_FALSE(std::filesystem::exists(PathOf("f.bin")));
    EXPECT_TRUE(std::filesystem::exists(PathOf("f.bin.halvo-part.map")));
    ExpectExact(server, source, d);
    EXPECT_NE(LogOf(d).find("The part file holds "), std::string::npos) << LogOf(d);
}
