// The part file's map (its text, read back, damaged) and the part file
// itself: what a new run trusts of what an earlier one left.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/pieces/part_file.h"
#include "engine/pieces/part_map.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

// Checks a part map as text first, then on disk. FormatPartMap writes the ranges it is given
// without judging them, so the tests also use it to build impossible maps, and ParsePartMap has to
// do the refusing. The later tests drive CPartFile in a temporary folder: Open comes first and
// reports the ranges it trusts, then WriteAt and SaveMap fill the data and map files, and Finish
// moves the data to the final name. Ranges are half-open, so {0, 10} means bytes 0 to 9.
TEST(PartMap, WrittenMapsReadBackAsWritten) {
    // The extremes a map must carry: no bytes at all, offsets beyond 32 bits, a range ending
    // exactly at the total, and validators holding quotes, spaces and commas.
    const std::vector<PartMap> maps = {
        {0, "", {}},
        {100, "\"abc\"", {{0, 10}}},
        {1LL << 40, "Tue, 01 Jan 2030 00:00:00 GMT", {{5, 6}, {1LL << 30, 1LL << 40}}},
        {50, "W/\"x y\"", {{0, 10}, {20, 30}, {40, 50}}},
    };
    for (const PartMap& map : maps) {
        PartMap back;
        ASSERT_TRUE(ParsePartMap(FormatPartMap(map), back)) << FormatPartMap(map);
        EXPECT_EQ(back, map);
    }
}

// The map is text read line by line, so a raw break would split the validator's line. Only the
// validator is given up: the map still parses and keeps its ranges.
TEST(PartMap, AValidatorWithALineBreakIsWrittenAsUnknown) {
    PartMap back;
    ASSERT_TRUE(ParsePartMap(FormatPartMap({10, "a\nb", {{0, 5}}}), back));
    EXPECT_EQ(back.validator, "");
    EXPECT_EQ(back.done, (std::vector<ByteRange>{{0, 5}}));
}

// A map cut short or changed anywhere is refused.
TEST(PartMap, DamagedOrImpossibleMapsAreRefused) {
    const std::string good = FormatPartMap({100, "\"v\"", {{0, 10}, {20, 30}}});
    PartMap map;
    ASSERT_TRUE(ParsePartMap(good, map));
    struct Case {
        const char* what;
        std::string text;
    };
    // rfind takes the last "check ", so body ends just before the check line.
    const std::string body = good.substr(0, good.rfind("check "));
    // The offsets depend on the text format: 5 skips "done " so that 20 becomes 30, size() - 2 is
    // the last character before the final line break, and 12 is the length of "halvo-part 2".
    const std::vector<Case> damaged = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 5)},
        {"cut before the check line", body},
        {"one digit changed", [&] { std::string t = good; t[t.find("done 20") + 5] = '3'; return t; }()},
        {"a byte flipped in the check", [&] { std::string t = good; t[t.size() - 2] ^= 1; return t; }()},
        {"a line added after the check", good + "done 40 50\n"},
        {"another head", "halvo-part 2" + good.substr(12)},
        {"no final line break", good.substr(0, good.size() - 1)},
    };
    for (const Case& c : damaged) EXPECT_FALSE(ParsePartMap(c.text, map)) << c.what;
}

TEST(PartMap, RangesOutOfOrderOverlappingOrPastTheEndAreRefused) {
    // Written with a right check sum: the reader's own rules refuse them.
    const std::vector<std::pair<const char*, std::vector<ByteRange>>> cases = {
        {"out of order", {{20, 30}, {0, 10}}},
        {"overlapping", {{0, 20}, {10, 30}}},
        {"empty range", {{10, 10}}},
        {"backwards", {{20, 10}}},
        {"past the total", {{90, 101}}},
        {"negative", {{-5, 10}}},
    };
    // The end of a range may equal the total but not pass it: with a total of 100, {90, 101} is
    // one byte too far.
    for (const auto& [what, done] : cases) {
        PartMap map;
        EXPECT_FALSE(ParsePartMap(FormatPartMap({100, "", done}), map)) << what;
    }
}

namespace {

// The result of the read is dropped, so an empty answer alone does not tell an empty file from one
// that could not be read.
std::string FileText(const std::string& path) {
    std::string text;
    platform::ReadWholeFile(path, text);
    return text;
}

// lstat does not follow links, so a dangling link under the name counts as existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// What a new run takes from the part file an earlier run left: the map's
// ranges only when the map is whole, of the same file and version, and
// names no byte beyond the data; anything else starts the data over.
TEST(PartFile, OpenTrustsOnlyAMapThatMatchesItsData) {
    struct Case {
        const char* what;
        std::string data;        // the data file left
        std::string mapText;     // the map left ("" none)
        std::int64_t total;      // of this run
        std::string validator;   // of this run
        bool resumed;
    };
    // The last range ends at 30, so 30 bytes of data are just enough and 29 are one short. Bytes
    // 10 to 19 lie in the data file but are not named as done.
    const std::string map30 = FormatPartMap({100, "\"v\"", {{0, 10}, {20, 30}}});
    const std::vector<Case> cases = {
        {"matching map", std::string(30, 'x'), map30, 100, "\"v\"", true},
        {"no map", std::string(30, 'x'), "", 100, "\"v\"", false},
        {"damaged map", std::string(30, 'x'), map30.substr(0, map30.size() - 3), 100, "\"v\"", false},
        {"another version", std::string(30, 'x'), map30, 100, "\"w\"", false},
        {"another length", std::string(30, 'x'), map30, 101, "\"v\"", false},
        {"data shorter than the map says", std::string(29, 'x'), map30, 100, "\"v\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string final = dir / "f.bin";
        ASSERT_TRUE(platform::WriteFileAtomically(CPartFile::DataPath(final), c.data));
        if (!c.mapText.empty()) {
            ASSERT_TRUE(platform::WriteFileAtomically(CPartFile::MapPath(final), c.mapText));
        }
        CPartFile part(final);
        std::vector<ByteRange> done;
        // Open succeeds whether or not it trusts the map; only done tells the two outcomes apart.
        ASSERT_TRUE(part.Open(c.total, c.validator, done));
        if (c.resumed) {
            EXPECT_EQ(done, (std::vector<ByteRange>{{0, 10}, {20, 30}}));
            EXPECT_EQ(FileText(part.Data()), c.data);
        } else {
            EXPECT_TRUE(done.empty());
            EXPECT_EQ(FileText(part.Data()), "");
            EXPECT_FALSE(Exists(CPartFile::MapPath(final)));
        }
    }
}

TEST(PartFile, PiecesWrittenOutOfOrderEndAsTheWholeFileUnderTheFinalName) {
    testsupport::TempDir dir;
    const std::string final = dir / "f.bin";
    CPartFile part(final);
    std::vector<ByteRange> done;
    ASSERT_TRUE(part.Open(10, "", done));
    ASSERT_TRUE(part.WriteAt(5, "56789", 5));
    // Saved before the second write, so the map names only bytes 5 to 9. Finish below still
    // succeeds: it does not need a map that covers the file.
    ASSERT_TRUE(part.SaveMap({10, "", {{5, 10}}}));
    ASSERT_TRUE(part.WriteAt(0, "01234", 5));
    std::string back;
    // Four bytes from offset 3 cross the seam at 5: "34" comes from the second write and "56" from
    // the first.
    ASSERT_TRUE(part.ReadAt(3, 4, back));
    EXPECT_EQ(back, "3456");
    EXPECT_FALSE(Exists(final));  // the final name appears only when whole
    ASSERT_TRUE(part.Finish());
    EXPECT_EQ(FileText(final), "0123456789");
    EXPECT_FALSE(Exists(CPartFile::DataPath(final)));
    EXPECT_FALSE(Exists(CPartFile::MapPath(final)));
}

TEST(PartFile, FinishNeverReplacesAFileThatAppearedUnderTheFinalName) {
    testsupport::TempDir dir;
    const std::string final = dir / "f.bin";
    CPartFile part(final);
    std::vector<ByteRange> done;
    ASSERT_TRUE(part.Open(3, "", done));
    ASSERT_TRUE(part.WriteAt(0, "abc", 3));
    // The other file appears after Open, so only a check made by Finish itself can notice it.
    ASSERT_TRUE(platform::WriteFileAtomically(final, "other"));
    EXPECT_FALSE(part.Finish());
    EXPECT_EQ(FileText(final), "other");
    // A refused Finish leaves the fetched bytes under the part name, so they are not lost.
    EXPECT_EQ(FileText(CPartFile::DataPath(final)), "abc");
}
