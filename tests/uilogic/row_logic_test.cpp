// Moving rows, the enable rules of the list's commands, and the columns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/command_ids.h"
#include "tests/queue/doc_fixture.h"
#include "ui/logic/column_layout.h"
#include "ui/logic/command_rules.h"
#include "ui/logic/row_moves.h"
#include "ui/logic/row_source.h"

namespace {

// Rows as letters; upper case is selected: "aBCd".
class LetterRows : public IRowList {
public:
    explicit LetterRows(std::string rows) : rows_(std::move(rows)) {}
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    // The cast is needed because isupper is undefined for a negative char.
    bool IsRowSelected(int row) const override { return std::isupper(static_cast<unsigned char>(rows_[row])); }
    // Selection is the letter's case, so it travels with the row when two rows change places.
    void SwapRows(int a, int b) override { std::swap(rows_[a], rows_[b]); }
    const std::string& Text() const { return rows_; }

private:
    std::string rows_;
};

TEST(RowMovesTest, BlocksMoveOnePlacePastUnselectedNeighbours) {
    struct Case {
        const char* rows;
        const char* up;    // after Move up ("" when nothing may move)
        const char* down;  // after Move down
    };
    // In "AbCd" moving up, A is already at the top and stays, while C passes b: "ACbd". Moving
    // down, C passes d and A passes b: "bAdC". A block keeps its inner order: in "aBCd" the a ends
    // up below both B and C.
    const Case cases[] = {
        {"aBcd", "Bacd", "acBd"},
        {"aBCd", "BCad", "adBC"},
        {"Abcd", "", "bAcd"},   // the first row stays; nothing above it
        {"AbCd", "ACbd", "bAdC"},
        {"abcD", "abDc", ""},
        {"ABCD", "", ""},
        {"abcd", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        LetterRows up(c.rows), down(c.rows);
        // Both questions are asked before the moves, since a move changes the answer: "aBcd" can
        // move up, but the resulting "Bacd" cannot.
        EXPECT_EQ(CanMoveUp(up), *c.up != '\0') << c.rows;
        EXPECT_EQ(CanMoveDown(down), *c.down != '\0') << c.rows;
        EXPECT_EQ(MoveUp(up), *c.up != '\0') << c.rows;
        EXPECT_EQ(MoveDown(down), *c.down != '\0') << c.rows;
        EXPECT_EQ(up.Text(), *c.up ? c.up : c.rows) << c.rows;
        EXPECT_EQ(down.Text(), *c.down ? c.down : c.rows) << c.rows;
    }
}

TEST(ColumnLayoutTest, ShownColumnsInListOrderWithHeadersAndAlignment) {
    ColumnSettings columns;
    // Elapsed and Info are switched off, so their headers are absent from the list expected below.
    columns.Elapsed = 0;
    columns.Info = 0;
    columns.WURL = -1;
    const auto shown = ShownColumns(columns);
    std::vector<std::string> headers;
    for (const auto& c : shown) headers.push_back(c.header);
    EXPECT_EQ(headers, (std::vector<std::string>{"File name", "Size", "Downloaded", "   %", "Status", "Left",
                                                 "Speed", "Pause", "Attempt", "Address"}));
    EXPECT_FALSE(shown[0].rightAligned);
    EXPECT_TRUE(shown[1].rightAligned);
    EXPECT_EQ(shown[1].display, kColFileSize);
    EXPECT_EQ(InitialColumnWidth(shown.back(), 50), 65);  // -1: header plus 15
    // The wider of the stored width and the header plus 15 wins: 200 against 65 here, and 255
    // against 200 in the next check.
    EXPECT_EQ(InitialColumnWidth(shown[0], 50), 200);
    EXPECT_EQ(InitialColumnWidth(shown[0], 240), 255);  // never cuts its header
}

TEST(ColumnLayoutTest, EveryColumnHiddenLeavesOnlyTheImageColumn) {
    ColumnSettings columns;
    // Shown returns a reference to the column's own flag, so the loop can clear the flags by
    // index.
    for (int c = 0; c < kColumnCount; ++c) columns.Shown(c) = 0;
    EXPECT_TRUE(ShownColumns(columns).empty());
}

TEST(ColumnLayoutTest, ZeroWidthHidesForGoodOthersStoreTheirWidth) {
    ColumnSettings columns;
    const auto shown = ShownColumns(columns);
    // Each width belongs to the shown column at the same index, so both lists must have the same
    // length and order. The value 77 differs from the 80 expected for the widths left alone, which
    // makes a stored width visible.
    std::vector<int> widths(shown.size(), 77);
    widths[1] = 0;   // Size dragged shut
    widths[2] = -1;  // not read: left alone
    SaveColumnWidths(columns, shown, widths);
    EXPECT_EQ(columns.FileSize, 0);
    // Closing the column clears its flag but does not store the zero, so its earlier width is
    // still there if it is shown again.
    EXPECT_EQ(columns.WFileSize, 80);
    EXPECT_EQ(columns.WFileName, 77);
    EXPECT_EQ(columns.WLocalFileSize, 80);
    EXPECT_EQ(columns.LocalFileSize, 1);
    EXPECT_EQ(ShownColumns(columns).size(), shown.size() - 1);
}

using CommandRulesTest = queuetest::DocTest;

// A list of the document's rows whose selection is the fake view's.
class ViewRows : public IRowList {
public:
    // Keeps references only, so the document and the view must outlive this list.
    ViewRows(CHalvoDoc& doc, queuetest::FakeView& view) : doc_(doc), view_(view) {}
    int RowCount() const override { return doc_.GetCount(); }
    bool IsRowSelected(int row) const override { return view_.selected.count(row) != 0; }
    // Does nothing, as these tests only ask whether a move is allowed and never carry one out.
    void SwapRows(int, int) override {}

private:
    CHalvoDoc& doc_;
    queuetest::FakeView& view_;
};

TEST_F(CommandRulesTest, EnableRulesFollowTheSelectionAndStates) {
    for (int i = 0; i < 3; ++i) AddIdle("http://127.0.0.1:9/f" + std::to_string(i) + ".bin");
    doc_->GetDownload(2)->SetState(kStateOk);
    ViewRows rows(*doc_, view_);
    CommandContext context{doc_.get(), &rows, false};
    // The context is captured by reference and its rows read the view's selection at each call, so
    // a new Select changes the next answers without building anything again.
    const auto enabled = [&](unsigned command) { return IsDownloadCommandEnabled(command, context); };

    view_.Select({}, -1);
    EXPECT_TRUE(enabled(cmd::kNewDownload));
    EXPECT_FALSE(enabled(cmd::kStart));
    EXPECT_FALSE(enabled(cmd::kDelete));
    EXPECT_FALSE(enabled(cmd::kProperties));
    EXPECT_FALSE(enabled(cmd::kMoveUp));
    EXPECT_TRUE(enabled(cmd::kEditSelectAll));
    EXPECT_TRUE(enabled(cmd::kDeleteSuccessful));  // row 2 is Ok, selected or not

    // The middle of three rows has a neighbour on both sides, so it may move either way.
    view_.Select({1}, 1);
    EXPECT_TRUE(enabled(cmd::kStart));
    EXPECT_FALSE(enabled(cmd::kPause));
    EXPECT_TRUE(enabled(cmd::kProperties));
    EXPECT_TRUE(enabled(cmd::kOpenFolder));
    EXPECT_FALSE(enabled(cmd::kOpenFile));  // not Ok
    EXPECT_TRUE(enabled(cmd::kMoveUp));
    EXPECT_TRUE(enabled(cmd::kMoveDown));

    view_.Select({2}, 2);
    EXPECT_TRUE(enabled(cmd::kOpenFile));
    EXPECT_FALSE(enabled(cmd::kMoveDown));

    // With every row selected there is nothing left to select, and the block already touches the
    // top.
    view_.Select({0, 1, 2}, 0);
    EXPECT_FALSE(enabled(cmd::kEditSelectAll));
    EXPECT_FALSE(enabled(cmd::kMoveUp));
    EXPECT_FALSE(IsDownloadCommandEnabled(cmd::kStart, CommandContext{}));  // no document
}

TEST_F(CommandRulesTest, SelectAllIsDisabledOnTheEmptyList) {
    ViewRows rows(*doc_, view_);
    EXPECT_FALSE(IsDownloadCommandEnabled(cmd::kEditSelectAll, CommandContext{doc_.get(), &rows, false}));
}

TEST_F(CommandRulesTest, RowTextsAreWrittenOnlyWhenChangedAndImageFollowsState) {
    CDownload* d = AddIdle("http://127.0.0.1:9/dir/file.bin");
    const std::vector<int> columns{kColFileName, kColUrl, kColPercent};
    // Paint returns true only when it wrote a text. Clearing the painted mark makes it look again,
    // but with equal cached texts it still returns false, as the third call shows.
    rows::SetPainted(*d, false);
    EXPECT_TRUE(rows::Paint(*d, columns));
    EXPECT_EQ(rows::CachedText(*d, kColFileName), "file.bin");
    EXPECT_EQ(rows::CachedText(*d, kColPercent), " ");  // no size yet
    EXPECT_FALSE(rows::Paint(*d, columns));             // painted already
    rows::SetPainted(*d, false);
    EXPECT_FALSE(rows::Paint(*d, columns));             // nothing changed
    // Dropping the cached texts is enough to have them written again; the painted mark is not
    // cleared separately here.
    rows::ResetTexts(*d);
    EXPECT_TRUE(rows::Paint(*d, columns));
    // Images are numbered in groups of three per state, and the first of the group is expected
    // here. The state is read at the call, so the error image follows without another Paint.
    EXPECT_EQ(rows::Image(*d), kStatePause * 3 + 0);
    d->SetState(kStateError);
    EXPECT_EQ(rows::Image(*d), kStateError * 3 + 0);
}

}  // namespace
