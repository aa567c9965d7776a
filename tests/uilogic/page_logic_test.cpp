// The settings pages' range checks and exchange, the download sheet's pages,
// the status texts, the About text and the recent files.

#include <gtest/gtest.h>

#include "settings/size_text.h"

#include <cstdlib>

#include "engine/download_record.h"
#include "settings/download_pages.h"
#include "tests/platform/temp_env.h"
#include "ui/logic/about_text.h"
#include "ui/logic/download_sheet_pages.h"
#include "ui/logic/recent_files.h"
#include "ui/logic/status_texts.h"

namespace {

// Drives the settings pages through their fields: a settings object is filled into a page, values
// are read and set as text, and the page is stored into an object that is compared. Fields are
// addressed by position, so this lookup turns a control number into the index that GetFieldText
// and SetFieldText take. The sheet tests do the same with a whole block and also check which pages
// are shown. The remaining tests compare finished texts, and the recent list after a save and a
// load.
std::size_t FieldIndex(const COptionsPage& page, unsigned control) {
    const auto fields = page.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].control == control) return i;
    // Recorded without ending the test, since a fatal ASSERT needs a function that returns void.
    // The caller then goes on with field 0, so later failures in the same test may only follow
    // from this one.
    ADD_FAILURE() << "no field " << control;
    return 0;
}

TEST(OptionPagesTest, RangeChecksAcceptAndRefuse) {
    COptionsGeneral general;
    COptionsProxy proxy;
    COptionsFTP ftp;
    COptionsHttp http;
    struct Case {
        COptionsPage* page;
        unsigned control;
        const char* text;
        bool accepted;
    };
    // Control numbers are unique only within a page: 1011 ends at 999 on the general page and at
    // 10000 on the proxy page. The page objects are shared by all rows, so an accepted value stays
    // in its field for the rows after it.
    const Case cases[] = {
        {&general, 1011, "0", true},       {&general, 1011, "999", true},
        {&general, 1011, "1000", false},   {&general, 1011, "-1", false},
        {&general, 1078, "32", true},      {&general, 1078, "650000", true},
        {&general, 1078, "31", false},     {&general, 1078, "650001", false},
        {&general, 1078, "-5", false},     // compared unsigned
        {&general, 1001, "-7", true},      // no range
        {&general, 1001, "12x", false},    {&general, 1001, "", false},
        {&general, 1001, "99999999999", false},
        {&proxy, 1011, "10000", true},     {&proxy, 1011, "10001", false},
        {&ftp, 1037, "9", false},          {&ftp, 1037, "10", true},
        {&http, 1093, "29", false},        {&http, 1093, "1800", true},
    };
    for (const Case& c : cases) {
        const std::size_t field = FieldIndex(*c.page, c.control);
        // Read before the attempt, because a refused text must leave the field with the value it
        // had, not with a default or a clipped number.
        const std::string before = c.page->GetFieldText(field);
        const FieldCheck check = c.page->SetFieldText(field, c.text);
        EXPECT_EQ(check.ok, c.accepted) << c.control << " " << c.text;
        if (c.accepted) {
            EXPECT_EQ(c.page->GetFieldText(field), std::to_string(std::atoi(c.text))) << c.control;
        } else {
            EXPECT_EQ(c.page->GetFieldText(field), before) << "a refused value changed the page";
            EXPECT_FALSE(check.message.empty());
        }
    }
    const FieldCheck refused = general.SetFieldText(FieldIndex(general, 1011), "1000");
    EXPECT_EQ(refused.message, "Please enter an integer between 0 and 999.");
}

TEST(OptionPagesTest, PagesCopyEveryValueInAndOut) {
    COptionsProxy proxy;
    ProxySettings in;
    in.HttpPassword = "secret";
    in.FtpProxyType = 1;
    in.Rollback = 123;
    proxy.Fill(in);
    EXPECT_EQ(proxy.GetFieldText(FieldIndex(proxy, 1091)), "secret");  // masked on screen only
    EXPECT_EQ(proxy.GetFieldText(FieldIndex(proxy, 1021)), "1");
    ASSERT_TRUE(proxy.SetFieldText(FieldIndex(proxy, 1032), "proxy.example:3128").ok);
    ProxySettings out;
    proxy.Store(out);
    // The edit made on the page is repeated in the input only after Store, so the comparison shows
    // that this one value changed and every other compared one came through untouched.
    in.HttpProxyAddress = "proxy.example:3128";
    EXPECT_EQ(out, in);
}

TEST(OptionPagesTest, TheUrlPageShowsAddressFieldsOnlyPerDownload) {
    COptionsURL programWide;
    CSmartOptionsURL perDownload;
    for (unsigned control : {1000u, 1085u, 1112u}) {
        EXPECT_TRUE(programWide.Fields()[FieldIndex(programWide, control)].hidden) << control;
        EXPECT_FALSE(perDownload.Fields()[FieldIndex(perDownload, control)].hidden) << control;
    }
}

TEST(DownloadSheetTest, AdvancedPagesFollowTheCheckBoxAndNeverShownPagesKeepTheirValues) {
    DownloadSettingsBlock block;
    block.url.Url = "http://example.test/a.bin";
    block.general.TryCount = 7;
    CDownloadSheetPages sheet;
    sheet.FillFromDownload(block);
    EXPECT_EQ(sheet.ShownPages().size(), 1u);
    EXPECT_TRUE(sheet.SetAdvancedPages(true));
    // The result tells whether the set of pages changed, not whether the advanced pages are on.
    EXPECT_FALSE(sheet.SetAdvancedPages(true));  // twice adds them once
    const auto pages = sheet.ShownPages();
    ASSERT_EQ(pages.size(), 5u);
    std::vector<std::string> captions;
    for (auto* p : pages) captions.push_back(p->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"URL", "Download", "Proxy", "FTP", "HTTP"}));
    // A value changed on a page that is then removed still goes back on OK.
    ASSERT_TRUE(sheet.general.SetFieldText(FieldIndex(sheet.general, 1011), "9").ok);
    EXPECT_TRUE(sheet.SetAdvancedPages(false));
    EXPECT_EQ(sheet.ShownPages().size(), 1u);
    // Starts as a copy of the block with TryCount 7, so the 9 below can only have come from the
    // page that is no longer shown.
    DownloadSettingsBlock out = block;
    sheet.StoreToDownload(out);
    EXPECT_EQ(out.general.TryCount, 9);
    EXPECT_EQ(out.ftp, block.ftp);
    // The advanced switch is part of the URL settings; it went on and off again, so it ends as it
    // began.
    EXPECT_EQ(out.url, block.url);
}

TEST(DownloadSheetTest, ABlockWithAdvancedOnOpensWithAllPages) {
    DownloadSettingsBlock block;
    block.url.Advanced = 1;
    CDownloadSheetPages sheet;
    sheet.FillFromDownload(block);
    EXPECT_EQ(sheet.ShownPages().size(), 5u);
}

TEST(StatusTextsTest, TrafficAverageDividesByWholeSecondsAtLeastOne) {
    // Zero seconds count as one, so 1000 bytes give 1000 b/s instead of a division by zero; over 4
    // seconds they give 250.
    EXPECT_EQ(TrafficPaneText(500, 1000, 0, kSizePlain), "500/1000 b/s");
    EXPECT_EQ(TrafficPaneText(0, 1000, 4, kSizePlain), "0/250 b/s");
    // Above the 32-bit range, so the sums must stay in 64 bits up to the printed text.
    EXPECT_EQ(TrafficPaneText(0, 5000000000LL, 1, kSizePlain), "0/5000000000 b/s");
    EXPECT_EQ(TotalPaneText(8888888888LL, kSizePlain), "8888888888");
    // Readable units label their numbers.
    EXPECT_EQ(TrafficPaneText(2100000, 4000000, 4, kSizeDecimal), "Down 2.1 MB/s, average 1.0 MB/s");
    EXPECT_EQ(TotalPaneText(1500000000LL, kSizeDecimal), "Total 1.5 GB");
    EXPECT_EQ(ActivePaneText(3, 50), "Active 3 of 50");
    // Only the blanks at both ends are checked, which holds whatever time the clock shows.
    const std::string clock = ClockPaneText(0);
    EXPECT_EQ(clock.front(), ' ');
    EXPECT_EQ(clock.back(), ' ');
}

TEST(AboutTextTest, VersionThenBuildStamp) {
    EXPECT_EQ(AboutVersionText("04:20:44", "May  6 1998"),
              "Halvo version 1.3.0 (build 157)\r\nCompiled at 04:20:44 May  6 1998");
}

class RecentFilesTest : public TempEnvTest {};

TEST_F(RecentFilesTest, NewestFirstFourAtMostNoDuplicatesStored) {
    CRecentFiles recent;
    // After the fifth path the list is e, d, c, b, as a has dropped out. Adding c again moves it
    // to the front instead of storing it twice: c, e, d, b.
    for (const char* p : {"/q/a.dlq", "/q/b.dlq", "/q/c.dlq", "/q/d.dlq", "/q/e.dlq", "/q/c.dlq"}) recent.Add(p);
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{"/q/c.dlq", "/q/e.dlq", "/q/d.dlq", "/q/b.dlq"}));
    recent.Save();
    CRecentFiles loaded;
    loaded.Load();
    EXPECT_EQ(loaded.Entries(), recent.Entries());
    loaded.Remove("/q/e.dlq");
    EXPECT_EQ(loaded.Entries().size(), 3u);
    // Index 0 is shown as 1, with an ampersand that makes the digit the menu's access key. An
    // ampersand in the path is doubled so that it is displayed and does not mark a key itself.
    EXPECT_EQ(CRecentFiles::MenuText(0, "/tmp/R&D.dlq"), "&1 /tmp/R&&D.dlq");
}

}  // namespace
