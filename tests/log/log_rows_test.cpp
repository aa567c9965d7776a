// The log window's rows: times shown once per second, the rebuild after a
// trim, copy and record texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/log/log_fixture.h"
#include "log/log_rows.h"
#include "platform/clock.h"

namespace {

// Runs CLogRows against a real CDownloadLog, with the time taken from a manual clock that starts
// at 14:05:09 on 5 March 2024. After a change OnLogChanged is told how many rows the list has, and
// its Update says whether to empty the list and which rows to add; Apply does both in that order.
// CLogRows remembers the last time it showed, so updates must be applied in turn, and Reset must
// follow when the list is emptied from outside. clock_ has to stay declared before scoped_, which
// is built from it.
class LogRows : public IsolatedHome {
protected:
    platform::ManualClock clock_{LocalTime(14, 5, 9)};
    platform::ScopedClock scoped_{clock_};

    // Applies an update to a list the way the window does.
    void Apply(const CLogRows::Update& update) {
        if (update.rebuild) items_.clear();
        items_.insert(items_.end(), update.added.begin(), update.added.end());
    }
    std::vector<LogRow> items_;
};

TEST_F(LogRows, ShowsDateAndTimeOnlyWhenTheSecondChanges) {
    CDownloadLog log;  // "Log started" at 14:05:09
    log.AddText("second line, same second", kindInfo);
    clock_.AdvanceSeconds(1);
    // The line break makes two rows, 3 and 4. Both fall in second 14:05:10, so only the first
    // shows it.
    log.AddText("third\r\nfourth", kindIn);
    CLogRows rows;
    Apply(rows.OnLogChanged(log, 0, 0));
    ASSERT_EQ(items_.size(), 4u);
    EXPECT_EQ(items_[0].date, "05/03/2024");
    EXPECT_EQ(items_[0].time, "14:05:09");
    EXPECT_EQ(items_[0].serial, "1");
    EXPECT_EQ(items_[0].kind, kindInfo);
    EXPECT_EQ(items_[1].date, "");
    EXPECT_EQ(items_[1].time, "");
    EXPECT_EQ(items_[2].time, "14:05:10");
    EXPECT_EQ(items_[2].text, "third");
    EXPECT_EQ(items_[2].kind, kindIn);
    EXPECT_EQ(items_[3].time, "");
    EXPECT_EQ(items_[3].serial, "4");

    // Only the new lines are added; the remembered time carries on.
    log.AddText("fifth", kindOut);
    const CLogRows::Update more = rows.OnLogChanged(log, 0, static_cast<int>(items_.size()));
    EXPECT_FALSE(more.rebuild);
    ASSERT_EQ(more.added.size(), 1u);
    EXPECT_EQ(more.added[0].text, "fifth");
    EXPECT_EQ(more.added[0].time, "");
}

TEST_F(LogRows, TheTrimAt116LinesOfAHundredRebuildsWithTheNewest100) {
    CDownloadLog log;
    log.SetMaxLines(100);
    CLogRows rows;
    Apply(rows.OnLogChanged(log, 0, 0));
    for (int i = 2; i <= 115; ++i) {
        log.AddText("line " + std::to_string(i), kindInfo);
        Apply(rows.OnLogChanged(log, 0, static_cast<int>(items_.size())));
    }
    ASSERT_EQ(items_.size(), 115u);
    log.AddText("line 116", kindInfo);  // the trim
    // The 1 announces a trim. Lines go in a batch, not one by one: 115 stay under a limit of 100,
    // and the next cuts to the newest 100, serials 17 to 116.
    const CLogRows::Update trimmed = rows.OnLogChanged(log, 1, static_cast<int>(items_.size()));
    EXPECT_TRUE(trimmed.rebuild);
    Apply(trimmed);
    ASSERT_EQ(items_.size(), 100u);
    EXPECT_EQ(items_.front().serial, "17");
    EXPECT_EQ(items_.back().serial, "116");
    EXPECT_EQ(items_.front().time, "14:05:09") << "the first row of a new list shows its time";

    // A notice of added lines that arrives before the trim's own notice still
    // leaves the list matching the log.
    for (int i = 117; i <= 132; ++i) log.AddText("line " + std::to_string(i), kindInfo);  // trims again
    // List and log both hold 100 lines here, so comparing the counts alone would show no change.
    const CLogRows::Update early = rows.OnLogChanged(log, 0, static_cast<int>(items_.size()));
    EXPECT_TRUE(early.rebuild);
    Apply(early);
    EXPECT_EQ(items_.back().serial, "132");
    EXPECT_EQ(static_cast<int>(items_.size()), log.GetCount());
}

TEST_F(LogRows, CopyAndRecordTexts) {
    CDownloadLog log;
    log.AddText("220 Ready", kindIn);
    clock_.AdvanceSeconds(61);
    log.AddText("230 Done", kindIn);
    // Positions count from 0, where "Log started" stands. 61 seconds after 14:05:09 is 14:06:10.
    EXPECT_EQ(LogCopyText(log, {1, 2}), "05/03/2024 14:05:09 220 Ready\r\n05/03/2024 14:06:10 230 Done\r\n");
    EXPECT_EQ(LogCopyText(log, {}), "");
    // Position 7 does not exist and is passed over without spoiling the rest.
    EXPECT_EQ(LogCopyText(log, {2, 7}), "05/03/2024 14:06:10 230 Done\r\n");
    EXPECT_EQ(LogRecordText(log, 2), "05/03/2024 14:06:10 230 Done");
    EXPECT_EQ(LogRecordText(log, 3), "");
}

TEST_F(LogRows, ClearAllStartsAnEmptyListThatShowsTheTimeAgain) {
    CDownloadLog log;
    CLogRows rows;
    Apply(rows.OnLogChanged(log, 0, 0));
    log.Clear();
    items_.clear();
    // The clock has not moved, so without this the new first row would count as the same second
    // and show no time. Serials do go on after Clear.
    rows.Reset();
    log.AddText("after clear", kindInfo);
    Apply(rows.OnLogChanged(log, 0, 0));
    ASSERT_EQ(items_.size(), 1u);
    EXPECT_EQ(items_[0].serial, "2");
    EXPECT_EQ(items_[0].time, "14:05:09");
}

// The cases allow one row beyond the page: with 0 and 20, a list of 21 still counts as at its end,
// one of 22 does not.
TEST(LogRowsView, EndInViewFollowsTheListsRule) {
    EXPECT_TRUE(IsLogEndInView(10, 0, 20));
    EXPECT_TRUE(IsLogEndInView(21, 0, 20));
    EXPECT_FALSE(IsLogEndInView(22, 0, 20));
    EXPECT_TRUE(IsLogEndInView(100, 80, 20));
    EXPECT_FALSE(IsLogEndInView(100, 10, 20));
}

}  // namespace
