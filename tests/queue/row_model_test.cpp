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

TEST_F(DocTest, RowsExistOnlyForDownloadsAViewTouchedAndGoWithThem) {
    for (int i = 0; i < 50; ++i) AddIdle("http://h.example/" + std::to_string(i));
    CRowModel& rows = doc_->Rows();
    view_.selectionChanged = true;
    view_.selected = {3};
    doc_->GetStates();
    EXPECT_EQ(rows.Size(), 1u);  // unselected rows make no entry
    const DownloadId third = doc_->GetDownload(3)->GetId();
    EXPECT_TRUE(rows.IsSelected(third));
    EXPECT_EQ(doc_->Start(0, false), 1);  // the command counts the one selected
    doc_->DeleteDownload(3);
    EXPECT_EQ(rows.Size(), 0u);
    EXPECT_FALSE(rows.IsSelected(third));
}

}  // namespace
}  // namespace queuetest
