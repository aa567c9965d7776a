// The sums of a file's pieces: their text form, and the check as the file is
// written in blocks that cross pieces, resumed in the middle of a piece.
#include <gtest/gtest.h>

#include <vector>

#include "engine/piece_sums.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

std::string Sum(std::string_view data) {
    CHasher hasher(HashAlgorithm::Md5);
    hasher.Add(data.data(), data.size());
    return hasher.Finish();
}

PieceSums SumsOf(const std::string& data, std::int64_t length) {
    PieceSums sums{HashAlgorithm::Md5, length, {}};
    for (std::size_t at = 0; at < data.size(); at += static_cast<std::size_t>(length))
        sums.digests.push_back(Sum(std::string_view(data).substr(at, static_cast<std::size_t>(length))));
    return sums;
}

TEST(PieceSums, TextForm) {
    const PieceSums sums = SumsOf("0123456789", 4);
    const std::string text = PieceSumsText(sums);
    EXPECT_EQ(text.substr(0, 6), "md5 4 ");
    PieceSums back;
    ASSERT_TRUE(ParsePieceSums("  " + text + "\t", back));
    EXPECT_EQ(back, sums);
    const std::string hex = HexText(sums.digests[0]);
    for (const std::string& bad : std::vector<std::string>{"", "md5", "md5 4", "md5 0 " + hex, "md5 -4 " + hex, "md5 4x " + hex,
                                  "sha-256 4 " + hex, "crc32 4 " + hex, "md5 4 " + hex + " 00"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParsePieceSums(bad, back));
    }
}

TEST(PieceSums, CheckFindsTheBadPieceAcrossBlocksAndResumes) {
    const std::string data = "abcdefghijklmnopqrstuvwxyz";  // 7 pieces of 4, the last of 2
    testsupport::TempDir dir("piece-sums");
    const std::string path = dir / "f";
    struct Case {
        const char* what;
        std::size_t spoil;      // byte spoilt, npos none
        std::size_t resumeAt;   // the file holds this much when the check begins
        std::int64_t bad;       // piece reported
    };
    const std::size_t none = std::string::npos;
    const Case cases[] = {
        {"whole and right", none, 0, -1},
        {"a byte of piece 2", 9, 0, 2},
        {"the last short piece", 25, 0, 6},
        {"resumed inside piece 1", none, 6, -1},
        {"resumed inside the spoilt piece: its head is read", 5, 6, 1},
        {"resumed on a boundary after the spoilt piece", 1, 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string written = data;
        if (c.spoil != none) written[c.spoil] = '#';
        ASSERT_TRUE(testsupport::WriteFile(path, written.substr(0, c.resumeAt)));
        CPieceCheck check;
        check.Expect(SumsOf(data, 4), static_cast<std::int64_t>(data.size()));
        ASSERT_TRUE(check.Wanted());
        std::int64_t bad = -1;
        // Blocks of 3 bytes: they end inside pieces and cross their ends.
        for (std::size_t at = c.resumeAt; at < written.size(); at += 3) {
            const std::string block = written.substr(at, 3);
            const std::int64_t got = check.Add(path, static_cast<std::int64_t>(at), block.data(), block.size());
            if (got >= 0 && bad < 0) bad = got;
        }
        EXPECT_EQ(bad, c.bad);
    }
    CPieceCheck check;
    check.Expect(SumsOf(data, 4), 30);  // sums that do not cover the size check nothing
    EXPECT_FALSE(check.Wanted());
    EXPECT_EQ(check.Add(path, 0, data.data(), data.size()), -1);
}

}  // namespace
