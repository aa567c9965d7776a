// The local file: its path, opening, appending, the periodic reopen, and the
// close with rollback, date and removal of empty files.
#include <gtest/gtest.h>

#include <ctime>

#include "engine/rollback.h"
#include "engine/engine_context.h"
#include "engine/worker.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/test_files.h"

namespace enginetest {
namespace {

using LocalFileTest = EngineTest;

// The constructor settles the path from StoreIn and SaveAs and trims the blanks around SaveAs, in
// the record too. The folders are checked only once the worker has opened the file.
TEST_F(LocalFileTest, PathFromSaveAsOrTheUrlAndFoldersCreated) {
    doc.url.StoreIn = root_ + "/a/b/c";
    doc.url.SaveAs = "  named.bin \t";
    CDownload d("http://h/dir/from-url.bin");
    EXPECT_EQ(d.GetLocalFileName(), root_ + "/a/b/c/named.bin");
    EXPECT_EQ(d.Record().GetUrlSettings().SaveAs, "named.bin");
    {
        CWorker worker(d.Record(), ProgramEngine());
        ASSERT_EQ(worker.Writes().LocalFileOpen(), 1);
        EXPECT_TRUE(platform::IsDirectory(root_ + "/a/b/c"));
        worker.Writes().LocalFileClose(false);
    }

    // With SaveAs empty the name comes from the address, with its escapes decoded:
    // "from%20url.bin" is stored as "from url.bin".
    doc.url.SaveAs = "";
    CDownload byUrl("http://h/dir/from%20url.bin");
    EXPECT_EQ(byUrl.GetLocalFileName(), root_ + "/a/b/c/from url.bin");
}

// Nothing can be created under /proc, even by root, so the open fails whatever rights the tests
// run with. The failure must show in three places: the return value, the log and a file that is
// not open.
TEST_F(LocalFileTest, OpenFailureIsReportedAsCreateFile) {
    doc.url.StoreIn = "/proc/halvo-cannot-be-here";
    CDownload d("http://h/x.bin");
    CWorker worker(d.Record(), ProgramEngine());
    EXPECT_EQ(worker.Writes().LocalFileOpen(), 0);
    EXPECT_NE(LogOf(d).find("in \"CreateFile\""), std::string::npos) << LogOf(d);
    EXPECT_FALSE(d.Record().LocalFile().IsOpen());
}

TEST_F(LocalFileTest, AppendsTruncatesAndRemovesAnEmptyFile) {
    ASSERT_TRUE(testsupport::WriteFile(PathOf("f.bin"), "12345"));
    CDownload d("http://h/f.bin");
    Own(d, "f.bin");
    CDownloadRecord& r = d.Record();
    CWorker worker(r, ProgramEngine());  // the writes of a run
    CWorkerWrites& w = worker.Writes();
    // The open takes the 5 bytes already there as both the local size and the transfer's start.
    // The write then appends to them, 5 + 3 = 8, and does not replace them.
    ASSERT_EQ(w.LocalFileOpen(), 1);
    EXPECT_EQ(r.GetLocalSize(), 5);
    EXPECT_EQ(r.GetTransferStartSize(), 5);
    ASSERT_EQ(w.LocalFileWrite("678", 3), 1);
    EXPECT_EQ(r.GetLocalSize(), 8);
    w.LocalFileClose(false);
    EXPECT_EQ(testsupport::ReadFile(PathOf("f.bin")), "12345678");

    // The same worker opens the file again after its close. The truncation sets the local size and
    // the transfer's start to zero, and the close that follows finds nothing to keep and removes
    // the file.
    ASSERT_EQ(w.LocalFileOpen(), 1);
    EXPECT_EQ(w.LocalFileTruncate(), 1);
    EXPECT_EQ(r.GetLocalSize(), 0);
    EXPECT_EQ(r.GetTransferStartSize(), 0);
    w.LocalFileClose(false);
    EXPECT_FALSE(platform::FileExists(PathOf("f.bin")));  // it existed before the attempt
}

// On POSIX a removed file still takes writes through its open handle, so the path tells which
// handle a block went to: it stays missing until a reopen creates it anew.
TEST_F(LocalFileTest, ReopensTheFileOnceAMinute) {
    platform::ManualClock clock(1700000000);
    platform::ScopedClock scoped(clock);
    CDownload d("http://h/r.bin");
    CDownloadRecord& r = d.Record();
    CWorker worker(r, ProgramEngine());  // the writes of a run
    CWorkerWrites& w = worker.Writes();
    ASSERT_EQ(w.LocalFileOpen(), 1);
    ASSERT_EQ(w.LocalFileWrite("aa", 2), 1);
    // With the path gone, only a reopen can make the file appear again.
    ASSERT_EQ(platform::RemoveFile(PathOf("r.bin")), 1);
    clock.AdvanceSeconds(30);
    ASSERT_EQ(w.LocalFileWrite("bb", 2), 1);
    EXPECT_FALSE(platform::FileExists(PathOf("r.bin")));
    // Now 30 + 31 = 61 seconds have passed since the open, over the minute. The age is acted on
    // after the block is written, so the new file begins with the block after this one.
    clock.AdvanceSeconds(31);
    ASSERT_EQ(w.LocalFileWrite("cc", 2), 1);  // this block still went to the old handle
    ASSERT_EQ(w.LocalFileWrite("dd", 2), 1);
    ASSERT_EQ(w.FlushLocalFile(), 1);  // small blocks are gathered until then
    // "aa", "bb" and "cc" went to the removed file, so the new one holds only the last block.
    EXPECT_EQ(testsupport::ReadFile(PathOf("r.bin")), "dd");
    w.LocalFileClose(false);
}

TEST_F(LocalFileTest, StampsTheServerTimeAndLogsTheSummary) {
    platform::ManualClock clock(1700000000);
    platform::ScopedClock scoped(clock);
    CDownload d("http://h/t.bin");
    CDownloadRecord& r = d.Record();
    CWorker worker(r, ProgramEngine());  // the writes of a run
    CWorkerWrites& w = worker.Writes();
    ASSERT_EQ(w.LocalFileOpen(), 1);
    SystemTime t;
    t.year = 2001, t.month = 2, t.day = 3, t.hour = 4, t.minute = 5, t.second = 6;
    // The date is given before the block is written. Writing changes a file's modification time,
    // so the date must still hold after the write and the close.
    w.SetFileTime(t);
    const std::string block(2000, 'z');
    clock.AdvanceSeconds(10);
    ASSERT_EQ(w.LocalFileWrite(block.data(), 2000), 1);
    r.LogSummary(r.Log());
    w.LocalFileClose(true);
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so 101 and 1 mean February 2001. timegm reads
    // the fields as UTC, which makes the expected value independent of the machine's time zone.
    tm.tm_year = 101, tm.tm_mon = 1, tm.tm_mday = 3, tm.tm_hour = 4, tm.tm_min = 5, tm.tm_sec = 6;
    EXPECT_EQ(platform::FileModifiedTime(PathOf("t.bin")), timegm(&tm));
    // The speed is 181 and not 200 B/s: it matches 2000 bytes over 11 seconds, one more than the
    // ten that passed, with the fraction dropped.
    EXPECT_NE(LogOf(d).find("By the 00:00:10 downloaded 2.0 kB at speed of 181 B/s"),
              std::string::npos)
        << LogOf(d);
}

// One close after an attempt that added `received` to `before` bytes.
struct RollbackCase {
    const char* name;
    bool proxy;
    bool complete;
    // -1 stands for a length the server did not give.
    std::int64_t total;
    // When set, a failed attempt is cut where an error page or status line begins; with none
    // found, the plain amount goes.
    int smart;
    // The most bytes a close may take back, and also how far from the end it looks for a page.
    int rollback;
    std::string received;
    // Counts the 10000 earlier bytes too, so 10301 keeps 301 of the received ones.
    std::int64_t expectedSize;
};

// Each case appends to 10000 earlier bytes through a proxy setting and lets the close decide. A
// cut never goes below those 10000, even when Rollback is larger than what came: 500 received with
// Rollback 2000 leaves 10000.
TEST_F(LocalFileTest, RollbackOnClose) {
    const std::string plain(500, 'd');
    // These are 313 bytes. With Rollback 10 only "html>error" is looked at, which is no fragment,
    // so the plain 10 go: 10313 - 10 = 10303.
    const std::string page = std::string(300, 'd') + "x <html>error";  // " <HTML>" at 301
    const std::string status = std::string(100, 'd') + "HTTP/1.0 502 Bad\r\n" + std::string(50, 'e');
    // The page follows a 'd' directly, so its tag lacks the blank a fragment needs. The status
    // inside is what gives it away, and the cut then moves back to the page's start at 300.
    const std::string quoted = std::string(300, 'd') +
                               "<html><head><title>Gateway</title></head><body>HTTP/1.1 504 Gateway "
                               "Time-out</body></html>";
    // A complete answer without a length is searched for a page even with SmartRollback off, and
    // without one it keeps everything.
    const RollbackCase cases[] = {
        {"no proxy is never cut", false, false, 20000, 1, 2000, plain, 10500},
        {"failed attempt loses its bytes", true, false, 20000, 1, 2000, plain, 10000},
        {"at most Rollback bytes", true, false, 20000, 1, 200, plain, 10300},
        {"smart cut at the page", true, false, 20000, 1, 2000, page, 10301},
        {"smart cut at the status line", true, false, 20000, 1, 2000, status, 10100},
        {"a page before the last Rollback bytes is not seen", true, false, 20000, 1, 10, page, 10303},
        {"smart off cuts the plain amount", true, false, 20000, 0, 2000, page, 10000},
        {"complete with a length keeps all", true, true, 10500, 1, 2000, plain, 10500},
        {"complete without length keeps clean data", true, true, -1, 0, 2000, plain, 10500},
        {"complete without length cuts a page", true, true, -1, 0, 2000, page, 10301},
        {"a page quoting a status is cut from its start", true, false, 20000, 1, 2000, quoted, 10300},
        {"complete without length cuts all of such a page", true, true, -1, 0, 2000, quoted, 10300},
    };
    for (const RollbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::WriteFile(PathOf("rb.bin"), std::string(10000, 'p')));
        doc.proxy.UseHttpProxy = c.proxy;
        doc.proxy.SmartRollback = c.smart;
        doc.proxy.Rollback = c.rollback;
        CDownload d("http://h/rb.bin");
        Own(d, "rb.bin");
        CDownloadRecord& r = d.Record();
        CWorker worker(r, ProgramEngine());  // the writes of a run
        CWorkerWrites& w = worker.Writes();
        ASSERT_EQ(w.LocalFileOpen(), 1);
        ASSERT_EQ(w.LocalFileWrite(c.received.data(), static_cast<int>(c.received.size())), 1);
        r.SetTotalSize(c.total);
        w.LocalFileClose(c.complete);
        EXPECT_EQ(r.GetLocalSize(), c.expectedSize);
        const std::string content = testsupport::ReadFile(PathOf("rb.bin"));
        ASSERT_EQ(static_cast<std::int64_t>(content.size()), c.expectedSize);
        EXPECT_EQ(content.substr(0, 10000), std::string(10000, 'p'));  // earlier bytes untouched
        // The log must tell of a strip exactly when bytes were taken back.
        const bool cut = c.expectedSize != 10000 + static_cast<std::int64_t>(c.received.size());
        EXPECT_EQ(LogOf(d).find("Roolback: strip last") != std::string::npos, cut);
    }
}

TEST(SmartRollbackCutTest, Fragments) {
    struct Case {
        const char* tail;
        // A comma-separated list in which blanks belong to the fragment, so the second one here is
        // " <HTML>". Empty entries match nothing.
        const char* fragments;
        // Bytes to drop, counted from the end of the tail, or -1 for none. In "data <html>" the
        // match begins at 4 of 11 bytes, blank included, which gives 7.
        std::int64_t cut;
    } cases[] = {
        {"data<HTML>", "HTTP/1., <HTML>", -1},            // the second fragment needs its blank
        {"data <html>", "HTTP/1., <HTML>", 7},            // letter case aside
        {"data http/1.0 502", "HTTP/1., <HTML>", 12},
        {"data <Html>", "http/1., <html>", 7},            // fragments in any case
        {"dHTTP/1.1 x <HTML>", "HTTP/1., <HTML>", 17},   // earliest of two fragments
        {"ab <HTML>HTTP/1.0", " <HTML>,HTTP/1.", 15},      // list order does not matter
        // A fragment inside a page cuts from where the page began.
        {"data<html><body>HTTP/1.1 504 Gateway Time-out</body></html>", "HTTP/1., <HTML>", 55},
        {"data<!DOCTYPE html><html>HTTP/1.1 504</html>", "HTTP/1., <HTML>", 40},
        {"data<html>no status</html>", "HTTP/1., <HTML>", -1},  // no fragment: no page
        {"abc", "", -1},
        {"abc", ",,,", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(SmartRollbackCut(c.tail, c.fragments), c.cut) << c.tail;
    // Zero bytes read as blanks.
    EXPECT_EQ(SmartRollbackCut(std::string("ab\0<HTML>", 9), "HTTP/1., <HTML>"), 7);
}

}  // namespace
}  // namespace enginetest
