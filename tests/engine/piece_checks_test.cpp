// The sums of a file fetched in pieces: the whole sum takes every byte once
// and in order whatever order the connections write in, never past a piece
// not yet found good; a spoilt piece is found as its last byte arrives.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/checksum.h"
#include "engine/pieces/part_file.h"
#include "engine/pieces/piece_checks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

constexpr std::int64_t kPiece = 4096;  // of the piece sums

PieceSums SumsOf(const std::string& data) {
    PieceSums sums{HashAlgorithm::Sha256, kPiece, {}};
    for (std::size_t at = 0; at < data.size(); at += kPiece) {
        CHasher hasher(HashAlgorithm::Sha256);
        hasher.Add(data.data() + at, std::min<std::size_t>(kPiece, data.size() - at));
        sums.digests.push_back(hasher.Finish());
    }
    return sums;
}

// Connections that fetch the plan's pieces in turns of block bytes, each
// block written to the part file and handed to the checks.
constexpr int kStopped = -2;

struct Fetching {
    explicit Fetching(const std::string& source, bool withSums, int connections)
        : data(source), part(dir / "f.bin") {
        std::vector<ByteRange> done;
        EXPECT_TRUE(part.Open(static_cast<std::int64_t>(data.size()), "", done));
        plan = CPiecePlan(static_cast<std::int64_t>(data.size()), kPiece);
        plan.Split(connections);
        checks = std::make_unique<CPieceChecks>(
            withSums ? SumsOf(source) : PieceSums{}, static_cast<std::int64_t>(data.size()),
            [this](const char* bytes, std::size_t count, std::int64_t before) {
                // In order, each byte once (after a start with none).
                EXPECT_EQ(before, static_cast<std::int64_t>(hashed.size()));
                if (count > 0) hashed.append(bytes, count);
            },
            part, [this](std::int64_t at) { return plan.DoneFrom(at); }, true);
        for (int c = 0; c < connections; ++c) pieces.push_back(plan.Take(c));
    }
    // One block of each connection in turn until the file is whole; sent is
    // what the server sends (a spoilt copy, say). A connection that completes
    // a bad piece stops, as a failed one does. The bad pieces found.
    std::vector<std::int64_t> Fetch(const std::string& sent, std::int64_t block) {
        std::vector<std::int64_t> bad;
        for (bool any = true; any;) {
            any = false;
            for (std::size_t c = 0; c < pieces.size(); ++c) {
                int& p = pieces[c];
                if (p == kStopped) continue;
                if (p >= 0 && plan.At(p).Rest() == 0) p = plan.Take(static_cast<int>(c));
                if (p < 0) continue;
                any = true;
                const std::int64_t at = plan.At(p).next;
                const std::int64_t n = std::min(block, plan.At(p).Rest());
                EXPECT_TRUE(part.WriteAt(at, sent.data() + at, static_cast<std::size_t>(n)));
                plan.Advance(p, n);
                const CPieceChecks::Bad found = checks->Written(at, sent.data() + at, static_cast<std::size_t>(n));
                if (found.index >= 0) {
                    bad.push_back(found.index);
                    plan.Forget(found.range);
                    plan.Release(p);
                    p = kStopped;
                }
            }
        }
        checks->CatchUp();
        return bad;
    }

    testsupport::TempDir dir;
    std::string data;
    CPartFile part;
    CPiecePlan plan{0, 1};
    std::unique_ptr<CPieceChecks> checks;
    std::vector<int> pieces;
    std::string hashed;  // what the whole sum took, in order
};

}  // namespace

TEST(PieceChecks, TheWholeSumTakesEveryByteOnceInOrder) {
    const std::string source = testsupport::RandomBytes(10 * kPiece + 123, 41);
    struct Case {
        int connections;
        std::int64_t block;
        bool withSums;
    };
    const Case cases[] = {{1, 1000, false}, {4, 1000, false}, {4, 333, true}, {3, kPiece, true}, {7, 5000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.connections << " connections, blocks of " << c.block
                                        << (c.withSums ? ", piece sums" : ""));
        Fetching run(source, c.withSums, c.connections);
        EXPECT_TRUE(run.Fetch(source, c.block).empty());
        EXPECT_TRUE(run.plan.Complete());
        EXPECT_TRUE(run.hashed == source);
    }
}

// The copy sent has a spoilt byte in piece 3: it is found as its last byte
// arrives, and the whole sum waits before it until the piece comes again.
TEST(PieceChecks, ASpoiltPieceIsFoundAndTheWholeSumWaitsForItsGoodBytes) {
    const std::string source = testsupport::RandomBytes(8 * kPiece, 42);
    std::string spoilt = source;
    spoilt[3 * kPiece + 17] ^= 0x21;
    Fetching run(source, true, 4);
    // Found each time a connection completes it from the spoilt copy.
    const std::vector<std::int64_t> bad = run.Fetch(spoilt, 1500);
    ASSERT_FALSE(bad.empty());
    for (const std::int64_t index : bad) EXPECT_EQ(index, 3);
    EXPECT_LE(run.hashed.size(), static_cast<std::size_t>(3 * kPiece));
    EXPECT_FALSE(run.plan.Complete());
    // The good copy of what was cut.
    for (int c = 0; c < 4; ++c) run.pieces[static_cast<std::size_t>(c)] = run.plan.Take(c);
    EXPECT_TRUE(run.Fetch(source, 1500).empty());
    EXPECT_TRUE(run.hashed == source);
}

// Done bytes of an earlier run are checked by CheckDone, once.
TEST(PieceChecks, PiecesDoneBeforeAreCheckedOnce) {
    const std::string source = testsupport::RandomBytes(4 * kPiece, 43);
    std::string spoilt = source;
    spoilt[kPiece + 5] ^= 0x10;
    Fetching run(source, true, 1);
    ASSERT_TRUE(run.part.WriteAt(0, spoilt.data(), spoilt.size()));
    run.plan.Advance(run.pieces[0], static_cast<std::int64_t>(spoilt.size()));
    const CPieceChecks::Bad bad = run.checks->CheckDone();
    EXPECT_EQ(bad.index, 1);
    EXPECT_EQ(bad.range, (ByteRange{kPiece, 2 * kPiece}));
    EXPECT_EQ(run.checks->CheckDone().index, 1);  // still done, still bad
    run.checks->CatchUp();
    EXPECT_TRUE(run.hashed == source.substr(0, kPiece));
}
