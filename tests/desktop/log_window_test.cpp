// The log window of a running download: View log opens it on the selected
// download, it follows the lines that keep coming, Ctrl+C copies them in
// the log's text form, View log again closes it.

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/desktop/desktop_fixture.h"

using testsupport::ms;

namespace {

std::vector<std::string> ClipboardLines(testsupport::DesktopSession& desk) {
    const testsupport::CommandResult clip =
        testsupport::RunCommand("xclip", {"-o", "-selection", "clipboard"}, desk.Env());
    std::vector<std::string> lines;
    std::istringstream in(clip.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(DesktopTest, TheLogWindowOfARunningDownloadFollowsItsNewLines) {
    // Nothing listens there: every attempt fails at once and the next follows a second later.
    const std::string url = "http://127.0.0.1:" + std::to_string(testsupport::FreePort()) + "/follow.bin";
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings\\General]\n\"TryDelay\"=dword:00000001\n"));
    const std::string main = StartHalvo({url});
    ASSERT_FALSE(main.empty());

    desk_.Key(main, "ctrl+a");
    desk_.Key(main, "alt+l");
    // Titled with the download's address.
    const std::string log = desk_.WaitForWindow("^http://127\\.0\\.0\\.1:[0-9]+/follow\\.bin$");
    ASSERT_FALSE(log.empty()) << "View log opened no window";

    desk_.Key(log, "ctrl+a");
    desk_.Key(log, "ctrl+c");
    std::vector<std::string> first;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(first = ClipboardLines(desk_)).empty(); }));
    // Each line as copied: its date and time, a blank, its text, CR LF.
    const std::regex copied(R"(^\d\d/\d\d/\d\d\d\d \d\d:\d\d:\d\d .+\r$)");
    for (const std::string& line : first) EXPECT_TRUE(std::regex_match(line, copied)) << line;
    EXPECT_NE(first.front().find("Log started"), std::string::npos) << first.front();

    std::vector<std::string> later;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        desk_.Key(log, "ctrl+a");
        desk_.Key(log, "ctrl+c");
        later = ClipboardLines(desk_);
        return later.size() >= first.size() + 2;
    })) << "no new lines: " << first.size() << " then " << later.size();

    // View log on a download whose window is open closes it.
    desk_.Key(main, "alt+l");
    EXPECT_TRUE(desk_.WaitForNoWindow("follow\\.bin$"));

    // The program ending with a log window open takes the window with it
    // while the download still logs: no crash, no report.
    desk_.Key(main, "alt+l");
    ASSERT_FALSE(desk_.WaitForWindow("follow\\.bin$").empty());
    desk_.Program().Stop(ms(10000));
    EXPECT_EQ(desk_.Program().ExitCode(), 0) << desk_.ProgramLog();
    std::ifstream report(desk_.DataDir() + "/Halvo.RPT");
    std::stringstream reportText;
    reportText << report.rdbuf();
    EXPECT_EQ(reportText.str(), "") << "the program failed at its end";
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST_F(DesktopTest, ACrashLeavesAReportAndAMessageBoxSaysWhereItIs) {
    StartDesktop();
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {"--crash-test=segv"}));
    ASSERT_TRUE(desk_.Program().WaitExit(ms(15000)));
    EXPECT_EQ(desk_.Program().ExitCode(), 128 + 11) << "the process must end with its own signal";
    const std::string report = desk_.DataDir() + "/Halvo.RPT";
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("HalvoCrashTestSegv"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("      wxWidgets: 3.2"), std::string::npos) << text.str();
    // Told by a process of its own, which ends when the box is closed.
    const std::string box = desk_.WaitForWindow("^Halvo$", ms(15000));
    ASSERT_FALSE(box.empty()) << "no message box about the report";
    desk_.Key(box, "Return");
    EXPECT_TRUE(desk_.WaitForNoWindow("^Halvo$"));
}
#endif

}  // namespace
