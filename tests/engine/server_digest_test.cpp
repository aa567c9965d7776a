// The sum a server announces for the whole file (Repr-Digest, Digest) is
// checked as a sum given by the user is.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/server_digest.h"
#include "net/http_headers.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"
#include "text/base64.h"

namespace enginetest {
namespace {

using testsupport::NginxServer;

// Returns the digest in the form that Checksum::digest holds, so a test can compare it directly
// and must put it through EncodeBase64 before it goes into a header.
std::string Digest(HashAlgorithm algorithm, const std::string& data) {
    CHasher hasher(algorithm);
    hasher.Add(data.data(), data.size());
    return hasher.Finish();
}

TEST(ServerDigest, HeaderForms) {
    // All three sums are over "abc", so the loop below can recompute the expected digest from the
    // case's algorithm alone.
    const std::string abc256 = EncodeBase64(Digest(HashAlgorithm::Sha256, "abc"));
    const std::string abc512 = EncodeBase64(Digest(HashAlgorithm::Sha512, "abc"));
    const std::string abcMd5 = EncodeBase64(Digest(HashAlgorithm::Md5, "abc"));
    struct Case {
        const char* name;
        bool repr;  // Repr-Digest, else Digest
        std::string value;
        HashAlgorithm algorithm;  // None: nothing taken
    };
    // The refused sums each break one rule. An MD5 digest has 16 bytes where SHA-256 needs 32, and
    // the "#" replaces the first base64 character, so the length stays right and only the alphabet
    // is wrong.
    const Case cases[] = {
        {"one sum", true, "sha-256=:" + abc256 + ":", HashAlgorithm::Sha256},
        {"the strongest of several", true, "md5=:" + abcMd5 + ":, sha-512=:" + abc512 + ":, sha-256=:" + abc256 + ":",
         HashAlgorithm::Sha512},
        {"parameters after the value", true, "sha-256=:" + abc256 + ":;q=1", HashAlgorithm::Sha256},
        {"an unknown algorithm passed over", true, "unixsum=:AAAA:, sha-256=:" + abc256 + ":", HashAlgorithm::Sha256},
        {"a digest of the wrong length", true, "sha-256=:" + abcMd5 + ":", HashAlgorithm::None},
        {"not base64", true, "sha-256=:#" + abc256.substr(1) + ":", HashAlgorithm::None},
        {"no byte sequence", true, "sha-256=" + abc256, HashAlgorithm::None},
        {"Digest", false, "SHA-256=" + abc256, HashAlgorithm::Sha256},
        {"Digest of two", false, "MD5=" + abcMd5 + ",SHA-256=" + abc256, HashAlgorithm::Sha256},
        {"Digest without ours", false, "UNIXsum=12345", HashAlgorithm::None},
        {"empty", false, "", HashAlgorithm::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checksum sum;
        const bool found = c.repr ? ParseReprDigest(c.value, sum) : ParseDigestHeader(c.value, sum);
        EXPECT_EQ(found, c.algorithm != HashAlgorithm::None);
        // After a refusal only the return value is checked; what the sum then holds is left open.
        if (found) {
            EXPECT_EQ(sum.algorithm, c.algorithm);
            EXPECT_EQ(sum.digest, Digest(c.algorithm, "abc"));
        }
    }
    // Digest tells of the whole file only in an answer that carries it all.
    CHttpHeaders headers;
    // The same 206 headers are asked about twice, so the flag alone decides: false refuses the
    // Digest, true takes it.
    headers.Parse("HTTP/1.1 206 Partial Content\r\nDigest: SHA-256=" + abc256 + "\r\n\r\n");
    Checksum sum;
    EXPECT_FALSE(AnnouncedChecksum(headers, false, sum));
    EXPECT_TRUE(AnnouncedChecksum(headers, true, sum));
}

class ServerDigestTest : public EngineTest {};

// nginx announces a Repr-Digest: the right one is verified, also for a
// resumed file; a wrong one ends in Error unless the check is off.
TEST_F(ServerDigestTest, AnnouncedSumsAreChecked) {
    const std::string source = testsupport::RandomBytes(200000, 11);
    const std::string right = EncodeBase64(Digest(HashAlgorithm::Sha256, source));
    // A well-formed SHA-256 sum of other data: it gets through parsing and can fail only when
    // compared with the file.
    const std::string wrong = EncodeBase64(Digest(HashAlgorithm::Sha256, "other"));
    NginxServer web;
    web.PutFile("right.bin", source);
    web.PutFile("wrong.bin", source);
    // Both files hold the same bytes, so the announced sum is all that differs. nginx's add_header
    // applies to 206 answers as well as 200, which the resumed cases rely on.
    web.AddServerConfig("location = /right.bin { add_header Repr-Digest 'sha-256=:" + right + ":'; }");
    web.AddServerConfig("location = /wrong.bin { add_header Repr-Digest 'sha-256=:" + wrong + ":'; }");
    ASSERT_TRUE(web.Start());
    doc.general.BlockSize = 4096;
    struct Case {
        const char* name;
        const char* file;
        bool resume;
        int verify;
        int state;
    };
    const Case cases[] = {
        {"right", "right.bin", false, 1, kStateOk},
        {"right, resumed", "right.bin", true, 1, kStateOk},
        {"wrong", "wrong.bin", false, 1, kStateError},
        {"wrong, resumed", "wrong.bin", true, 1, kStateError},
        {"wrong, not checked", "wrong.bin", false, 0, kStateOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share two file names, so the file an earlier case completed must go before the
        // next one starts.
        std::filesystem::remove(PathOf(c.file));
        if (c.resume) {
            // The first 77777 of the 200000 bytes are already right. The announced sum covers the
            // whole file, so verifying it must take in these bytes too, not just the 122223 still
            // to come.
            ASSERT_TRUE(testsupport::WriteFile(PathOf(c.file), source.substr(0, 77777)));
        }
        doc.http.VerifyDigest = c.verify;
        CDownload d(web.Url(std::string("/") + c.file).c_str());
        if (c.resume) Own(d, c.file);
        ASSERT_TRUE(RunToEnd(d));
        const std::string log = LogOf(d);
        EXPECT_EQ(d.GetState(), c.state) << log;
        // This holds for the mismatch cases as well: a failed check ends in Error but leaves the
        // complete file in place.
        EXPECT_TRUE(testsupport::ReadFile(PathOf(c.file)) == source);
        if (c.resume) {
            EXPECT_NE(log.find("Trying to download at 77777 b"), std::string::npos) << log;
        }
        // With the check off, the download ends Ok and the log has neither line: VerifyDigest 0
        // rules out "verified", and the Ok state rules out "mismatch".
        EXPECT_EQ(log.find("SHA-256 verified") != std::string::npos, c.verify && c.state == kStateOk) << log;
        EXPECT_EQ(log.find("SHA-256 mismatch") != std::string::npos, c.state == kStateError) << log;
    }
}

}  // namespace
}  // namespace enginetest
