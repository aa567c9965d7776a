// Checksums of downloads: the text forms, the hash as the file is written,
// and the check at the end against a real server.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/checksum.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using testsupport::NginxServer;

std::string Sum(HashAlgorithm algorithm, const std::string& data) {
    CHasher hasher(algorithm);
    hasher.Add(data.data(), data.size());
    return HexText(hasher.Finish());
}

TEST(Checksum, KnownDigests) {
    EXPECT_EQ(Sum(HashAlgorithm::Md5, "abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Sum(HashAlgorithm::Sha1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sum(HashAlgorithm::Sha256, "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sum(HashAlgorithm::Sha512, "abc"),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    // The same digest in two pieces: the hash goes on across blocks.
    CHasher hasher(HashAlgorithm::Sha256);
    hasher.Add("a", 1);
    hasher.Add("bc", 2);
    EXPECT_EQ(HexText(hasher.Finish()), Sum(HashAlgorithm::Sha256, "abc"));
}

TEST(Checksum, TextForms) {
    const std::string sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    struct Case {
        std::string text;
        const char* canonical;  // null: refused
    };
    const Case cases[] = {
        {"sha-256=" + sha256, "sha-256=ba7816bf"},
        {"SHA-256=BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", "sha-256=ba7816bf"},
        {"sha256=" + sha256, "sha-256=ba7816bf"},
        {"  sha-256 = " + sha256 + " ", "sha-256=ba7816bf"},
        {"md5=900150983cd24fb0d6963f7d28e17f72", "md5=90015098"},
        {"sha-1=a9993e364706816aba3e25717850c26c9cd0d89d", "sha-1=a9993e36"},
        {"sha1=a9993e364706816aba3e25717850c26c9cd0d89d", "sha-1=a9993e36"},
        {"sha-512=" + std::string(128, 'f'), "sha-512=ffffffff"},
        {"sha-256=" + sha256.substr(2), nullptr},        // too short
        {"sha-256=" + sha256 + "00", nullptr},           // too long
        {"md5=" + sha256, nullptr},                      // another algorithm's length
        {"sha-256=" + sha256.substr(1) + "g", nullptr},  // not hex
        {"sha-224=" + sha256.substr(8), nullptr},        // not one of ours
        {sha256, nullptr},
        {"sha-256=", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Checksum sum;
        const bool parsed = ParseChecksum(c.text, sum);
        EXPECT_EQ(parsed, c.canonical != nullptr);
        if (!parsed || !c.canonical) continue;
        const std::string text = ChecksumText(sum);
        EXPECT_EQ(text.rfind(c.canonical, 0), 0u) << text;
        Checksum again;
        EXPECT_TRUE(ParseChecksum(text, again) && again == sum);
    }
}

class ChecksumTest : public EngineTest {
protected:
    std::string Local(const std::string& name) { return testsupport::ReadFile(PathOf(name)); }
    void SetSum(CDownload& d, const std::string& text) {
        UrlSettings url = d.Record().GetUrlSettings();
        url.Checksum = text;
        d.Record().SetUrlSettings(url);
    }
};

// A right sum is verified and a wrong one ends in Error with both values,
// the file kept under its name; a later start fetches the file again. The
// same holds for a file resumed from its partial, which is hashed first.
TEST_F(ChecksumTest, RightAndWrongSumsWithAndWithoutAResume) {
    NginxServer web;
    const std::string source = web.PutRandomFile("f.bin", 300000, 8);
    ASSERT_TRUE(web.Start());
    const std::string right = Sum(HashAlgorithm::Sha256, source);
    const std::string wrong = Sum(HashAlgorithm::Sha256, "another file");
    doc.general.BlockSize = 4096;
    for (const bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "resumed" : "whole");
        for (const bool match : {true, false}) {
            SCOPED_TRACE(match ? "right sum" : "wrong sum");
            if (resume) ASSERT_TRUE(testsupport::WriteFile(PathOf("f.bin"), source.substr(0, 123457)));
            else std::filesystem::remove(PathOf("f.bin"));
            CDownload d(web.Url("/f.bin").c_str());
            if (resume) Own(d, "f.bin");
            SetSum(d, "sha-256=" + (match ? right : wrong));
            ASSERT_TRUE(RunToEnd(d));
            EXPECT_TRUE(Local("f.bin") == source);
            const std::string log = LogOf(d);
            if (resume) {
                EXPECT_NE(log.find("Trying to download at 123457 b"), std::string::npos) << log;
            }
            if (match) {
                EXPECT_EQ(d.GetState(), kStateOk) << log;
                EXPECT_NE(log.find("SHA-256 verified"), std::string::npos) << log;
                EXPECT_EQ(d.Snapshot().integrity, kIntegrityVerified);
                continue;
            }
            EXPECT_EQ(d.GetState(), kStateError) << log;
            EXPECT_EQ(LastError(d), "SHA-256 mismatch: expected " + wrong + ", the file has " + right) << log;
            EXPECT_EQ(d.Snapshot().integrity, kIntegrityMismatch);
            EXPECT_EQ(d.Snapshot().lastError, "SHA-256 mismatch");
            // Told the right sum, a new start fetches the whole file again.
            SetSum(d, "sha-256=" + right);
            ASSERT_TRUE(RunToEnd(d));
            EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
            EXPECT_TRUE(Local("f.bin") == source);
            EXPECT_EQ(d.Record().GetTotalSize(), 300000);
            EXPECT_EQ(d.Snapshot().integrity, kIntegrityVerified);
            EXPECT_NE(LogOf(d).find("Unfortunately have to start download from the beginning"), std::string::npos);
        }
    }
}

// A sum that is not understood is said so, and the file is not checked.
TEST_F(ChecksumTest, AnUnreadableSumIsLogged) {
    NginxServer web;
    const std::string source = web.PutRandomFile("g.bin", 5000, 9);
    ASSERT_TRUE(web.Start());
    CDownload d(web.Url("/g.bin").c_str());
    SetSum(d, "sha-256=123");
    ASSERT_TRUE(RunToEnd(d));
    EXPECT_EQ(d.GetState(), kStateOk) << LogOf(d);
    EXPECT_NE(LogOf(d).find("The checksum [sha-256=123] is not understood"), std::string::npos) << LogOf(d);
}

}  // namespace
}  // namespace enginetest
