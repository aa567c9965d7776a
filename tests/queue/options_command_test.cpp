// The options command of the document: OK takes, saves and applies the
// pages' values; Cancel leaves memory and the store as they were.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/traffic.h"
#include "settings/options_pages.h"
#include "settings/section_values.h"
#include "tests/queue/doc_fixture.h"
#include "tests/support/test_files.h"

namespace {

using queuetest::DocTest;

// Changes one field of a page as the user would, through the page's checks.
void Enter(COptionsPage& page, unsigned control, const std::string& text) {
    // The position in Fields() doubles as the index for SetFieldText. A control number names a
    // field within one page: 1041 is used on both the limits page and the columns page.
    const auto fields = page.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].control != control) continue;
        const FieldCheck check = page.SetFieldText(i, text);
        // A fatal assertion leaves just Enter, so after a refused text the calling test still runs
        // on with the old value.
        ASSERT_TRUE(check.ok) << check.message;
        return;
    }
    FAIL() << "no field " << control;
}
void Tick(COptionsPage& page, unsigned control, int number) { Enter(page, control, std::to_string(number)); }

class OptionsCommand : public DocTest {
protected:
    std::string StoreFile() const { return home_ / "config/Halvo/registry.reg"; }
    // What the window does: the pages filled, edited by the user, then
    // confirmed (taken) or cancelled.
    void Options(bool confirm, const std::function<void(OptionsPages&)>& edit) {
        // The pages live for this one call. On a cancel TakeOptions is not called, and the edits
        // go away with the pages.
        OptionsPages pages;
        doc_->OptionsToEdit(pages);
        edit(pages);
        if (confirm) doc_->TakeOptions(pages);
    }
};

TEST_F(OptionsCommand, OkTakesSavesAndAppliesTheValues) {
    doc_->Scheduler().SetTrafficMode(1);
    Options(true, [this](OptionsPages& pages) {
        // These two checks run inside the edit step, after OptionsToEdit and before TakeOptions,
        // so they see the state the user would see.
        EXPECT_EQ(view_.columnSaves, 1) << "widths saved before the sheet opens";
        EXPECT_EQ(pages.limits.Values().MaxActive, 5) << "pages are filled from the document";
        Enter(pages.limits, 1041, "1");
        Enter(pages.limits, 1076, "12345");
        Tick(pages.monitor, 1033, 1);
        Enter(pages.proxy, 1091, "proxy-secret");
        Enter(pages.general, 1078, "4096");
    });

    EXPECT_EQ(doc_->Settings().limits.MaxActive, 1);
    EXPECT_EQ(doc_->GetGeneralSettings().BlockSize, 4096) << "workers read the new value at its next use";
    // The fallback 0 differs from the expected 1, so a value that was not saved cannot pass here.
    EXPECT_EQ(ReadIntValue("Settings", "MaxActive", 0), 1);
    EXPECT_EQ(ReadSecretValue("Settings\\Proxy", "HttpPassword", ""), "proxy-secret");
    EXPECT_EQ(testsupport::ReadFile(StoreFile()).find("proxy-secret"), std::string::npos) << "password in clear";
    EXPECT_EQ(GetTrafficAllowance(), 12345) << "the new cooperative limit holds at once";
    EXPECT_EQ(view_.clipboardMonitor, std::vector<bool>{true});
    EXPECT_EQ(view_.columnRebuilds, 0) << "columns unchanged";

    // MaxActive 1 holds from the next tick: of two waiting downloads one starts.
    CDownload* a = AddIdle(held_.Url("/a"));
    CDownload* b = AddIdle(held_.Url("/b"));
    a->SetState(1);
    b->SetState(1);
    // One tick is run by hand, with both downloads already waiting, so the count below is what a
    // single pass started.
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(doc_->GetActiveCount(), 1);
}

TEST_F(OptionsCommand, ChangedColumnsAreRebuilt) {
    Options(true, [](OptionsPages& pages) { Enter(pages.columns, 1063, "120"); });
    EXPECT_EQ(doc_->Settings().columns.WURL, 120);
    EXPECT_EQ(view_.columnRebuilds, 1);
}

TEST_F(OptionsCommand, CancelChangesNothingInMemoryOrInTheStore) {
    // Saving first gives the store file a content to compare. Without it both reads could be empty
    // and the last check would prove nothing.
    doc_->SaveAllSettings();
    const std::string storeBefore = testsupport::ReadFile(StoreFile());
    ASSERT_FALSE(storeBefore.empty());
    // These are copies taken before the edits. References would compare the document's settings
    // with themselves.
    const LimitSettings limits = doc_->Settings().limits;
    const ColumnSettings columns = doc_->Settings().columns;
    const ProxySettings proxy = doc_->Settings().proxy;

    Options(false, [](OptionsPages& pages) {
        Enter(pages.limits, 1041, "17");
        Enter(pages.proxy, 1091, "typed but cancelled");
        Tick(pages.log, 1202, 1);
        pages.columns.Reset();  // "Reset", then Cancel
        // On this page 1041 is a column field, edited after the reset so that both kinds of change
        // are pending when the sheet is cancelled.
        Enter(pages.columns, 1041, "7");
    });
    EXPECT_EQ(doc_->Settings().limits, limits);
    EXPECT_EQ(doc_->Settings().columns, columns);
    EXPECT_EQ(doc_->Settings().proxy, proxy);
    EXPECT_EQ(view_.columnRebuilds, 0);
    // An empty list means the view was not told about the monitor at all, not even that it stays
    // as it was.
    EXPECT_TRUE(view_.clipboardMonitor.empty());
    EXPECT_EQ(testsupport::ReadFile(StoreFile()), storeBefore) << "the store must stay byte-identical";
}

}  // namespace
