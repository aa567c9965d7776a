// Checksum files: the line forms the sum tools write, the algorithm told by
// the digest's length, and bad lines that spoil no other.
#include <gtest/gtest.h>

#include "integrity/checksum_file.h"

namespace {

const std::string kMd5(32, 'a');
const std::string kSha1(40, 'b');
const std::string kSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kSha512(128, 'c');

TEST(ChecksumFile, LineForms) {
    struct Case {
        std::string line;
        const char* name;  // null: a bad line
        HashAlgorithm algorithm;
        unsigned problem;  // the reason's text when bad
    };
    const Case cases[] = {
        {kSha256 + "  debian.iso", "debian.iso", HashAlgorithm::Sha256, 0},
        {kSha256 + " *debian.iso", "debian.iso", HashAlgorithm::Sha256, 0},
        {"SHA256 (debian.iso) = " + kSha256, "debian.iso", HashAlgorithm::Sha256, 0},
        {"SHA512 (a b (1).tar) = " + kSha512, "a b (1).tar", HashAlgorithm::Sha512, 0},
        {"MD5 (x) = " + kMd5, "x", HashAlgorithm::Md5, 0},
        {"SHA1 (x) = " + kSha1, "x", HashAlgorithm::Sha1, 0},
        {kMd5 + "  x.md5", "x.md5", HashAlgorithm::Md5, 0},
        {kSha1 + "  x", "x", HashAlgorithm::Sha1, 0},
        {kSha512 + "  x", "x", HashAlgorithm::Sha512, 0},
        {"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD  up.bin", "up.bin", HashAlgorithm::Sha256, 0},
        // A folder in the name is not the download's: the file name counts.
        {kSha256 + "  ./pool/main/x.deb", "x.deb", HashAlgorithm::Sha256, 0},
        {kSha256 + "  name with  two blanks", "name with  two blanks", HashAlgorithm::Sha256, 0},
        // The tools' escape of a backslash, which a file made on Windows has between folders.
        {"\\" + kSha256 + "  dir\\\\x.iso", "x.iso", HashAlgorithm::Sha256, 0},
        {kSha256 + "  x\r", "x", HashAlgorithm::Sha256, 0},                               // CRLF file
        {kSha256 + " x", nullptr, HashAlgorithm::None, 1721},  // one blank: not the tools' form
        {kSha256, nullptr, HashAlgorithm::None, 1721},
        {"just some words", nullptr, HashAlgorithm::None, 1721},
        {std::string(62, 'a') + "  x", nullptr, HashAlgorithm::None, 1723},
        {std::string(48, 'a') + "  x", nullptr, HashAlgorithm::None, 1723},  // SHA-192 is no algorithm of ours
        {"SHA256 (x) = " + kSha1, nullptr, HashAlgorithm::None, 1723},       // the tag says another length
        {"SHA256 (x) = zz" + kSha256.substr(2), nullptr, HashAlgorithm::None, 1723},
        {"SHA3-256 (x) = " + kSha256, nullptr, HashAlgorithm::None, 1722},
        {kSha256 + "  sub/", nullptr, HashAlgorithm::None, 1724},
        {kSha256 + "  ..", nullptr, HashAlgorithm::None, 1724},
        {"SHA256 () = " + kSha256, nullptr, HashAlgorithm::None, 1724},
        {"\\" + kSha256 + "  bad\\escape", nullptr, HashAlgorithm::None, 1724},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ChecksumFileContents got = ReadChecksumFile("# header\n\n" + c.line + "\n");
        if (c.name) {
            ASSERT_EQ(got.entries.size(), 1u);
            EXPECT_TRUE(got.problems.empty());
            EXPECT_EQ(got.entries[0].name, c.name);
            EXPECT_EQ(got.entries[0].sum.algorithm, c.algorithm);
            EXPECT_EQ(got.entries[0].sum.digest.size(), DigestSize(c.algorithm));
        } else {
            EXPECT_TRUE(got.entries.empty());
            ASSERT_EQ(got.problems.size(), 1u);
            EXPECT_EQ(got.problems[0].line, 3);
            EXPECT_EQ(got.problems[0].text, c.problem);
        }
    }
}

TEST(ChecksumFile, BadLinesSpoilNothingElse) {
    const std::string text = kSha256 + "  a.iso\n"
                             "garbage line\n" +
                             kMd5 + "  b.iso\n" +
                             kSha512 + "  b.iso\n" +   // a stronger sum of b wins
                             kSha256 + "  c.iso\n" +
                             std::string(64, 'd') + "  c.iso\n" +  // c has two: neither is kept
                             kSha256 + "  a.iso\n";     // the same again: no problem
    const ChecksumFileContents got = ReadChecksumFile(text);
    ASSERT_EQ(got.entries.size(), 2u);
    EXPECT_EQ(got.entries[0].name, "a.iso");
    EXPECT_EQ(ChecksumText(got.entries[0].sum), "sha-256=" + kSha256);
    EXPECT_EQ(got.entries[1].name, "b.iso");
    EXPECT_EQ(got.entries[1].sum.algorithm, HashAlgorithm::Sha512);
    ASSERT_EQ(got.problems.size(), 2u);
    EXPECT_EQ(got.problems[0].line, 2);
    EXPECT_EQ(got.problems[1].line, 6);
    EXPECT_EQ(got.problems[1].arg, "c.iso");
    EXPECT_NE(ChecksumFileProblemText("SUMS", got.problems[1]).find("SUMS, line 6"), std::string::npos);
}

TEST(ChecksumFile, TellsItselfFromAUrlList) {
    EXPECT_TRUE(LooksLikeChecksumFile("# sums\r\n\r\n" + kSha256 + "  a.iso\r\n"));
    EXPECT_TRUE(LooksLikeChecksumFile("SHA256 (a.iso) = " + kSha256 + "\n"));
    EXPECT_FALSE(LooksLikeChecksumFile("http://host/a.iso sha-256=" + kSha256 + "\n" + kSha256 + "  a.iso\n"));
    EXPECT_FALSE(LooksLikeChecksumFile(""));
    EXPECT_FALSE(LooksLikeChecksumFile("ftp://host/a.iso\n"));
}

}  // namespace
