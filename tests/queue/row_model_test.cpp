#include "queue/row_model.h"

#include <gtest/gtest.h>

#include "tests/queue/doc_fixture.h"

namespace queuetest {
namespace {

TEST_F(DocTest, RowTextsReportOnlyChangesUntilReset) {
    CDownload* d = AddIdle("http://h.example/a.bin");
    CRowModel& rows = doc_->Rows();
    std::string text;
    EXPECT_EQ(rows.CachedText(d->GetId(), kColFileName), "");  // never computed
    EXPECT_TRUE(rows.Text(*d, kColFileName, text, " "));
    EXPECT_EQ(text, "a.bin");
    EXPECT_FALSE(rows.Text(*d, kColFileName, text, " "));
    EXPECT_TRUE(rows.Text(*d, kColFileSize, text, " "));
    EXPECT_FALSE(rows.Text(*d, kColFileSize, text, " "));
    d->Record().SetTotalSize(2000);
    EXPECT_TRUE(rows.Text(*d, kColFileSize, text, " "));
    EXPECT_EQ(rows.CachedText(d->GetId(), kColFileSize), "2000");
    rows.ResetTexts(d->GetId());  // the same text counts as changed once
    EXPECT_TRUE(rows.Text(*d, kColFileName, text, " "));
    EXPECT_FALSE(rows.Text(*d, kColFileName, text, " "));
    EXPECT_FALSE(rows.Text(*d, kDisplayColumns, text, " "));
}

TEST_F(DocTest, NoticesSpendTheBudgetAndUnpaintTheRow) {
    CDownload* d = AddIdle("http://h.example/a.bin");
    const DownloadId id = d->GetId();
    CRowModel& rows = doc_->Rows();
    EXPECT_FALSE(rows.TakeNotice(id, false));  // a row nobody shows posts nothing
    EXPECT_TRUE(rows.TakeNotice(id, true));    // but a worker's last notice goes
    rows.SetBudget(id, 2);
    rows.SetPainted(id, true);
    EXPECT_TRUE(rows.TakeNotice(id, false));
    EXPECT_FALSE(rows.IsPainted(id));
    EXPECT_TRUE(rows.TakeNotice(id, false));
    EXPECT_FALSE(rows.TakeNotice(id, false));
    rows.SetPainted(id, true);
    rows.UnpaintAll();
    EXPECT_FALSE(rows.IsPainted(id));
}

// A download whose notice its row refused asks the row again only in the
// next round (a budget given, a row painted); its last notice always goes.
TEST_F(DocTest, ARefusedDownloadAsksItsRowAgainOnlyInTheNextRound) {
    CDownload* d = AddIdle("http://h.example/a.bin");
    const DownloadId id = d->GetId();
    CRowModel& rows = doc_->Rows();
    struct RowsUi : ScriptedUi {
        explicit RowsUi(CRowModel& r) : rows(r) {}
        bool PostDownloadUpdate(DownloadId of, bool pastBudget) override {
            ++asked;
            const bool post = rows.TakeNotice(of, pastBudget);
            posted += post ? 1 : 0;
            return post;
        }
        CRowModel& rows;
        int asked = 0;
        int posted = 0;
    };
    struct Restore {
        ScriptedUi& to;
        ~Restore() { SetUserInterface(&to); }
    } restore{ui_};  // the fixture's once this one goes
    RowsUi ui(rows);
    const auto notices = [&](int n) {
        for (int i = 0; i < n; ++i) d->UpdateView();
    };

    rows.SetBudget(id, 2);
    notices(5);
    EXPECT_EQ(ui.asked, 3);
    EXPECT_EQ(ui.posted, 2);
    d->Record().UpdateView(true);
    EXPECT_EQ(ui.posted, 3);
    notices(5);
    EXPECT_EQ(ui.asked, 4);

    rows.SetPainted(id, true);
    notices(3);
    EXPECT_EQ(ui.asked, 5);
    EXPECT_FALSE(rows.IsPainted(id));  // the change still marks the row
    EXPECT_EQ(ui.posted, 3);

    rows.SetBudget(id, 1);
    notices(3);
    EXPECT_EQ(ui.asked, 7);
    EXPECT_EQ(ui.posted, 4);
}

TEST_F(DocTest, RowsExistOnlyForDownloadsAViewTouchedAndGoWithThem) {
    for (int i = 0; i < 50; ++i) AddIdle("http://h.example/" + std::to_string(i));
    CRowModel& rows = doc_->Rows();
    view_.selectionChanged = true;
    view_.selected = {3};
    doc_->Commands().GetStates();
    EXPECT_EQ(rows.Size(), 1u);  // unselected rows make no entry
    const DownloadId third = doc_->GetDownload(3)->GetId();
    EXPECT_TRUE(rows.IsSelected(third));
    EXPECT_EQ(doc_->Commands().Start(0), 1);  // the command counts the one selected
    doc_->DeleteDownload(3);
    EXPECT_EQ(rows.Size(), 0u);
    EXPECT_FALSE(rows.IsSelected(third));
}

}  // namespace
}  // namespace queuetest
