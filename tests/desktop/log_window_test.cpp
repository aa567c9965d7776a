// The log window of a running download: View log opens it on the selected
// download, it follows the lines that keep coming, Ctrl+C copies them in
// the log's text form, View log again closes it.

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/scripted_server.h"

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

// A line longer than its column is cut with "..." where it is drawn; the
// pointer over it shows the whole line, and a line that fits shows none.
TEST_F(DesktopTest, TheLogWindowShowsACutLineWholeUnderThePointer) {
    testsupport::ScriptedServer server;
    server.SetDefault(testsupport::Script().Timeout(10000).Expect("\r\n\r\n")
                          .Send("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n").Close());
    const std::string path = "/" + std::string(300, 'a') + "/long.bin";
    const std::string dumpPath = desk_.LogDir() + "/log-lines.txt";
    StartDesktop();
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {server.Url(path)}, {{"HALVO_TEST_LOG_DUMP", dumpPath}}));
    const std::string main = desk_.WaitForWindow(kMainWindow);
    ASSERT_FALSE(main.empty()) << desk_.ProgramLog();
    desk_.Key(main, "ctrl+a");
    desk_.Key(main, "alt+l");
    const std::string log = desk_.WaitForWindow("/long\\.bin$");
    ASSERT_FALSE(log.empty()) << "View log opened no window";

    // Where the request line and a short line above it are drawn, as the
    // toolkit lays them out with the first lines in view (the pointer moving
    // over the window has them written out). A tooltip opens below the
    // pointer and covers the lines there: the short line is one above.
    const std::string request = "GET " + path + " HTTP/1.0";
    const std::string shortLine = "Going to: [Request]";
    std::string cut, whole;
    int nudge = 0;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        desk_.Key(log, "Home");
        if (const auto place = desk_.Geometry(log))
            testsupport::RunCommand("xdotool", {"mousemove", std::to_string(place->x + place->width / 2 + (nudge ^= 1)),
                                                std::to_string(place->y + place->height / 2)}, desk_.Env());
        // Written after a move of the pointer, so with the window where the window manager put it.
        const std::string dump = testsupport::ReadFile(dumpPath);
        if (dump.find("\npointer\t") == std::string::npos) return false;
        std::istringstream lines(dump);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("\tcut\t" + request) != std::string::npos) cut = line;
            if (line.find("\twhole\t" + shortLine) != std::string::npos) whole = line;
        }
        return !cut.empty() && !whole.empty();
    })) << testsupport::ReadFile(dumpPath);
    // Moves the pointer onto the line until the move is handled and done()
    // holds (a move close after another may reach the toolkit as one).
    int wiggle = 0;
    const auto pointAt = [&](const std::string& line, const std::function<bool()>& done) {
        std::istringstream at(line.substr(line.find('\t') + 1));
        int x = 0, y = 0;
        at >> x >> y;
        return testsupport::WaitUntil([&] {
            testsupport::RunCommand("xdotool", {"mousemove", std::to_string(x + (wiggle ^= 1)), std::to_string(y)},
                                    desk_.Env());
            return testsupport::WaitUntil(done, ms(1000));
        });
    };
    // The tooltip's lines once the pointer's move onto the line of text was handled.
    const auto tipAt = [&](const std::string& text, std::vector<std::string>& tip) {
        tip.clear();
        const std::string dump = testsupport::ReadFile(dumpPath);
        if (dump.find("\npointer\t" + text + "\n") == std::string::npos) return false;
        std::istringstream lines(dump);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("tip\t", 0) == 0) tip.push_back(line.substr(4));
        return dump.ends_with("end\n");
    };
    std::vector<std::string> tip;
    ASSERT_TRUE(pointAt(whole, [&] { return tipAt(shortLine, tip); })) << testsupport::ReadFile(dumpPath);
    EXPECT_EQ(tip, std::vector<std::string>{}) << "a line that fits has no tooltip";
    ASSERT_TRUE(pointAt(cut, [&] { return tipAt(request, tip); })) << testsupport::ReadFile(dumpPath);
    std::string joined;
    for (const std::string& line : tip) joined += line;
    EXPECT_EQ(joined, request);
    // Broken where a word is longer than a line, so that none runs off the screen.
    EXPECT_GT(tip.size(), 1u);
    for (const std::string& line : tip)
        for (std::size_t from = 0; from < line.size();) {
            const std::size_t blank = std::min(line.find(' ', from), line.size());
            EXPECT_LE(blank - from, 80u) << line;
            from = blank + 1;
        }
    EXPECT_TRUE(pointAt(whole, [&] { return tipAt(shortLine, tip) && tip.empty(); })) << testsupport::ReadFile(dumpPath);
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
