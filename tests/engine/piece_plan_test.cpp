// The piece planner: how a file is cut for several connections, how an idle
// connection takes over the rest of the largest piece, the minimum piece, and
// a plan made from a map's done ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/pieces/piece_plan.h"
#include "tests/support/test_seed.h"

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

// The pieces' ranges [begin, end) sorted by begin.
std::vector<ByteRange> Ranges(const CPiecePlan& plan) {
    std::vector<ByteRange> out;
    for (int i = 0; i < plan.Pieces(); ++i)
        if (plan.At(i).end > plan.At(i).begin) out.push_back({plan.At(i).begin, plan.At(i).end});
    std::sort(out.begin(), out.end(), [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    return out;
}

// The pieces cover the file once, end to end.
void ExpectCover(const CPiecePlan& plan) {
    std::int64_t at = 0;
    for (const ByteRange& r : Ranges(plan)) {
        EXPECT_EQ(r.begin, at);
        EXPECT_LE(r.begin, r.end);
        at = r.end;
    }
    EXPECT_EQ(at, plan.Total());
}

}  // namespace

TEST(PiecePlan, SplitCutsMissingBytesEvenlyAndKeepsTheMinimum) {
    struct Case {
        const char* what;
        std::int64_t total, min;
        int n;
        std::vector<ByteRange> done;
        std::vector<ByteRange> pieces;
    };
    const std::vector<Case> cases = {
        {"four even pieces", 8 * kMiB, kMiB, 4, {}, {{0, 2 * kMiB}, {2 * kMiB, 4 * kMiB}, {4 * kMiB, 6 * kMiB}, {6 * kMiB, 8 * kMiB}}},
        {"three pieces, the last takes the remainder", 10, 1, 3, {}, {{0, 3}, {3, 6}, {6, 10}}},
        {"the minimum caps the count", 3 * kMiB, kMiB, 8, {}, {{0, kMiB}, {kMiB, 2 * kMiB}, {2 * kMiB, 3 * kMiB}}},
        {"a file under twice the minimum stays whole", 2 * kMiB - 1, kMiB, 4, {}, {{0, 2 * kMiB - 1}}},
        {"one connection, one piece", 8 * kMiB, kMiB, 1, {}, {{0, 8 * kMiB}}},
        {"done bytes are the prefix of their piece, only the rest is cut", 100, 10, 2, {{0, 40}},
         {{0, 70}, {70, 100}}},
        {"two gaps, each cut by its share", 100, 10, 4, {{20, 60}},
         {{0, 20}, {20, 80}, {80, 100}}},
        {"nothing missing", 100, 10, 4, {{0, 100}}, {{0, 100}}},
        {"empty file", 0, 10, 4, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPiecePlan plan(c.total, c.min, c.done);
        plan.Split(c.n);
        EXPECT_EQ(Ranges(plan), c.pieces);
        ExpectCover(plan);
        EXPECT_EQ(plan.Done(), c.done);
        for (int i = 0; i < plan.Pieces(); ++i)
            if (plan.At(i).Rest() > 0 && plan.Pieces() > 1) {
                EXPECT_GE(plan.At(i).Rest(), std::min(c.min, c.total)) << i;
            }
    }
}

TEST(PiecePlan, IdleConnectionTakesTheSecondHalfOfTheLargestRest) {
    CPiecePlan plan(100, 10);
    plan.Split(2);  // [0,50) [50,100)
    const int a = plan.Take(0), b = plan.Take(1);
    ASSERT_EQ(plan.At(a).begin, 0);
    ASSERT_EQ(plan.At(b).begin, 50);
    plan.Advance(a, 10);  // a: rest 40
    plan.Advance(b, 40);  // b: rest 10
    // A third connection splits a's rest [10,50) at 30.
    const int c = plan.Take(2);
    ASSERT_GE(c, 0);
    EXPECT_EQ(plan.At(c).begin, 30);
    EXPECT_EQ(plan.At(c).end, 50);
    EXPECT_EQ(plan.At(a).end, 30);
    EXPECT_EQ(plan.At(c).owner, 2);
    // Indexes stay: a and b are the same pieces after the cut.
    EXPECT_EQ(plan.At(a).next, 10);
    EXPECT_EQ(plan.At(b).next, 90);
    // Further takes cut a's rest [10,30) at 20 and c's [30,50) at 40; then
    // every rest is one minimum piece and none is cut below it.
    EXPECT_EQ(plan.At(plan.Take(3)).begin, 20);
    EXPECT_EQ(plan.At(plan.Take(4)).begin, 40);
    EXPECT_EQ(plan.Take(5), -1);
    for (int i = 0; i < plan.Pieces(); ++i) EXPECT_EQ(plan.At(i).Rest(), 10) << i;
    ExpectCover(plan);
}

TEST(PiecePlan, AReleasedPieceIsTakenBeforeAnyCutAndKeepsWhatWasFetched) {
    CPiecePlan plan(100, 10);
    plan.Split(2);
    const int a = plan.Take(0);
    const int b = plan.Take(1);
    plan.Advance(a, 25);
    plan.Release(a);  // connection 0 failed
    EXPECT_EQ(plan.DoneBytes(), 25);
    const int again = plan.Take(7);
    EXPECT_EQ(again, a);
    EXPECT_EQ(plan.At(again).next, 25);
    EXPECT_EQ(plan.At(again).owner, 7);
    EXPECT_NE(again, b);
}

TEST(PiecePlan, AdvanceNeverPassesAnEndThatMovedDown) {
    CPiecePlan plan(100, 10);
    const int a = plan.Take(0);
    const int b = plan.Take(1);  // takes [50,100) from a
    EXPECT_EQ(plan.At(a).end, 50);
    plan.Advance(a, 80);  // a's reader had more in hand than its piece now holds
    EXPECT_EQ(plan.At(a).next, 50);
    EXPECT_EQ(plan.DoneBytes(), 50);
    plan.Advance(b, 50);
    EXPECT_TRUE(plan.Complete());
    EXPECT_EQ(plan.Done(), (std::vector<ByteRange>{{0, 100}}));
}

TEST(PiecePlan, PlanFromDoneRangesFetchesOnlyTheGaps) {
    struct Case {
        const char* what;
        std::vector<ByteRange> done;
        std::int64_t missing;
    };
    const std::vector<Case> cases = {
        {"none", {}, 100},
        {"a prefix", {{0, 30}}, 70},
        {"middle", {{30, 60}}, 70},
        {"suffix", {{90, 100}}, 90},
        {"several", {{0, 10}, {20, 30}, {95, 100}}, 75},
        {"adjacent ones merge", {{0, 10}, {10, 20}}, 80},
        {"ranges past the end are cut to it", {{50, 200}}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPiecePlan plan(100, 1, c.done);
        ExpectCover(plan);
        EXPECT_EQ(plan.Total() - plan.DoneBytes(), c.missing);
        // Fetching every piece's rest fills exactly the gaps.
        std::int64_t fetched = 0;
        for (int conn = 0;; ++conn) {
            const int p = plan.Take(conn);
            if (p < 0) break;
            fetched += plan.At(p).Rest();
            plan.Advance(p, plan.At(p).Rest());
        }
        EXPECT_EQ(fetched, c.missing);
        EXPECT_TRUE(plan.Complete());
    }
}

// Connections that fetch at random speeds, fail now and then and take over
// rests: the pieces always cover the file once, each is owned by at most
// one connection, done bytes only grow, and the file ends complete.
TEST(PiecePlan, RandomConnectionsAlwaysEndWithEveryByteOnce) {
    const std::uint32_t seed = testsupport::TestSeed();
    SCOPED_TRACE(testsupport::SeedNote(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 200; ++round) {
        const std::int64_t total = std::uniform_int_distribution<std::int64_t>(0, 5000)(random);
        const std::int64_t min = std::uniform_int_distribution<std::int64_t>(1, 300)(random);
        const int n = std::uniform_int_distribution<int>(1, 16)(random);
        CPiecePlan plan(total, min);
        plan.Split(n);
        std::vector<int> holding(static_cast<std::size_t>(n), -1);
        std::int64_t done = 0;
        for (int step = 0; step < 100000 && !plan.Complete(); ++step) {
            const int conn = std::uniform_int_distribution<int>(0, n - 1)(random);
            int& piece = holding[static_cast<std::size_t>(conn)];
            if (piece < 0 || plan.At(piece).Rest() == 0) {
                piece = plan.Take(conn);
                continue;
            }
            if (random() % 20 == 0) {
                plan.Release(piece);
                piece = -1;
                continue;
            }
            plan.Advance(piece, std::uniform_int_distribution<std::int64_t>(0, 2 * min)(random));
            ASSERT_GE(plan.DoneBytes(), done);
            done = plan.DoneBytes();
        }
        ASSERT_TRUE(plan.Complete()) << "total " << total << " min " << min << " n " << n;
        ExpectCover(plan);
        const std::vector<ByteRange> whole = total ? std::vector<ByteRange>{{0, total}} : std::vector<ByteRange>{};
        EXPECT_EQ(plan.Done(), whole);
        std::vector<int> owners;
        for (int i = 0; i < plan.Pieces(); ++i)
            if (plan.At(i).owner >= 0) owners.push_back(plan.At(i).owner);
        std::sort(owners.begin(), owners.end());
        EXPECT_EQ(std::adjacent_find(owners.begin(), owners.end()), owners.end());
    }
}

// What a proxy's error page may take is taken back from a piece and left
// out of the map while a connection is still fetching it.
TEST(PiecePlan, RolledBackBytesAreFetchedAgainAndHeldBackFromTheMap) {
    CPiecePlan plan(100, 10);
    const int a = plan.Take(0);
    const int b = plan.Take(1);  // [50,100)
    plan.Advance(a, 30);
    plan.Advance(b, 5);
    EXPECT_EQ(plan.Done(8), (std::vector<ByteRange>{{0, 22}}));  // b's 5 bytes all held back
    EXPECT_EQ(plan.Done(), (std::vector<ByteRange>{{0, 30}, {50, 55}}));
    plan.Retreat(a, 12);
    plan.Retreat(b, 99);  // never below the piece's first byte
    EXPECT_EQ(plan.At(a).next, 18);
    EXPECT_EQ(plan.At(b).next, 50);
    plan.Release(a);
    EXPECT_EQ(plan.Done(8), (std::vector<ByteRange>{{0, 18}}));  // nobody fetches a: nothing held back
}

// A block on its way to the disk is its piece's: a take-over cuts only the
// rest behind it, so no two connections ever write the same byte.
TEST(PiecePlan, ATakeOverNeverCutsIntoAWriteOnItsWay) {
    CPiecePlan plan(100, 10);
    const int a = plan.Take(0);
    EXPECT_EQ(plan.Reserve(a, 60), 60);  // [0,60) being written
    const int b = plan.Take(1);
    ASSERT_GE(b, 0);
    EXPECT_EQ(plan.At(b).begin, 80);  // the middle of [60,100), not of [0,100)
    EXPECT_EQ(plan.At(a).end, 80);
    plan.Advance(a, 60);
    EXPECT_EQ(plan.Reserve(a, 50), 20);  // kept to the rest
    plan.Advance(a, 20);
    plan.Advance(b, 20);
    EXPECT_TRUE(plan.Complete());
}

// Bytes found bad become a piece of their own to fetch again; what is around
// them stays done, and a connection fetching past them goes on where it is.
TEST(PiecePlan, ForgottenBytesAreFetchedAgainAndNothingElseIs) {
    struct Case {
        const char* name;
        ByteRange forget;
        std::vector<ByteRange> done;  // after
    };
    // Piece A [0, 500) is being fetched, at 400; piece B [500, 1000) is done.
    const Case cases[] = {
        {"inside A's done bytes", {100, 200}, {{0, 100}, {200, 400}, {500, 1000}}},
        {"A's done head", {0, 400}, {{500, 1000}}},
        {"all of B", {500, 1000}, {{0, 400}}},
        {"across both, all done", {300, 400}, {{0, 300}, {500, 1000}}},
        {"reaching bytes not done: left", {300, 600}, {{0, 400}, {500, 1000}}},
        {"nothing done: left", {400, 500}, {{0, 400}, {500, 1000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPiecePlan plan(1000, 100);
        plan.Split(2);
        const int a = plan.Take(0);
        const int b = plan.Take(1);
        ASSERT_EQ(plan.At(a).begin, 0);
        plan.Advance(a, 400);
        plan.Advance(b, 500);
        plan.Forget(c.forget);
        ExpectCover(plan);
        EXPECT_EQ(plan.Done(), c.done);
        // A's connection goes on at 400 whatever was cut before it.
        EXPECT_EQ(plan.At(a).next, 400);
        EXPECT_EQ(plan.At(a).end, 500);
        // Every byte is fetched once more at most, and then the file is whole.
        for (int p; (p = plan.Take(2)) >= 0;) plan.Advance(p, plan.At(p).Rest());
        plan.Advance(a, plan.At(a).Rest());
        EXPECT_TRUE(plan.Complete());
        ExpectCover(plan);
    }
}
