// A Metalink's file over several connections: the pieces come from several
// mirrors at once, a mirror that fails (down, another size, a spoilt piece)
// is left for the others, and the file ends byte-exact and verified.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/checksum.h"
#include "engine/pieces/piece_mirrors.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"

namespace {

using testsupport::NginxServer;

constexpr std::int64_t kKiB = 1024;

std::string Sha256(const std::string& data, std::size_t at = 0, std::size_t n = std::string::npos) {
    CHasher hasher(HashAlgorithm::Sha256);
    const std::size_t count = std::min(n, data.size() - at);
    hasher.Add(data.data() + at, count);
    return HexText(hasher.Finish());
}

class PieceMirrorsTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        doc.general.BlockSize = 16384;
        doc.general.MinPieceSize = 64 * kKiB;
        doc.general.TryCount = 12;
        doc.general.TryDelay = 0;
        doc.general.Connections = 4;
    }
    // The settings a Metalink gives: the size, the whole sum, the piece sums
    // (pieceLength bytes each) and the mirrors after the first.
    void AsMetalink(CDownload& d, const std::string& data, const std::vector<std::string>& mirrors,
                    std::size_t pieceLength = 0) {
        UrlSettings url = d.Record().GetUrlSettings();
        url.Size = std::to_string(data.size());
        url.Checksum = "sha-256=" + Sha256(data);
        for (const std::string& m : mirrors) url.Mirrors += (url.Mirrors.empty() ? "" : " ") + m;
        if (pieceLength > 0) {
            url.Pieces = "sha-256 " + std::to_string(pieceLength);
            for (std::size_t at = 0; at < data.size(); at += pieceLength) url.Pieces += " " + Sha256(data, at, pieceLength);
        }
        d.Record().SetUrlSettings(url);
    }
    void ExpectExact(CDownload& d, const std::string& source) {
        ASSERT_TRUE(RunToEnd(d, std::chrono::seconds(60))) << LogOf(d);
        EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
        EXPECT_TRUE(testsupport::ReadFile(PathOf("f.bin")) == source) << LogOf(d);
        EXPECT_FALSE(std::filesystem::exists(PathOf("f.bin.halvo-part")));
        EXPECT_NE(LogOf(d).find("SHA-256 verified"), std::string::npos) << LogOf(d);
    }
};

}  // namespace

TEST(PieceMirrors, ConnectionsSpreadOverTheMirrorsThatHaveNotFailed) {
    CPieceMirrors mirrors({"a", "b", "c"});
    EXPECT_EQ(mirrors.Choose(0), 0);
    EXPECT_EQ(mirrors.Choose(1), 1);
    EXPECT_EQ(mirrors.Choose(2), 2);
    EXPECT_EQ(mirrors.Choose(3), 0);
    mirrors.Failed(1);
    EXPECT_EQ(mirrors.Choose(1), 2);
    EXPECT_EQ(mirrors.Choose(2), 0);
    mirrors.Failed(0);
    mirrors.Failed(2);
    // Every one failed: all are tried again.
    EXPECT_EQ(mirrors.Choose(1), 1);
}

// Two good mirrors and, between them by priority, one with a file of
// another size: both good ones serve pieces, the other is left.
TEST_F(PieceMirrorsTest, PiecesComeFromSeveralMirrorsAtOnce) {
    NginxServer web;
    web.AddServerConfig("location /a/ { limit_rate 256k; } location /b/ { limit_rate 256k; }");
    const std::string source = web.PutRandomFile("a/f.bin", 1024 * kKiB + 99, 31);
    web.PutFile("b/f.bin", source);
    web.PutFile("c/f.bin", source + "longer");
    ASSERT_TRUE(web.Start());
    CDownload d(web.Url("/a/f.bin").c_str());
    AsMetalink(d, source, {web.Url("/c/f.bin"), web.Url("/b/f.bin")});
    ExpectExact(d, source);
    EXPECT_GE(CountMatches(web.AccessLogWith("/b/f.bin"), "\" 206 "), 1) << web.AccessLog();
    EXPECT_GE(CountMatches(web.AccessLogWith("/a/f.bin"), "\" 206 "), 1) << web.AccessLog();
    EXPECT_GE(CountMatches(web.AccessLogWith("/c/f.bin"), "GET /c/f.bin"), 1) << web.AccessLog();
    // Nothing of the longer file was taken.
    EXPECT_NE(LogOf(d).find("Connection 2 failed: 206"), std::string::npos) << LogOf(d);
}

// The second mirror's file has a spoilt byte in every quarter: whichever
// connection fetches from it completes a bad piece, which is cut from the
// part file and fetched again from the good mirror.
TEST_F(PieceMirrorsTest, ABadPieceIsFetchedAgainFromAnotherMirror) {
    NginxServer web;
    web.AddServerConfig("location /a/ { limit_rate 512k; } location /b/ { limit_rate 512k; }");
    const std::string source = web.PutRandomFile("a/f.bin", 1024 * kKiB, 32);
    std::string spoilt = source;
    for (std::size_t at = 100; at < spoilt.size(); at += 256 * kKiB) spoilt[at] = static_cast<char>(spoilt[at] ^ 0x5a);
    web.PutFile("b/f.bin", spoilt);
    ASSERT_TRUE(web.Start());
    CDownload d(web.Url("/a/f.bin").c_str());
    AsMetalink(d, source, {web.Url("/b/f.bin")}, 64 * kKiB);
    ExpectExact(d, source);
    const std::string log = LogOf(d);
    EXPECT_GE(CountMatches(log, "is not the one its SHA-256 names"), 1) << log;
    EXPECT_GE(CountMatches(web.AccessLogWith("/b/f.bin"), "\" 206 "), 1) << web.AccessLog();
}
