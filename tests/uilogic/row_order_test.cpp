// The list's own order over the queue: sorting by a column (the queue's
// order kept for equal keys and untouched itself), the filter, the views and
// their counts, and the keys sizes and speeds sort by.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/download_state.h"
#include "ui/logic/queue_row_reader.h"
#include "ui/logic/row_order.h"

namespace {

struct Row {
    const char* name;
    const char* url;
    int state;
    bool active;
    std::int64_t size;
};

// A queue of five: the letters in the names are the queue order.
const std::vector<Row> kQueue = {
    {"a-Report.PDF", "http://one.example/a", kStateOk, false, 300},
    {"b-movie.mkv", "http://two.example/Films/b", kStateDownload, true, 9000},
    {"c-report.txt", "ftp://one.example/c", kStateError, false, 300},
    {"d-Отчёт.doc", "http://three.example/d", kStateWaitingInQueue, false, 10},
    {"e-image.iso", "http://two.example/e", kStatePause, false, 0},
};

RowReader ReaderOf(const std::vector<Row>& rows) {
    RowReader reader;
    reader.state = [&rows](int i) { return RowState{rows[i].state, rows[i].active}; };
    reader.texts = [&rows](int i, std::string& name, std::string& url) {
        name = rows[i].name;
        url = rows[i].url;
    };
    reader.key = [&rows](int i, int column) {
        RowSortKey key;
        if (column == 1) key.number = rows[i].size;
        else key.text = rows[i].name + 2;  // the name after its queue letter
        return key;
    };
    return reader;
}

// The shown rows as their queue letters.
std::string Letters(const CRowOrder& order, const std::vector<Row>& rows) {
    std::string out;
    for (int i : order.Shown()) out += rows[static_cast<std::size_t>(i)].name[0];
    return out;
}

TEST(RowOrderTest, SortsFiltersAndNarrowsWithoutTouchingTheQueue) {
    struct Case {
        int column;
        bool descending;
        RowView view;
        const char* filter;
        const char* shown;
    };
    const Case cases[] = {
        {-1, false, RowView::kAll, "", ""},             // the whole queue: no list of its own
        {1, false, RowView::kAll, "", "edacb"},         // by size; a and c tie and keep queue order
        {1, true, RowView::kAll, "", "bacde"},          // reversed; the tie still in queue order
        {0, false, RowView::kAll, "", "ebacd"},         // by text, case aside, Cyrillic after Latin
        {-1, false, RowView::kAll, "REPORT", "ac"},     // the name, case aside
        {-1, false, RowView::kAll, "films", "b"},       // the address
        {-1, false, RowView::kAll, "one.example", "ac"},
        {-1, false, RowView::kAll, "отчёт", "d"},       // Cyrillic capitals fold too
        {-1, false, RowView::kAll, "nothing", "-"},
        {-1, false, RowView::kFailed, "", "c"},
        {-1, false, RowView::kFinished, "", "a"},
        {-1, false, RowView::kActive, "", "b"},
        {-1, false, RowView::kWaiting, "", "d"},
        {-1, false, RowView::kPaused, "", "e"},
        {1, true, RowView::kAll, "example/", "bacde"},
        {1, false, RowView::kFailed, "report", "c"},
    };
    for (const Case& c : cases) {
        CRowOrder order;
        order.Compute({c.column, c.descending, c.view, c.filter}, static_cast<int>(kQueue.size()), ReaderOf(kQueue));
        std::string shown = Letters(order, kQueue);
        if (!order.IsWholeQueue() && shown.empty()) shown = "-";
        EXPECT_EQ(shown, c.shown) << "column " << c.column << " view " << static_cast<int>(c.view) << " filter " << c.filter;
        // Every shown row finds its row back; the others have none.
        for (int i = 0; i < static_cast<int>(kQueue.size()); ++i) {
            const int row = order.RowOf(i);
            if (order.IsWholeQueue()) {
                EXPECT_EQ(row, i);
            } else if (row >= 0) {
                EXPECT_EQ(order.Shown()[static_cast<std::size_t>(row)], i);
            } else {
                EXPECT_EQ(shown.find(kQueue[static_cast<std::size_t>(i)].name[0]), std::string::npos);
            }
        }
    }
}

TEST(RowOrderTest, ViewsCountTheWholeQueueWhateverIsShown) {
    for (const RowOrderSpec& spec : {RowOrderSpec{}, RowOrderSpec{1, true, RowView::kFailed, "nothing"}}) {
        CRowOrder order;
        order.Compute(spec, static_cast<int>(kQueue.size()), ReaderOf(kQueue));
        EXPECT_EQ(order.ViewCount(RowView::kAll), 5);
        EXPECT_EQ(order.ViewCount(RowView::kActive), 1);
        EXPECT_EQ(order.ViewCount(RowView::kWaiting), 1);
        EXPECT_EQ(order.ViewCount(RowView::kFinished), 1);
        EXPECT_EQ(order.ViewCount(RowView::kFailed), 1);
        EXPECT_EQ(order.ViewCount(RowView::kPaused), 1);
    }
    // Counting alone agrees, and a row that runs is Active whatever its state says.
    const std::vector<Row> rows = {{"x", "", kStateWaitingInQueue, true, 0}, {"y", "", kStateStop, false, 0}};
    CRowOrder order;
    order.Count(2, ReaderOf(rows).state);
    EXPECT_EQ(order.ViewCount(RowView::kActive), 1);
    EXPECT_EQ(order.ViewCount(RowView::kWaiting), 0);
    EXPECT_EQ(order.ViewCount(RowView::kPaused), 1);
}

TEST(RowOrderTest, ANarrowedViewReadsNoTextsWithoutAFilterAndNoKeysUnsorted) {
    RowReader reader = ReaderOf(kQueue);
    int texts = 0, keys = 0;
    reader.texts = [&](int, std::string&, std::string&) { ++texts; };
    reader.key = [&](int, int) { ++keys; return RowSortKey{}; };
    CRowOrder order;
    order.Compute({-1, false, RowView::kAll, ""}, 5, reader);
    order.Compute({-1, false, RowView::kFailed, ""}, 5, reader);
    EXPECT_EQ(texts + keys, 0);
    order.Compute({1, false, RowView::kFailed, ""}, 5, reader);
    EXPECT_EQ(keys, 1);  // only the shown row's
}

TEST(RowOrderTest, TextsCompareWithTheirNumbersAsNumbers) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"file9", "file10", -1}, {"0:09:59", "0:10:00", -1}, {"3/10", "10/10", -1},
        {"a007", "a7", 0},       {"", "a", -1},              {"b", "a2", 1},
    };
    for (const auto& c : cases) {
        RowSortKey a, b;
        a.text = c.a;
        b.text = c.b;
        const int got = CompareSortKeys(a, b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(-CompareSortKeys(b, a) > 0, c.sign > 0) << c.a << " vs " << c.b;
    }
    RowSortKey small, big;
    small.number = 2;
    small.text = "z";
    big.number = 10;
    EXPECT_LT(CompareSortKeys(small, big), 0);  // the number first
}

TEST(RowOrderTest, AmountsOfSizeAndSpeedTextsInEveryUnitForm) {
    const struct {
        const char* text;
        long long amount;
    } cases[] = {
        {"20998", 20998000},         {"1.5 MB", 1500000000},     {"2.1 MB/s", 2100000000},
        {"900 KB/s", 900000000},     {"123K", 123 * 1024000LL},  {"2 KiB/s", 2048000},
        {"1,5 GB", 1500000000000LL}, {" ", -1},                  {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(AmountOf(c.text), c.amount) << c.text;
    EXPECT_LT(AmountOf("900 KB/s"), AmountOf("1.1 MB/s"));
}

}  // namespace
