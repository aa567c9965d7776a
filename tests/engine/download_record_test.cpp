// The download record: address normalisation, measuring the partial file,
// the state operations, the display texts and the address tests.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <thread>
#include <type_traits>
#include <utility>

#include "engine/file_url.h"
#include "engine/engine_context.h"
#include "engine/worker.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/process.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using RecordTest = EngineTest;

// A worker sees its record as const and writes through the CWorkerWrites
// that only a CWorker makes: a write that does not name its worker does not
// compile.
template <class R>
concept WritesState = requires(R& r) { r.SetState(kStateOk); };
template <class R>
concept WritesSize = requires(R& r) { r.SetTotalSize(1); };
template <class R>
concept OpensItsFile = requires(R& r) { r.LocalFile().Open(nullptr); };
static_assert(WritesState<CDownloadRecord> && !WritesState<const CDownloadRecord>);
static_assert(WritesSize<CDownloadRecord> && !WritesSize<const CDownloadRecord>);
static_assert(OpensItsFile<CDownloadRecord> && !OpensItsFile<const CDownloadRecord>);
static_assert(std::is_same_v<decltype(std::declval<const CWorker&>().Record()), const CDownloadRecord&>);
static_assert(!std::is_constructible_v<CWorkerWrites, CDownloadRecord&, CWorker&>);
// The name is read, never settled, by its getters: a worker and a paint may
// ask it of a const record.
template <class D>
concept NamesItsFile = requires(D& d) { d.GetLocalFileName(); };
template <class R>
concept NamesTheRecordsFile = requires(R& r) { r.LocalFile().LocalFileName(); };
static_assert(NamesItsFile<const CDownload> && NamesTheRecordsFile<const CDownloadRecord>);

TEST_F(RecordTest, SetUrlNormalisesTheAddress) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ftp.example.org/pub/a.zip", "ftp://ftp.example.org/pub/a.zip"},
        {"FTPhost/a.zip", "ftp://FTPhost/a.zip"},
        {"FTP://h/a.zip", "FTP://h/a.zip"},
        {"www.example.org/a.zip", "http://www.example.org/a.zip"},
        {"HTTP://h/a", "HTTP://h/a"},
        {"https://h/a", "https://h/a"},
        // A page without a file name is one file; an FTP folder is expanded.
        {"h/dir/", "http://h/dir/"},
        {"HTTPS://h/", "HTTPS://h/"},
        {"ftp://h/dir/", "ftp://h/dir/*.*"},
        // A scheme the engine does not fetch stays as given, to be refused.
        {"https://h/a.zip", "https://h/a.zip"},
        {"gopher://h/a", "gopher://h/a"},
        {"ftps://h/a", "ftps://h/a"},
        {"localhost:8080/a", "http://localhost:8080/a"},
    };
    for (const Case& c : cases) {
        CDownload d(c.in);
        EXPECT_EQ(d.Record().GetUrl(), c.out) << c.in;
    }
}

TEST_F(RecordTest, StoreInGetsAFinalSeparator) {
    doc.url.StoreIn = root_ + "/files";
    CDownload d("http://h/a.bin");
    EXPECT_EQ(d.Record().GetUrlSettings().StoreIn, root_ + "/files/");
    EXPECT_EQ(d.GetLocalFileName(), root_ + "/files/a.bin");
}

// Only a download's own file is measured (and an empty one removed); a file
// of another's is neither counted nor touched.
TEST_F(RecordTest, MeasuresItsOwnPartialFileAndLeavesOthersAlone) {
    ASSERT_TRUE(testsupport::WriteFile(PathOf("part.bin"), std::string(1234, 'x')));
    ASSERT_TRUE(testsupport::WriteFile(PathOf("empty.bin"), ""));
    ASSERT_TRUE(testsupport::WriteFile(PathOf("user.bin"), std::string(77, 'u')));
    ASSERT_TRUE(testsupport::WriteFile(PathOf("user-empty.bin"), ""));
    CDownload partial("http://h/part.bin");
    Own(partial, "part.bin");
    CDownload missing("http://h/none.bin");
    CDownload empty("http://h/empty.bin");
    Own(empty, "empty.bin");
    CDownload user("http://h/user.bin");
    CDownload userEmpty("http://h/user-empty.bin");
    EXPECT_EQ(partial.Record().GetLocalSize(), 1234);
    EXPECT_EQ(missing.Record().GetLocalSize(), 0);
    EXPECT_FALSE(platform::FileExists(PathOf("none.bin")));
    EXPECT_FALSE(platform::FileExists(PathOf("empty.bin")));
    EXPECT_EQ(user.Record().GetLocalSize(), 0);
    EXPECT_EQ(testsupport::ReadFile(PathOf("user.bin")), std::string(77, 'u'));
    EXPECT_TRUE(platform::FileExists(PathOf("user-empty.bin")));
}

TEST_F(RecordTest, AnAddressThatDoesNotParseKeepsSizesAndText) {
    ASSERT_TRUE(testsupport::WriteFile(PathOf("a.bin"), "abc"));
    CDownload d("http://h/a.bin");
    Own(d, "a.bin");
    ASSERT_EQ(d.Record().GetLocalSize(), 3);
    d.Record().SetUrlText("http:///a.bin");
    EXPECT_EQ(d.SetUrl(), 0);
    EXPECT_EQ(d.Record().GetLocalSize(), 3);
    EXPECT_EQ(d.Record().GetUrl(), "http:///a.bin");
}

TEST_F(RecordTest, CreationStatesFollowTheLoadedPair) {
    const IsOkPair ok{0, 1};
    const IsOkPair notOk{0, 0};
    CDownload fresh("http://h/a.bin");
    CDownload done("http://h/missing.bin", &ok);
    doc.canStart = false;
    CDownload waiting("http://h/b.bin", &notOk);
    EXPECT_EQ(fresh.GetState(), kStatePause);
    EXPECT_EQ(done.GetState(), kStateOk);  // even though its file is missing
    EXPECT_EQ(done.GetIsOk().second, 1);
    EXPECT_EQ(waiting.GetState(), kStateWaitingInQueue);
    EXPECT_FALSE(waiting.Record().IsActive());
}

TEST_F(RecordTest, ChildCopiesTheParentBlockWithItsOwnUrlAndFolder) {
    doc.url.Info = "parent info";
    doc.general.TryCount = 7;
    CDownload parent("ftp://h/dir/*.*");
    CDownload child(parent, "ftp://h/dir/sub/*.*", (root_ + "/sub").c_str());
    EXPECT_EQ(child.Record().GetUrl(), "ftp://h/dir/sub/*.*");
    EXPECT_EQ(child.Record().GetUrlSettings().StoreIn, root_ + "/sub/");
    EXPECT_EQ(child.Record().GetUrlSettings().Info, "parent info");
    EXPECT_EQ(child.Record().GetSettingsBlock().general.TryCount, 7);
}

TEST_F(RecordTest, PauseAndQueueWithoutAWorker) {
    CDownload d("http://h/a.bin");
    doc.canStart = false;
    EXPECT_EQ(d.Queue(), 1);
    EXPECT_EQ(d.GetState(), kStateWaitingInQueue);
    EXPECT_EQ(d.Pause(), 1);
    EXPECT_EQ(d.GetState(), kStatePause);
    EXPECT_FALSE(d.Record().IsActive());
    const std::string before = LogOf(d);
    EXPECT_EQ(d.Pause(), 1);  // on Pause: nothing but an update
    d.SetState(kStatePause);  // the same state: no line
    EXPECT_EQ(LogOf(d), before);
    d.SetState(kStateError);
    EXPECT_NE(LogOf(d).find("Going to: [Error]"), std::string::npos);
    EXPECT_EQ(doc.modified.load(), 1);
}

// A queued download makes its log when it is first read: the lines it holds
// then are the ones it would have had, dated when they happened.
TEST_F(RecordTest, ALogMadeOnFirstUseHoldsItsLinesDatedWhenTheyHappened) {
    platform::ManualClock clock(1700000000);
    platform::ScopedClock scoped(clock);
    doc.canStart = false;
    CDownload quiet("http://h/quiet.bin");
    CDownload d("http://h/a.bin");
    const std::time_t t0 = clock.Now();
    const int states[] = {kStateWaitingInQueue, kStatePause, kStateError, kStateWaitingInQueue};
    for (int state : states) {
        clock.AdvanceSeconds(5);
        d.SetState(state);
    }
    clock.AdvanceSeconds(5);
    EXPECT_EQ(quiet.Record().LogIfMade(), nullptr);

    struct Line {
        std::time_t time;
        std::string text;
        int serial;
    };
    const auto lines = [](CDownload& of) {
        std::vector<Line> out;
        CDownloadLog& log = of.Record().Log();
        std::lock_guard<CLog> lock(log);
        for (int i = 0; i < log.GetCount(); ++i)
            out.push_back({log.GetLine(i)->time, log.GetLine(i)->text, log.GetLine(i)->serial});
        return out;
    };
    const std::string started = "Log started (Halvo version 1.3.0 (build 157))";
    const std::vector<Line> got = lines(d);
    ASSERT_EQ(got.size(), 5u) << LogOf(d);
    EXPECT_EQ(got[0].text, started);
    EXPECT_EQ(got[0].time, t0);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i + 1].text, "Going to: [" + StateLongName(states[i]) + "]");
        EXPECT_EQ(got[i + 1].time, t0 + 5 * static_cast<std::time_t>(i + 1));
    }
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].serial, static_cast<int>(i + 1));

    const std::vector<Line> alone = lines(quiet);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].text, started);
    EXPECT_EQ(alone[0].time, t0);
}

// The parsed address is kept as its text until the two part: an address
// changed without SetUrl, or one that does not parse, leaves the last parse.
TEST_F(RecordTest, TheParsedAddressIsTheLastOneSetUrlAccepted) {
    CDownload d("http://h/a.bin");
    EXPECT_EQ(d.Record().GetParsedUrl().host, "h");
    d.Record().SetUrlText("k/b.bin");
    EXPECT_EQ(d.Record().GetParsedUrl().host, "h");
    EXPECT_EQ(d.GetLocalFileName(), PathOf("a.bin"));
    EXPECT_EQ(d.SetUrl(), 1);
    EXPECT_EQ(d.Record().GetParsedUrl().GetFileName(), "b.bin");
    EXPECT_EQ(d.Record().GetParsedUrl().host, "k");
    d.Record().SetUrlText("http:///c.bin");
    EXPECT_EQ(d.SetUrl(), 0);
    EXPECT_EQ(d.Record().GetParsedUrl().host, "k");
    EXPECT_EQ(d.Snapshot().fileName, "b.bin");
}

// A worker that ends as soon as it sees the stop must not be overtaken by the
// pausing thread's own state change: that left Stop with no worker behind it.
// Worker and pausing thread share one processor and the latter runs at idle
// priority, so the woken worker runs first, the order that showed the fault.
TEST_F(RecordTest, PauseOfAWorkerThatEndsAtOnceEndsInPause) {
    cpu_set_t all;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);  // workers inherit it
    struct Restore {
        cpu_set_t set;
        ~Restore() { pthread_setaffinity_np(pthread_self(), sizeof set, &set); }
    } restore{all};

    doc.general.TryDelay = 30;
    const std::string url = "http://127.0.0.1:" + std::to_string(testsupport::FreePort()) + "/a.bin";
    for (int round = 0; round < 20; ++round) {
        CDownload d(url.c_str());
        ASSERT_TRUE(d.Start());
        ASSERT_TRUE(WaitFor([&] { return d.GetState() == kStateWaiting; })) << LogOf(d);
        std::thread pauser([&] {
            sched_param idle{};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
            d.Pause();
        });
        pauser.join();
        ASSERT_TRUE(WaitEnded(d));
        ASSERT_EQ(d.GetState(), kStatePause) << "round " << round << "\n" << LogOf(d);
    }
}

TEST_F(RecordTest, SnapshotFollowsTheCounters) {
    platform::ManualClock clock(1700000000);
    platform::ScopedClock scoped(clock);
    ASSERT_TRUE(testsupport::WriteFile(PathOf("a.bin"), std::string(500, 'x')));
    CDownload d("http://h/a.bin");
    Own(d, "a.bin");
    DownloadSnapshot s = d.Snapshot();
    EXPECT_EQ(s.fileName, "a.bin");
    EXPECT_EQ(s.totalSize, 0);  // no total yet
    EXPECT_EQ(s.localSize, 500);
    EXPECT_EQ(s.attempt, 0);
    EXPECT_EQ(s.tryCount, 100);
    EXPECT_EQ(s.state, kStatePause);
    EXPECT_FALSE(s.active);
    EXPECT_EQ(s.quiet, -1);
    EXPECT_EQ(s.url, "http://h/a.bin");
    doc.general.TryCount = 0;
    d.Record().SetTotalSize(2000);
    s = d.Snapshot();
    EXPECT_EQ(s.tryCount, 0);
    EXPECT_EQ(s.totalSize, 2000);
    EXPECT_EQ(s.integrity, kIntegrityNone);
    EXPECT_EQ(s.lastError, "");
}

// The transfer's time runs from the mark that LocalFileOpen makes, so the
// speed of the row is that of this transfer.
TEST_F(RecordTest, TheTransferTimeRunsFromTheOpen) {
    platform::ManualClock clock(1700000000);
    platform::ScopedClock scoped(clock);
    CDownload d("http://h/a.bin");
    CDownloadRecord& r = d.Record();
    CWorker worker(r, ProgramEngine());  // the writes of a run
    CWorkerWrites& w = worker.Writes();
    r.SetTotalSize(10000);
    w.MarkTransferStart();  // start size 0 at the current time
    ASSERT_EQ(w.LocalFileOpen(), 1);
    const std::string data(2000, 'y');
    clock.AdvanceSeconds(10);
    ASSERT_EQ(w.LocalFileWrite(data.data(), 2000), 1);
    clock.AdvanceSeconds(10);
    ASSERT_EQ(w.LocalFileWrite(data.data(), 0), 1);
    const DownloadSnapshot s = d.Snapshot();
    EXPECT_EQ(s.elapsed, 20);
    EXPECT_EQ(s.localSize, 2000);
    EXPECT_EQ(s.transferStartSize, 0);
    w.LocalFileClose(false);
}

TEST(FileUrlTest, IsFileUrlAndHasWildcards) {
    struct Case {
        const char* text;
        int isFile;
        int wildcards;
        int httpWildcards;
    } cases[] = {
        {"http://h/a.zip", 1, 0, 0},
        {"http://h/dir/", 0, 1, 0},
        {"ftp://h/dir/", 1, 1, 0},
        {"www.h.org/a.zip", 1, 0, 0},
        {"c:/windows/a.zip", 0, 1, 0},
        {"http://h/*.zip", 1, 1, 1},
        {"http://h/page.php?id=1", 1, 0, 0},
        {"https://h/a.zip", 1, 0, 0},
        {"HTTPS://[::1]:8443/a.zip", 1, 0, 0},
        {"https://h/", 0, 1, 0},
        {"https://h/%3F.bin", 1, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFileUrl(c.text), c.isFile) << c.text;
        EXPECT_EQ(HasWildcards(c.text), c.wildcards) << c.text;
        EXPECT_EQ(HasHttpWildcards(c.text), c.httpWildcards) << c.text;
    }
}

TEST(StateNameTest, LongAndShortNames) {
    EXPECT_EQ(StateLongName(kStateHalvo), "Halvo");
    EXPECT_EQ(StateLongName(kStateWaitingInQueue), "Waiting in queue");
    EXPECT_STREQ(StateShortName(kStateStop), "Stoped");
    EXPECT_STREQ(StateShortName(kStateHalvo), "DL");
    EXPECT_STREQ(StateShortName(42), "?");
}

}  // namespace
}  // namespace enginetest
