// Finding rows in the real window: a click on a column's header sorts the
// list by it (again: the other way), the filter box narrows it by name or
// address, and the views count the whole queue and show their part of it.
// What the window shows is read back as the toolkit holds it (HALVO_TEST_ROWS_DUMP).

#include <sstream>
#include <thread>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"

using testsupport::ms;
using testsupport::WaitUntil;

namespace {

std::pair<int, int> PlaceIn(const std::string& dump, const std::string& name, int index = 0) {
    const std::size_t at = dump.find("\n" + name + "\t");
    std::pair<int, int> place{-1, -1};
    if (at == std::string::npos) return place;
    std::istringstream fields(dump.substr(at + name.size() + 2));
    for (int i = 0; i <= index; ++i) fields >> place.first >> place.second;
    return place;
}

}  // namespace

class FindRowsTest : public DesktopTest {
protected:
    std::string DumpPath() const { return desk_.LogDir() + "/rows-view.txt"; }
    std::string Dump() const { return testsupport::ReadFile(DumpPath()); }
    // The file names of the rows shown, top to bottom, joined by blanks.
    std::string Rows() const {
        std::istringstream lines(Dump());
        std::string names;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("row\t\t", 0) != 0) continue;
            const std::string name = line.substr(5, line.find('\t', 5) - 5);
            names += (names.empty() ? "" : " ") + name;
        }
        return names;
    }
    bool WaitForRows(const std::string& rows) const {
        return WaitUntil([&] { return Rows() == rows; }, ms(10000));
    }
    // A click at a place of the screen.
    bool ClickAt(int x, int y) const {
        return testsupport::RunCommand("xdotool", {"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "click", "1"},
                                       desk_.Env())
                   .exitCode == 0;
    }
    bool WaitForDump(const std::string& text) const {
        return WaitUntil([&] { return Dump().find(text) != std::string::npos; }, ms(20000));
    }
};

TEST_F(FindRowsTest, AHeaderClickSortsTheFilterNarrowsAndTheViewsCount) {
    testsupport::NginxServer web;
    ASSERT_TRUE(web.Start());
    StartDesktop();
    const std::string folder = desk_.Home() + "/";
    const std::string queue = desk_.Home() + "/find.dlq";
    // Three finished rows and one that fails (404), in this queue order.
    const auto blocks = [](const std::string& queueText) { return queueText.substr(queueText.find("\r\n")); };
    std::string text = QueueText({"http://127.0.0.1:9/zeta.iso", "http://127.0.0.1:9/alpha.bin"}, folder, 1);
    text += blocks(QueueText({web.Url("/missing-report.txt")}, folder, 0));
    text += blocks(QueueText({"http://127.0.0.1:9/mid-report.pdf"}, folder, 1));
    ASSERT_TRUE(testsupport::WriteFile(queue, text));
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {queue}, {{"HALVO_TEST_ROWS_DUMP", DumpPath()}}));
    const std::string window = desk_.WaitForWindow(kMainWindow);
    ASSERT_FALSE(window.empty()) << desk_.ProgramLog();

    ASSERT_TRUE(WaitForDump("views\t*All (4)\tActive (0)\tWaiting (0)\tFinished (3)\tFailed (1)\tPaused (0)\n"))
        << Dump();
    EXPECT_EQ(Rows(), "zeta.iso alpha.bin missing-report.txt mid-report.pdf");
    EXPECT_TRUE(WaitForDump("\nsorted\t\n"));  // the queue's order: no notice

    // The header of "File name", just right of the picture column, on the
    // screen, once the window is in its place (the list below its top).
    ASSERT_TRUE(WaitUntil([&] {
        const std::string dump = Dump();
        return PlaceIn(dump, "list").second > PlaceIn(dump, "place").second + 50;
    })) << Dump();
    const auto list = PlaceIn(Dump(), "list");
    ASSERT_GE(list.second, 0) << Dump();
    ASSERT_TRUE(ClickAt(list.first + 90, list.second + 10));
    EXPECT_TRUE(WaitForRows("alpha.bin mid-report.pdf missing-report.txt zeta.iso")) << Rows();
    EXPECT_TRUE(WaitForDump("\nsorted\tSorted by File name\n")) << Dump();
    // The notice took a line of the bar: the list moved down.
    ASSERT_TRUE(WaitUntil([&] { return PlaceIn(Dump(), "list").second > list.second; })) << Dump();
    const auto sortedList = PlaceIn(Dump(), "list");
    // Two clicks in quick succession are a double click to the toolkit.
    std::this_thread::sleep_for(ms(800));
    ASSERT_TRUE(ClickAt(sortedList.first + 90, sortedList.second + 10));
    EXPECT_TRUE(WaitForRows("zeta.iso missing-report.txt mid-report.pdf alpha.bin")) << Rows();

    // The filter narrows by name (and keeps the sort); the counts stay the queue's.
    ASSERT_TRUE(desk_.Key(window, "ctrl+f"));
    ASSERT_TRUE(desk_.Type(window, "REPORT"));
    EXPECT_TRUE(WaitForRows("missing-report.txt mid-report.pdf")) << Rows();
    EXPECT_NE(Dump().find("views\t*All (4)\t"), std::string::npos) << Dump();
    // By address too: the failed row is the only one on the test's server.
    // Ctrl+F again selects the filter's text, which the next keys replace.
    ASSERT_TRUE(desk_.Key(window, "ctrl+f"));
    ASSERT_TRUE(desk_.Type(window, web.Url("/").substr(7)));
    EXPECT_TRUE(WaitForRows("missing-report.txt")) << Rows();
    ASSERT_TRUE(desk_.Key(window, "ctrl+f"));
    ASSERT_TRUE(desk_.Key(window, "BackSpace"));
    EXPECT_TRUE(WaitForRows("zeta.iso missing-report.txt mid-report.pdf alpha.bin")) << Rows();

    // A view shows its part only: Finished, then Failed.
    const std::string dump = Dump();
    const auto bar = PlaceIn(dump, "bar");
    const auto finished = PlaceIn(dump, "viewsat", 3);
    const auto failed = PlaceIn(dump, "viewsat", 4);
    ASSERT_GE(finished.first, 0) << dump;
    ASSERT_TRUE(ClickAt(bar.first + finished.first, bar.second + finished.second));
    EXPECT_TRUE(WaitForRows("zeta.iso mid-report.pdf alpha.bin")) << Rows();
    EXPECT_TRUE(WaitForDump("\t*Finished (3)\t")) << Dump();
    ASSERT_TRUE(ClickAt(bar.first + failed.first, bar.second + failed.second));
    EXPECT_TRUE(WaitForRows("missing-report.txt")) << Rows();
    EXPECT_TRUE(WaitForDump("\t*Failed (1)\t")) << Dump();
}

// The row menu from the keyboard acts on the rows the user sees: with the
// filter set, Select all, "Copy address" and Delete take the shown rows only.
TEST_F(FindRowsTest, CopyAddressFromTheKeyboardMenuTakesTheShownRowsOnly) {
    StartDesktop();
    const std::string queue = desk_.Home() + "/copy.dlq";
    const std::vector<std::string> urls{"http://127.0.0.1:9/a.iso", "http://127.0.0.1:9/b.bin", "http://127.0.0.1:9/c.iso"};
    ASSERT_TRUE(testsupport::WriteFile(queue, QueueText(urls, desk_.Home() + "/", 1)));
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {queue}, {{"HALVO_TEST_ROWS_DUMP", DumpPath()}}));
    const std::string window = desk_.WaitForWindow(kMainWindow);
    ASSERT_FALSE(window.empty()) << desk_.ProgramLog();
    ASSERT_TRUE(WaitForRows("a.iso b.bin c.iso")) << Rows();
    ASSERT_TRUE(desk_.Key(window, "ctrl+f"));
    ASSERT_TRUE(desk_.Type(window, ".iso"));
    ASSERT_TRUE(WaitForRows("a.iso c.iso")) << Rows();
    // Into the list (its first row), every row of it selected, then the menu.
    ASSERT_TRUE(WaitUntil([&] {
        const std::string dump = Dump();
        return PlaceIn(dump, "list").second > PlaceIn(dump, "place").second + 50;
    })) << Dump();
    const auto list = PlaceIn(Dump(), "list");
    ASSERT_TRUE(ClickAt(list.first + 90, list.second + 36));
    ASSERT_TRUE(desk_.Key(window, "ctrl+a"));
    ASSERT_TRUE(desk_.Key(window, "shift+F10"));
    ASSERT_TRUE(desk_.Key(window, "c"));
    EXPECT_TRUE(WaitUntil([&] { return Clipboard() == urls[0] + "\n" + urls[2]; }, ms(5000))) << Clipboard();
    // The queue's own commands too: Delete, once confirmed, takes the two
    // shown rows and leaves the hidden one.
    ASSERT_TRUE(desk_.Key(window, "Delete"));
    const std::string question = desk_.WaitForWindow("^Halvo$");
    ASSERT_FALSE(question.empty());
    ASSERT_TRUE(desk_.Key(question, "Return"));  // Yes
    ASSERT_TRUE(WaitForRows("")) << Rows();
    ASSERT_TRUE(desk_.Key(window, "ctrl+f"));
    ASSERT_TRUE(desk_.Key(window, "BackSpace"));
    EXPECT_TRUE(WaitForRows("b.bin")) << Rows();
}
