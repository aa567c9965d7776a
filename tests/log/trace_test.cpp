/*
 * Drives the trace through its public calls and reads back the file it writes. A test that needs
 * Debug settings stores them before TraceInit, and the fixture shuts the trace down afterwards.
 * Lines pass through a queue to a writer, so the file is read only after a flush, or polled until
 * the text is there. A traced line is level, time, tag, kind marker and text with bars between; a
 * mark is a star and the time. Where exact times are compared, a manual clock supplies them.
 */
#include "log/trace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "log/log.h"
#include "log_fixture.h"
#include "text/format.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/profile.h"
#include "tests/support/wait_until.h"

namespace {

class TraceTest : public IsolatedHome {
protected:
    // Without the flush, lines still in the queue would be missing from what is read.
    std::string TraceText() {
        TraceFlush();
        return ReadFile(TraceFileName());
    }
};

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each round skips the two bytes of the line end: for "a\r\nb\r\n" start goes 0, 3, 6. It
    // reaches the text's size only if the last line is ended too, which the check below relies on;
    // an empty text gives no lines.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

TEST_F(TraceTest, WithoutDebugValuesOnlyMarksGoToTheDataFolderFile) {
    platform::ManualClock clock(LocalTime(12, 10, 0));
    platform::ScopedClock useClock(clock);
    TraceInit();
    EXPECT_EQ(TraceFileName(), DataFile("Halvo.log"));

    for (int level = 1; level <= 30; ++level) Trace(level, "****", "hidden", kindInfo);
    // The mark thread that TraceInit starts may get to 12:10:00 first. As a second is marked only
    // once, the file comes out the same.
    TraceMarkStep();
    TraceMarkStep();  // the same second is marked once
    clock.AdvanceSeconds(1);
    TraceMarkStep();
    // 12:10:01 gave no mark; these 599 seconds complete the ten minutes.
    clock.AdvanceSeconds(599);  // 12:20:00
    TraceMarkStep();

    EXPECT_EQ(TraceText(), "*|12:10:00\r\n*|12:20:00\r\n");
}

TEST_F(TraceTest, MarkThreadWritesMarksAndStops) {
    platform::ManualClock clock(LocalTime(9, 0, 0));
    platform::ScopedClock useClock(clock);
    TraceInit();
    std::string text;
    // The wait is in real time while the manual clock stands at 09:00:00, so however long it takes
    // there is one mark.
    testsupport::WaitUntil([&] { return !(text = TraceText()).empty(); });
    TraceShutdown();  // joins the thread; must return without waiting for the process to end
    EXPECT_EQ(text, "*|09:00:00\r\n");
}

TEST_F(TraceTest, MarkIntervalZeroWritesNoMarks) {
    platform::WriteProfileInt("Debug", "MarkInterval", 0);
    // Midnight is a full ten minutes, like the times marked in the tests above, so the zero
    // interval is what keeps the mark out.
    platform::ManualClock clock(LocalTime(0, 0, 0));
    platform::ScopedClock useClock(clock);
    TraceInit();
    TraceMarkStep();
    EXPECT_EQ(TraceText(), "");
}

TEST_F(TraceTest, LevelTwoAloneTracesDownloadLogLinesOnly) {
    // The number is padded to two places, hence two spaces before a single digit; with one space
    // it would be another key.
    platform::WriteProfileInt("Debug", "Level  2", 1);
    platform::WriteProfileInt("Debug", "Level 12", 0);
    platform::ManualClock clock(LocalTime(8, 5, 3));
    platform::ScopedClock useClock(clock);
    TraceInit();

    // Made after TraceInit, because the constructor already writes the line that is expected
    // first.
    CMemoryLog log;  // its first line is a download log line too
    log.AddText("220 Ready", kindIn);
    for (int level : {1, 8, 9, 10, 30}) Trace(level, "-DOC", "not traced", kindEnter);

    EXPECT_EQ(TraceText(), "2|08:05:03|" + log.GetTag() + "|  |Log started (Halvo version 1.3.0 (build 157))\r\n"
                           "2|08:05:03|" + log.GetTag() + "|IN|220 Ready\r\n");
}

TEST_F(TraceTest, LevelsOutsideOneToThirtyAreNeverOn) {
    for (int n = 1; n <= 30; ++n) platform::WriteProfileInt("Debug", FormatText("Level %2d", n), 1);
    TraceInit();
    // All thirty levels are on, so these are refused for their range and not for a setting.
    for (int level : {-1, 0, 31, 1000}) {
        EXPECT_FALSE(TraceLevelOn(level)) << level;
        Trace(level, "****", "never", kindInfo);
        TraceFormat(level, "****", "%s", kindInfo, "never");
    }
    EXPECT_EQ(TraceText(), "");
    EXPECT_TRUE(TraceLevelOn(1));
    EXPECT_TRUE(TraceLevelOn(30));
}

TEST_F(TraceTest, KindMarkers) {
    platform::WriteProfileInt("Debug", "Level  1", 1);
    platform::WriteProfileString("Debug", "LogFileName", Root() + "/own.log");
    platform::WriteProfileInt("Debug", "MarkInterval", 0);
    platform::ManualClock clock(LocalTime(23, 59, 59));
    platform::ScopedClock useClock(clock);
    TraceInit();
    EXPECT_EQ(TraceFileName(), Root() + "/own.log");

    struct Case { int kind; const char* marker; };
    // Kinds 0 to 6 have markers of their own. Any other is written as its number, padded to two
    // places: 7 gives " 7", and -3 already fills them.
    const Case cases[] = {{0, "!E"}, {1, "  "}, {2, "ST"}, {3, "OU"}, {4, "IN"},
                          {5, "->"}, {6, "<-"}, {7, " 7"}, {12, "12"}, {-3, "-3"}};
    std::string expected;
    for (const Case& c : cases) {
        TraceFormat(1, "****", "kind %d", c.kind, c.kind);
        expected += "1|23:59:59|****|" + std::string(c.marker) + "|kind " + std::to_string(c.kind) + "\r\n";
    }
    EXPECT_EQ(TraceText(), expected);
}

TEST_F(TraceTest, UnwritableFileLosesLinesQuietly) {
    platform::WriteProfileInt("Debug", "Level  1", 1);
    platform::WriteProfileString("Debug", "LogFileName", Root() + "/missing/folder/x.log");
    TraceInit();
    Trace(1, "****", "lost", kindInfo);
    EXPECT_FALSE(std::filesystem::exists(Root() + "/missing"));
}

// A trace file that cannot take a byte (a pipe nobody reads) must not hold
// up the caller, who may hold a record or log lock; the queue stays bounded
// and the file says how many lines it lost.
TEST_F(TraceTest, CallersNeverWaitForTheFileAndTheQueueIsBounded) {
    const std::string fifo = Root() + "/stalled.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    platform::WriteProfileInt("Debug", "Level  1", 1);
    platform::WriteProfileString("Debug", "LogFileName", fifo);
    platform::WriteProfileInt("Debug", "MarkInterval", 0);
    TraceInit();

    std::atomic<bool> done{false};
    // On its own thread, so a Trace that blocks shows up as a failed wait and does not hang the
    // test.
    std::thread caller([&] {
        const std::string text(1000, 'x');
        for (int i = 0; i < 10000; ++i) Trace(1, "****", text, kindInfo);  // about 10 MB
        done = true;
    });
    const bool returned = testsupport::WaitUntil([&] { return done.load(); });
    EXPECT_TRUE(returned) << "a caller waited for the trace file";

    // Now read the pipe, so the writer gets through; whatever it wrote is whole
    // lines and ends with the count of those dropped.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::string got;
    testsupport::WaitUntil([&] {
        char buffer[65536];
        // Ends when the pipe is empty for now; WaitUntil then tries again, and got keeps growing.
        for (ssize_t r; (r = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, r);
        return got.find("trace lines dropped") != std::string::npos;
    });
    ::close(fd);
    // Comes after the pipe has been read, so even a caller that was held up can finish.
    caller.join();
    EXPECT_NE(got.find("trace lines dropped\r\n"), std::string::npos);
    // 8 MiB is 8388608 bytes, less than the 10 million and more that were traced, so a queue
    // without a bound would fail here.
    EXPECT_LT(got.size(), std::size_t{8} << 20);
}

TEST_F(TraceTest, FormatIsCutToTheBuffer) {
    platform::WriteProfileInt("Debug", "Level  1", 1);
    TraceInit();
    TraceFormat(1, "****", "%s", kindInfo, std::string(5000, 'x').c_str());
    auto lines = SplitCrLf(TraceText());
    ASSERT_EQ(lines.size(), 1u);
    // The text has no bar in it, so the last bar is the one before it and the rest of the line is
    // its length: 5000 characters are cut to 999.
    EXPECT_EQ(lines[0].size() - lines[0].rfind('|') - 1, 999u);
}

TEST_F(TraceTest, PlatformNoticesAreTracedAtLevelOne) {
    platform::WriteProfileInt("Debug", "Level  1", 1);
    TraceInit();
    // Only a text is passed; the tag **** and the error marker !E are added on the way to the
    // file.
    platform::PlatformNotice("settings file damaged");
    auto lines = SplitCrLf(TraceText());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(1\|\d\d:\d\d:\d\d\|\*\*\*\*\|!E\|settings file damaged)")))
        << lines[0];
}

TEST_F(TraceTest, ConcurrentTracesGiveWholeLines) {
    platform::WriteProfileInt("Debug", "Level  2", 1);
    platform::WriteProfileInt("Debug", "MarkInterval", 0);
    TraceInit();
    constexpr int kLines = 500;
    const std::string a(700, 'a'), b(700, 'b');
    auto writer = [&](const std::string& text, const char* tag) {
        for (int i = 0; i < kLines; ++i) Trace(2, tag, text, kindInfo);
    };
    std::thread t1(writer, a, "#111");
    std::thread t2(writer, b, "#222");
    t1.join();
    t2.join();

    auto lines = SplitCrLf(TraceText());
    // 1000 lines of 721 bytes each, about 0.7 MB, must all fit the queue: one dropped line would
    // make the count wrong.
    ASSERT_EQ(lines.size(), 2u * kLines);
    const std::regex stamp(R"(2\|\d\d:\d\d:\d\d\|)");
    for (const std::string& line : lines) {
        ASSERT_GT(line.size(), 11u);
        ASSERT_TRUE(std::regex_match(line.substr(0, 11), stamp)) << line.substr(0, 80);
        // Level, bar, eight characters of time and bar are 11. What follows must be one writer's
        // tag with that same writer's letters, so a mixed line fails.
        std::string rest = line.substr(11);
        ASSERT_TRUE(rest == "#111|  |" + a || rest == "#222|  |" + b) << line.substr(0, 80);
    }
}

}  // namespace
