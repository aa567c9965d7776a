/*
 * Checks the log from the text handed in to the notice its view receives: texts are cut into
 * numbered lines, old lines are trimmed, and a bound view is told of each change on the thread
 * that wrote. RecordingView takes the window's place and can probe from a second thread whether
 * the line lock is held during a notice. Threads are watched until they sleep on the lock, so the
 * locking tests need no fixed delays. A view has to be alive for as long as it is bound, so the
 * tests either unbind it or destroy the log first.
 */
#include "log/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "log_fixture.h"
#include "platform/clock.h"
#include "tests/support/thread_state.h"
#include "tests/support/wait_until.h"

namespace {

class LogTest : public IsolatedHome {};

// Records the notices; checks that each arrives while another thread could take
// the line lock, that is, while the notifying thread does not hold it.
class RecordingView : public ILogView {
public:
    void PostLogChanged(CDownloadLog* log, int what) override {
        // This runs on the writing thread and the vector has no lock, so a test reads it only
        // after joining its writers.
        notices.push_back(what);
        if (checkUnlocked) {
            // The probe either takes the lock and ends, or sleeps on it.
            std::atomic<pid_t> probeId{0};
            // The lock is reentrant, so a try from the notifying thread would succeed even while
            // that thread holds it. Only another thread can find out.
            auto probe = std::async(std::launch::async, [log, &probeId] {
                probeId = testsupport::ThisThreadId();
                log->Lock();
                log->Unlock();
            });
            const auto ended = [&] { return probe.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
            // An id of 0 means that the probe has not started yet, so its state is not asked for.
            // A probe that is merely slow is waited for and not taken for one blocked on the lock.
            testsupport::WaitUntil([&] { return ended() || (probeId != 0 && testsupport::ThreadSleeps(probeId)); });
            if (!ended()) ++postedUnderLock;
            probes.push_back(std::move(probe));  // destroyed later, once the lock is free
        }
    }
    void LogUnbound(CDownloadLog*) override { ++unbound; }

    std::vector<int> notices;
    int unbound = 0;
    bool checkUnlocked = false;
    int postedUnderLock = 0;
    // The future of a std::async task waits for the task in its destructor. Dropping one inside a
    // notice sent under the lock would hang, as the probe waits for that same lock.
    std::vector<std::future<void>> probes;
};

std::vector<std::string> Texts(CLog& log) {
    // Held over the whole loop, so that no trim by another thread can come between GetCount and
    // GetLine. The texts are copied and stay valid after the release.
    std::lock_guard<CLog> hold(log);
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetCount(); ++i) texts.push_back(log.GetLine(i)->text);
    return texts;
}

TEST_F(LogTest, NewLogStartsWithVersionLineAndTag) {
    // Set before the log is made, because the constructor already writes a line and takes its time
    // from this clock.
    platform::ManualClock clock(1700000000);
    platform::ScopedClock useClock(clock);
    CMemoryLog log;
    EXPECT_TRUE(std::regex_match(log.GetTag(), std::regex("#[1-9][0-9][0-9]"))) << log.GetTag();
    EXPECT_EQ(log.GetTraceLevel(), 2);
    ASSERT_EQ(log.GetCount(), 1);
    const CLogLine* first = log.GetLine(0);
    EXPECT_EQ(first->text, "Log started (Halvo version 1.3.0 (build 157))");
    EXPECT_EQ(first->kind, kindInfo);
    EXPECT_EQ(first->serial, 1);
    EXPECT_EQ(first->time, 1700000000);
    EXPECT_EQ(log.GetLine(1), nullptr);
    EXPECT_EQ(log.GetLine(-1), nullptr);
}

TEST_F(LogTest, TextIsCutIntoLinesAndEmptyLinesDropped) {
    CMemoryLog log;
    // The empty line between the two uses up no serial: "230 Done" is 3, right after "220 Ready".
    log.AddText("220 Ready\r\n\r\n230 Done\r\n", kindIn);
    log.AddText("\n\r\n", kindIn);  // nothing but line ends adds nothing
    // A lone \r and a lone \n each end a line, just as the pair does, and the last piece needs no
    // line end.
    log.AddText("a\rb\nc");
    ASSERT_EQ(log.GetCount(), 6);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"Log started (Halvo version 1.3.0 (build 157))",
                                                    "220 Ready", "230 Done", "a", "b", "c"}));
    EXPECT_EQ(log.GetLine(1)->serial, 2);
    EXPECT_EQ(log.GetLine(2)->serial, 3);
    EXPECT_EQ(log.GetLine(2)->kind, kindIn);
    EXPECT_EQ(log.GetLine(5)->kind, kindError);  // the default kind
}

TEST_F(LogTest, NumberedTextsAndFormats) {
    CMemoryLog log;
    log.AddTextId(1024, kindInfo);
    // Sizes above 32 bits survive the numbered format.
    log.AddFormatId(1027, kindInfo, "0:01:40", 5000000000LL, 50000000LL);
    log.AddFormat("Error [%d] in \"%s\"", kindError, 2, "CreateFile");
    log.AddFormatId(999999, kindInfo);  // unknown number: empty text, no line
    auto texts = Texts(log);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], "Download stopped by user");
    EXPECT_EQ(texts[2], "By the 0:01:40 downloaded 5000000000 bytes at speed of 50000000 b/s");
    EXPECT_EQ(texts[3], "Error [2] in \"CreateFile\"");
}

TEST_F(LogTest, LongFormatsAreCutAt999Characters) {
    CMemoryLog log;
    const std::string longText(3000, 'x');
    log.AddFormat("%s", kindInfo, longText.c_str());
    log.AddFormatId(1002, kindError, 5, "LocalFileWrite", longText.c_str());
    ASSERT_EQ(log.GetCount(), 3);
    EXPECT_EQ(log.GetLine(1)->text, std::string(999, 'x'));
    // The limit holds for the finished text, so the prefix takes its share of the 999 characters.
    // The rfind from position 0 below tests that the text begins with that prefix.
    EXPECT_EQ(log.GetLine(2)->text.size(), 999u);
    EXPECT_EQ(log.GetLine(2)->text.rfind("Error [5] in \"LocalFileWrite\" - xxx", 0), 0u);
    // AddText itself keeps a long text whole.
    log.AddText(longText);
    EXPECT_EQ(log.GetLine(3)->text.size(), 3000u);
}

TEST_F(LogTest, The116thLineTrimsToTheNewest100) {
    CDownloadLog log;
    log.SetMaxLines(100);
    RecordingView view;
    view.checkUnlocked = true;
    log.Bind(&view);
    // The version line is number 1, so these 114 lines bring the log to 115, the most it holds
    // before a trim.
    for (int i = 2; i <= 115; ++i) log.AddText("line " + std::to_string(i));
    EXPECT_EQ(log.GetCount(), 115);
    EXPECT_EQ(std::count(view.notices.begin(), view.notices.end(), 1), 0);

    view.notices.clear();
    log.AddText("line 116");
    ASSERT_EQ(log.GetCount(), 100);
    EXPECT_EQ(log.GetLine(0)->serial, 17);
    EXPECT_EQ(log.GetLine(99)->text, "line 116");
    // The trim's notice, 1, comes before the one for the added line, 0, so a view learns that old
    // lines are gone before it looks for the new one.
    EXPECT_EQ(view.notices, (std::vector<int>{1, 0}));
    EXPECT_EQ(view.postedUnderLock, 0);
    // Locals are destroyed in reverse order, the view before the log, and the log's destructor
    // would otherwise call LogUnbound on a dead view.
    log.Bind(nullptr);
}

TEST_F(LogTest, MaximumLinesAtTheEdges) {
    CMemoryLog big;
    big.SetMaxLines(INT_MAX);  // the threshold must not overflow into trimming every line
    for (int i = 0; i < 50; ++i) big.AddText("x");
    EXPECT_EQ(big.GetCount(), 51);

    CMemoryLog none;
    none.SetMaxLines(-5);  // counts as 0: holds up to 10 lines, then empties
    EXPECT_EQ(none.GetMaxLines(), 0);
    for (int i = 0; i < 9; ++i) none.AddText("x");
    EXPECT_EQ(none.GetCount(), 10);
    // The eleventh line passes the limit and, with a maximum of 0, goes out along with the rest.
    none.AddText("x");
    EXPECT_EQ(none.GetCount(), 0);

    CMemoryLog shrinking;
    for (int i = 0; i < 25; ++i) shrinking.AddText("x");
    // The trim happens inside SetMaxLines, without waiting for the next line.
    shrinking.SetMaxLines(5);  // 26 lines reach the new threshold of 15 at once
    EXPECT_EQ(shrinking.GetCount(), 5);
}

TEST_F(LogTest, ClearKeepsTheSerialsRising) {
    CMemoryLog log;
    log.AddText("a");
    log.Clear();
    EXPECT_EQ(log.GetCount(), 0);
    log.AddText("b");
    ASSERT_EQ(log.GetCount(), 1);
    // The version line took 1 and "a" took 2. Clear neither restarts the count nor writes a new
    // version line.
    EXPECT_EQ(log.GetLine(0)->serial, 3);
}

TEST_F(LogTest, LockIsReentrantAndExcludesOtherThreads) {
    CMemoryLog log;
    std::atomic<bool> added{false};
    log.Lock();
    log.AddText("same thread while locked");  // must not deadlock
    std::atomic<pid_t> otherId{0};
    std::thread other([&] {
        otherId = testsupport::ThisThreadId();
        log.AddText("other thread");
        added = true;
    });
    // Waited for until the other thread has added (the fault) or sleeps on the lock.
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return added || (otherId != 0 && testsupport::ThreadSleeps(otherId)); }));
    // EXPECT and not ASSERT: returning here would destroy a std::thread that was not joined, which
    // ends the whole program.
    EXPECT_FALSE(added.load());
    EXPECT_EQ(log.GetCount(), 2);
    // Must come before the join, as the other thread cannot finish until it gets the lock.
    log.Unlock();
    other.join();
    EXPECT_TRUE(added.load());
    EXPECT_EQ(log.GetCount(), 3);
}

TEST_F(LogTest, BoundViewGetsNoticesFromWriterThreads) {
    RecordingView view;
    {
        CDownloadLog log;
        log.SetMaxLines(100);
        log.Bind(&view);
        EXPECT_EQ(log.GetView(), &view);
        std::thread writer([&] {
            for (int i = 0; i < 3; ++i) log.AddText("line");
        });
        writer.join();
        // Three notices and not four: the version line was written before the view was bound.
        EXPECT_EQ(view.notices, (std::vector<int>{0, 0, 0}));
    }
    EXPECT_EQ(view.unbound, 1);  // destruction unbinds
}

TEST_F(LogTest, RebindingUnbindsTheOldView) {
    CDownloadLog log;
    RecordingView first, second;
    log.Bind(&first);
    log.Bind(&first);  // the same view again is no rebinding
    EXPECT_EQ(first.unbound, 0);
    log.Bind(&second);
    EXPECT_EQ(first.unbound, 1);
    log.AddText("after");
    // The old view hears of its unbinding once and of nothing written after it.
    EXPECT_TRUE(first.notices.empty());
    EXPECT_EQ(second.notices, (std::vector<int>{0}));
    log.Bind(nullptr);
    EXPECT_EQ(second.unbound, 1);
    log.AddText("nobody listens");
    EXPECT_EQ(second.notices.size(), 1u);
}

TEST(MakeLogTagTest, ThreeDigitTagsFromAnyThread) {
    std::vector<std::string> tags(4000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread fills its own thousand places, so the vector needs no lock; the tags are
            // read only after all have been joined.
            for (int i = 0; i < 1000; ++i) tags[t * 1000 + i] = MakeLogTag();
        });
    for (auto& th : threads) th.join();
    const std::regex shape("#[1-9][0-9][0-9]");
    for (const auto& tag : tags) ASSERT_TRUE(std::regex_match(tag, shape)) << tag;
    // Tags made at the same moment must not all be the same.
    EXPECT_GT(std::set<std::string>(tags.begin(), tags.end()).size(), 500u);
}

}  // namespace
