// What the rows and the status bar say as a user reads them: sizes in units,
// a progress figure, the reason of a failure where the row is, the check of a
// file's sum, labelled numbers in the status bar; the same after a restart.

#include <csignal>
#include <map>
#include <sstream>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"

namespace {

// 123456 times 'q' and its SHA-256.
const std::string kBody(123456, 'q');
constexpr const char* kBodySum = "752aa42291f8abaeda83ae221269aba5b673d8785165025ced740fbf867104fb";

class RowStatusTest : public DesktopTest {
protected:
    std::string DumpPath() const { return desk_.LogDir() + "/rows-view.txt"; }
    std::string Dump() const { return testsupport::ReadFile(DumpPath()); }
    // The texts of the dumped row whose file name is name, by column title.
    std::map<std::string, std::string> Row(const std::string& name) const {
        return DumpedRowOf(Dump(), name);
    }
    std::string Cell(const std::string& name, const std::string& column) const {
        const auto row = Row(name);
        const auto it = row.find(column);
        return it == row.end() ? "(no cell)" : it->second;
    }
    std::string Start(const std::vector<std::string>& args) {
        EXPECT_TRUE(desk_.StartProgram(HALVO_PROGRAM, args, {{"HALVO_TEST_ROWS_DUMP", DumpPath()}}));
        const std::string window = desk_.WaitForWindow(kMainWindow);
        EXPECT_FALSE(window.empty()) << desk_.ProgramLog();
        return window;
    }
};

TEST_F(RowStatusTest, RowsSayWhatHappenedInWordsAndUnits) {
    testsupport::NginxServer web;
    web.PutFile("good.bin", kBody);
    web.PutFile("bad.bin", kBody);
    ASSERT_TRUE(web.Start());
    // The integrity column is off by default.
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings\\Columns]\n\"Integrity\"=dword:00000001\n"));
    const std::string list = desk_.Home() + "/three.lst";
    ASSERT_TRUE(testsupport::WriteFile(
        list, web.Url("/missing.bin") + "\n" + web.Url("/good.bin") + " sha-256=" + kBodySum + "\n" +
                  web.Url("/bad.bin") + " sha-256=" + std::string(64, '0') + "\n"));
    // Into the default queue, which is saved (a list given at start makes a queue of its own).
    ASSERT_FALSE(Start({}).empty());
    ASSERT_TRUE(HandOver(list));

    const auto ended = [&] {
        return Cell("missing.bin", "Status") == "404 Not Found" && Cell("good.bin", "Status") == "Ok" &&
               Cell("bad.bin", "Status") == "SHA-256 mismatch";
    };
    ASSERT_TRUE(testsupport::WaitUntil(ended, testsupport::ms(30000))) << Dump();
    // nginx's error page has a length of its own: it is not the file's size.
    EXPECT_EQ(Cell("missing.bin", "Size"), " ") << Dump();
    EXPECT_EQ(Cell("missing.bin", "Downloaded"), "0 B");
    EXPECT_EQ(Cell("good.bin", "Size"), "123 kB");
    EXPECT_EQ(Cell("good.bin", "%"), "100");
    EXPECT_EQ(Cell("good.bin", "Integrity"), "verified");
    EXPECT_EQ(Cell("bad.bin", "Integrity"), "mismatch");
    EXPECT_EQ(Cell("missing.bin", "Integrity"), " ");
    // A row that does not run has no speed and no time left.
    EXPECT_EQ(Cell("good.bin", "Left"), " ");
    // The status bar labels its numbers (its panes follow within a second).
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Dump().find("\npane\tActive 0 of 3\n") != std::string::npos; }))
        << Dump();
    EXPECT_NE(Dump().find("\npane\tDown "), std::string::npos) << Dump();
    EXPECT_NE(Dump().find("\npane\tTotal "), std::string::npos) << Dump();

    // After a restart a finished row still says its sum was checked (the
    // failed ones are fetched again, and say why once they fail).
    ASSERT_EQ(::kill(desk_.Program().Pid(), SIGTERM), 0);
    ASSERT_EQ(WaitExit(), 0) << desk_.ProgramLog();
    std::remove(DumpPath().c_str());
    ASSERT_FALSE(Start({}).empty());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Row("good.bin").size() > 3; })) << Dump();
    EXPECT_EQ(Cell("good.bin", "Integrity"), "verified") << Dump();
    EXPECT_EQ(Cell("good.bin", "Status"), "Ok");
}

}  // namespace
