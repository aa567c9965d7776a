// The options dialog of the running program: opened with Alt+O, a value
// changed with the keyboard is stored and takes effect at the next tick, a
// refused value keeps the sheet open, Cancel leaves the store as it was.

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

using testsupport::ms;

namespace {

constexpr const char* kOptions = "^Program options$";

// A server whose every answer is a small complete file.
testsupport::Script SmallFile() {
    return testsupport::Script().Timeout(10000).Expect("\r\n\r\n")
        .Send("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello").Close();
}

class OptionsDialogTest : public DesktopTest {
protected:
    testsupport::TempDir out_{"halvo-options-out"};
    // Opens the sheet from the main window and moves to tab number `tab`.
    std::string OpenOptions(const std::string& main, int tab) {
        EXPECT_TRUE(desk_.Key(main, "alt+o"));
        std::string sheet = desk_.WaitForWindow(kOptions);
        EXPECT_FALSE(sheet.empty()) << "Alt+O opened no options dialog";
        for (int i = 0; i < tab; ++i) desk_.Key(sheet, "ctrl+Page_Down");
        return sheet;
    }
};

TEST_F(OptionsDialogTest, AChangedMaxActiveIsStoredAndStartsTheWaitingDownload) {
    testsupport::ScriptedServer server;
    server.SetDefault(SmallFile());
    // Nothing may start while MaxActive is 0; the file goes to a folder of the test.
    const std::string folder = out_.Path() + "/";
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings]\n\"MaxActive\"=dword:00000000\n\n"
                       "[Software\\Korvel\\Halvo\\Settings\\Url]\n\"StoreIn\"=\"" + folder + "\"\n"));
    const std::string queue = out_.Path() + "/waiting.dlq";
    ASSERT_TRUE(testsupport::WriteFile(queue, QueueText({server.Url("/waiting.bin")}, folder)));
    const std::string main = StartHalvo({queue});
    ASSERT_FALSE(main.empty());
    // The queue is saved at the tick after each change: two ticks have passed
    // with MaxActive 0 once a row added after the save of another is saved too.
    const auto saved = [&](const std::string& name) {
        return testsupport::WaitUntil([&] { return testsupport::ReadFile(queue).find(name) != std::string::npos; });
    };
    ASSERT_TRUE(HandOver("http://127.0.0.1:9/first.bin"));
    ASSERT_TRUE(saved("Url=http://127.0.0.1:9/first.bin"));
    ASSERT_TRUE(HandOver("http://127.0.0.1:9/second.bin"));
    ASSERT_TRUE(saved("Url=http://127.0.0.1:9/second.bin"));
    EXPECT_EQ(server.ConnectionCount(), 0);

    const std::string sheet = OpenOptions(main, 2);  // Program, Clipboard monitor, Limits
    ASSERT_FALSE(sheet.empty());
    // The label's mnemonic reaches the field it names.
    desk_.Key(sheet, "alt+m");
    desk_.Key(sheet, "ctrl+a");
    desk_.Type(sheet, "1");
    desk_.Key(sheet, "Return");
    EXPECT_TRUE(desk_.WaitForNoWindow(kOptions));
    EXPECT_TRUE(desk_.WaitForStoreValue("Settings", "MaxActive", "1"));
    EXPECT_TRUE(server.WaitForConnections(1, testsupport::kWaitTimeout)) << "the next tick started no download";
}

TEST_F(OptionsDialogTest, ARefusedValueKeepsTheSheetOpenOnItsPage) {
    StartDesktop();
    const std::string main = StartHalvo();
    ASSERT_FALSE(main.empty());
    const std::string sheet = OpenOptions(main, 2);
    ASSERT_FALSE(sheet.empty());
    desk_.Key(sheet, "alt+c");  // Cooperative mode: 1 to 2147483647
    desk_.Key(sheet, "ctrl+a");
    desk_.Type(sheet, "0");
    desk_.Key(sheet, "Return");
    const std::string message = desk_.WaitForWindow("^Halvo$");
    ASSERT_FALSE(message.empty()) << "no message for a value out of range";
    desk_.Key(message, "Return");
    EXPECT_TRUE(desk_.WaitForNoWindow("^Halvo$"));
    EXPECT_FALSE(desk_.FindWindows(kOptions).empty()) << "the sheet closed with a refused value";
    // The field has the focus again: a good value lets the sheet close.
    desk_.Key(sheet, "ctrl+a");
    desk_.Type(sheet, "4000");
    desk_.Key(sheet, "Return");
    EXPECT_TRUE(desk_.WaitForNoWindow(kOptions));
    EXPECT_TRUE(desk_.WaitForStoreValue("Settings", "LimitCooperative", "4000"));
}

TEST_F(OptionsDialogTest, CancelLeavesTheStoreByteIdentical) {
    StartDesktop();
    const std::string main = StartHalvo();
    ASSERT_FALSE(main.empty());
    // The program writes the store at start; wait until it is settled.
    ASSERT_TRUE(desk_.WaitForStoreValue("", "Build", "157"));
    ASSERT_TRUE(HandOver("http://127.0.0.1:9/first.bin"));  // the start is over
    const std::string before = desk_.StoreText();

    const std::string sheet = OpenOptions(main, 2);
    ASSERT_FALSE(sheet.empty());
    desk_.Key(sheet, "alt+m");
    desk_.Key(sheet, "ctrl+a");
    desk_.Type(sheet, "9");
    for (int i = 0; i < 7; ++i) desk_.Key(sheet, "ctrl+Page_Down");  // to Columns
    desk_.Key(sheet, "alt+r");  // Reset, then Cancel
    desk_.Key(sheet, "Escape");
    EXPECT_TRUE(desk_.WaitForNoWindow(kOptions));
    ASSERT_TRUE(HandOver("http://127.0.0.1:9/second.bin"));  // the keys are handled
    EXPECT_EQ(desk_.StoreText(), before);
}

}  // namespace

namespace {

// The ten pages' names in sight at once, whole, in each language: no page
// behind an arrow or a scroll, no label cut at the list's edge.
struct PagesCase {
    const char* module;
    const char* first;  // the first and the last page's names, in that language
    const char* last;
};

class OptionsPagesTest : public DesktopTest, public ::testing::WithParamInterface<PagesCase> {};

TEST_P(OptionsPagesTest, AllTenPageNamesAreInSightAndWhole) {
    const std::string dump = desk_.LogDir() + "/sheet.txt";
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings]\n\"LangDll\"=\"" + std::string(GetParam().module) + "\"\n"));
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {}, {{"HALVO_TEST_SHEET_DUMP", dump}}));
    const std::string main = desk_.WaitForWindow(kMainWindow);
    ASSERT_FALSE(main.empty()) << desk_.ProgramLog();
    ASSERT_TRUE(desk_.Key(main, "alt+o"));
    std::vector<std::string> pages;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        pages.clear();
        std::istringstream lines(testsupport::ReadFile(dump));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("page\t", 0) == 0) pages.push_back(line.substr(5));
        return pages.size() == 10;
    })) << "no sheet with ten pages: " << testsupport::ReadFile(dump);
    EXPECT_EQ(pages.front(), std::string(GetParam().first) + "\twhole");
    EXPECT_EQ(pages.back(), std::string(GetParam().last) + "\twhole");
    for (const std::string& page : pages) EXPECT_TRUE(page.ends_with("\twhole")) << page;
    const std::string shot = desk_.LogDir() + "/options.png";
    desk_.Screenshot(shot);
    if (const char* keep = std::getenv("HALVO_TEST_KEEP_SHOTS"))
        testsupport::RunCommand("cp", {shot, std::string(keep) + "/options-" + GetParam().module + ".png"});
}

INSTANTIATE_TEST_SUITE_P(Languages, OptionsPagesTest,
                         ::testing::Values(PagesCase{"Halvo.exe", "Program", "Columns"},
                                           PagesCase{"HalvoRu.dll", "Программа", "Столбцы"},
                                           PagesCase{"DozevIr.dll", "Programm", "Spalten"}),
                         [](const ::testing::TestParamInfo<PagesCase>& info) {
                             return std::string(info.param.module).substr(0, std::string(info.param.module).find('.'));
                         });

}  // namespace
