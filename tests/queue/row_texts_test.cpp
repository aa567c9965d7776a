/*
 * Checks the texts that a queue row shows, built from a DownloadSnapshot alone: one column's cell,
 * the status line, the tooltip and the line that sums up the active downloads. The cases start
 * from the snapshot that Running() returns and change only the fields they are about, so an
 * expected text can be worked out from its few numbers. A RowFormat passed with the call picks how
 * sizes and times are written, and a value that is unknown or has no meaning in the row's state
 * gives the filler text passed in.
 */
#include "queue/row_texts.h"

#include <gtest/gtest.h>

#include "engine/download_state.h"
#include "settings/size_text.h"

namespace {

// A download 20 s into a transfer that began at byte 0: 2000 of 10000 bytes,
// 100 bytes a second, 80 s to go.
DownloadSnapshot Running(int state = kStateDownload) {
    DownloadSnapshot s;
    s.state = state;
    // Derived from the state so that the two agree. Waiting counts as active although no data
    // flows then, so the speed cases below show that the active flag alone does not earn a row a
    // speed.
    s.active = state == kStateDownload || state == kStateHalvo || state == kStateRequest || state == kStateWaiting;
    s.totalSize = 10000;
    s.localSize = 2000;
    s.transferStartSize = 0;
    s.elapsed = 20;
    s.attempt = 1;
    s.tryCount = 100;
    s.fileName = "a.bin";
    return s;
}

TEST(RowTextsTest, ColumnsFromTheSnapshot) {
    const RowFormat decimal{kSizeDecimal, 0};
    // Takes the snapshot by value: each case changes its own copy, and a table row can hold the
    // changed snapshot as one expression.
    const auto with = [](DownloadSnapshot s, auto change) {
        change(s);
        return s;
    };
    // Speed is 2000 bytes / 20 s = 100 B/s, also for a finished row, and the time left is (10000 -
    // 2000) / 100 = 80 s. With 10 s elapsed the same division would give 200 B/s, but that is too
    // early to show. The last error replaces the state's name in a failed or waiting row and is
    // ignored in a finished one.
    const struct {
        const char* name;
        DownloadSnapshot row;
        int column;
        const char* text;
    } cases[] = {
        {"name", Running(), kColFileName, "a.bin"},
        {"no name", with(Running(), [](auto& s) { s.fileName.clear(); }), kColFileName, "-"},
        {"size", Running(), kColFileSize, "10.0 kB"},
        {"size unknown", with(Running(), [](auto& s) { s.totalSize = 0; }), kColFileSize, "-"},
        {"downloaded", Running(), kColLocalFileSize, "2.0 kB"},
        {"percent", Running(), kColPercent, "20"},
        {"percent unknown", with(Running(), [](auto& s) { s.totalSize = -1; }), kColPercent, "-"},
        // The server's file shrank below the local one: no "909%".
        {"percent capped", with(Running(), [](auto& s) { s.totalSize = 220; }), kColPercent, "100"},
        {"speed", Running(), kColSpeed, "100 B/s"},
        {"left", Running(), kColLeft, "0:01:20"},
        {"speed too early", with(Running(), [](auto& s) { s.elapsed = 10; }), kColSpeed, "-"},
        {"no data of this transfer", with(Running(), [](auto& s) { s.transferStartSize = -1; }), kColSpeed, "-"},
        {"paused: no speed", Running(kStatePause), kColSpeed, "-"},
        {"paused: no time left", Running(kStatePause), kColLeft, "-"},
        {"stopped: no speed", Running(kStateStop), kColSpeed, "-"},
        {"between attempts: no speed", Running(kStateWaiting), kColSpeed, "-"},
        {"finished: its average", Running(kStateOk), kColSpeed, "100 B/s"},
        {"finished: no time left", Running(kStateOk), kColLeft, "-"},
        {"elapsed", Running(), kColElapsed, "0:00:20"},
        {"attempt of a limit", Running(), kColTry, "1/100"},
        {"attempt without limit", with(Running(), [](auto& s) { s.tryCount = 0; }), kColTry, "1"},
        {"quiet", with(Running(), [](auto& s) { s.quiet = 45; }), kColPause, "45"},
        {"not quiet", Running(), kColPause, "-"},
        {"status of a running row", Running(), kColStatus, "Download"},
        {"status of a resumed row", Running(kStateHalvo), kColStatus, "Download"},
        {"status of a failed row",
         with(Running(kStateError), [](auto& s) { s.lastError = "Server answered 404 Not Found"; }), kColStatus,
         "Server answered 404 Not Found"},
        {"failed without a reason", Running(kStateError), kColStatus, "Error"},
        {"waiting to try again", with(Running(kStateWaiting), [](auto& s) { s.lastError = "Connection refused"; }),
         kColStatus, "Connection refused"},
        {"an old reason of a finished row",
         with(Running(kStateOk), [](auto& s) { s.lastError = "Connection refused"; }), kColStatus, "Ok"},
        {"verified", with(Running(kStateOk), [](auto& s) { s.integrity = kIntegrityVerified; }), kColIntegrity,
         "verified"},
        {"mismatch", with(Running(kStateError), [](auto& s) { s.integrity = kIntegrityMismatch; }),
         kColIntegrity, "mismatch"},
        {"not checked", Running(kStateOk), kColIntegrity, "-"},
        {"no such column", Running(), kDisplayColumns, "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(RowColumnText(c.row, c.column, decimal, "-"), c.text) << c.name;
}

// 1572864 is 1.5 x 1024 x 1024, hence "1.5 MiB", and 3725 s is 1 h 2 min 5 s, which the second
// format field set to 1 cuts to "1:02". The status line drops the speed of a paused row, as the
// speed column does.
TEST(RowTextsTest, TheFormatsOfTheWindow) {
    DownloadSnapshot s = Running();
    s.totalSize = 1572864;
    s.elapsed = 3725;
    EXPECT_EQ(RowColumnText(s, kColFileSize, {kSizeBinary, 0}, "-"), "1.5 MiB");
    EXPECT_EQ(RowColumnText(s, kColFileSize, {kSizeGrouped, 0}, "-"), "1 572 864");
    EXPECT_EQ(RowColumnText(s, kColElapsed, {kSizeDecimal, 1}, "-"), "1:02");
    EXPECT_EQ(RowStatusLine(Running(), {kSizeDecimal, 0}), "a.bin [DL] 2.0 kB/10.0 kB (20%) 100 B/s");
    EXPECT_EQ(RowStatusLine(Running(kStatePause), {kSizePlain, 0}), "a.bin [Pause] 2000/10000 (20%)");
    EXPECT_EQ(RowStatusLine(Running(), {kSizePlain, 0}), "a.bin [DL] 2000/10000 (20%) 100 b/s");
}

// The second line is the failure's reason if there is one, else the state's name. The checksum
// line appears only once a check has a result, and the address stands in for a missing file name.
TEST(RowTextsTest, TheTooltipSaysWhyAndWhetherTheSumWasChecked) {
    DownloadSnapshot failed = Running(kStateError);
    failed.lastError = "Certificate of 127.0.0.1 refused: self-signed certificate";
    EXPECT_EQ(RowTooltipText(failed), "a.bin\nCertificate of 127.0.0.1 refused: self-signed certificate");
    DownloadSnapshot checked = Running(kStateOk);
    checked.integrity = kIntegrityVerified;
    EXPECT_EQ(RowTooltipText(checked), "a.bin\nOk\nChecksum: verified");
    DownloadSnapshot unnamed = Running(kStatePause);
    unnamed.fileName.clear();
    unnamed.url = "http://h/";
    EXPECT_EQ(RowTooltipText(unnamed), "http://h/\nPause");
}

// 1200000 of 2700000 is 44.4 %, cut to 44. In the second case more is stored than the total (3000
// of 2000), so both the share and the size shown stop at the total. No active downloads or a total
// of 0 leave no share to compute, and the line is empty.
TEST(RowTextsTest, TheShareDoneOfTheDownloadsThatRun) {
    const RowFormat decimal{kSizeDecimal, 0};
    EXPECT_EQ(ActiveTotalLine(3, 1200000, 2700000, decimal), "44% of 3 active: 1.2 MB of 2.7 MB");
    EXPECT_EQ(ActiveTotalLine(1, 3000, 2000, decimal), "100% of 1 active: 2.0 kB of 2.0 kB");
    EXPECT_EQ(ActiveTotalLine(0, 0, 0, decimal), "");
    EXPECT_EQ(ActiveTotalLine(2, 0, 0, decimal), "");  // no size known
}

}  // namespace
