#pragma once
// The real program on a desktop of the test's own.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/desktop_session.h"
#include "tests/support/test_files.h"

// The ids of the programs running program with HALVO_HOME=dataDir: also a
// copy that a sender started, found by its own environment.
inline std::vector<pid_t> ProgramsOf(const std::string& program, const std::string& dataDir) {
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (!proc) return pids;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        char exe[4096];
        const std::string base = std::string("/proc/") + entry->d_name;
        const ssize_t n = readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
        if (n <= 0 || std::string(exe, static_cast<std::size_t>(n)) != program) continue;
        const std::string env = testsupport::ReadFile(base + "/environ");
        if (env.find(std::string("HALVO_HOME=") + dataDir + '\0') != std::string::npos) pids.push_back(pid);
    }
    closedir(proc);
    return pids;
}

// The texts of the row whose file name is name in a rows dump of the list
// (HALVO_TEST_ROWS_DUMP), by column title.
inline std::map<std::string, std::string> DumpedRowOf(const std::string& dump, const std::string& name) {
    std::vector<std::string> titles, texts;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("column\t", 0) == 0) {
            std::string title = line.substr(7);
            title.erase(0, title.find_first_not_of(' '));
            titles.push_back(title);
        }
        if (line.rfind("row\t", 0) == 0 && line.find("\t" + name + "\t") != std::string::npos) {
            std::istringstream cells(line.substr(4));
            for (std::string cell; std::getline(cells, cell, '\t');) texts.push_back(cell);
        }
    }
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < titles.size() && i < texts.size(); ++i) row[titles[i]] = texts[i];
    return row;
}

class DesktopTest : public ::testing::Test {
protected:
    static constexpr const char* kMainWindow = " - Halvo$";

    // Starts the desktop with the store text given (the default marks the build as set up).
    void StartDesktop(const std::string& store = testsupport::DesktopSession::DefaultStore(), bool tray = false) {
        testsupport::DesktopSession::Options options;
        options.store = store;
        options.tray = tray;
        ASSERT_TRUE(desk_.Start(options));
    }
    // Starts halvo and waits for its main window; its id.
    std::string StartHalvo(const std::vector<std::string>& args = {}) {
        EXPECT_TRUE(desk_.StartProgram(HALVO_PROGRAM, args));
        std::string window = desk_.WaitForWindow(kMainWindow);
        EXPECT_FALSE(window.empty()) << desk_.ProgramLog();
        return window;
    }
    // A store with the build set up and the values given ("[key]" blocks).
    static std::string Store(const std::string& extra) {
        return "Halvo Settings Store 1\n\n[Software\\Korvel\\Halvo]\n\"Build\"=dword:0000009d\n\n" + extra +
               "\n; end\n";
    }
    void TearDown() override {
        if (HasFailure()) {
            const std::string shot = desk_.LogDir() + "/failure.png";
            desk_.Screenshot(shot);
            std::string keep = std::string("/tmp/halvo-desktop-failure-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
            testsupport::RunCommand("cp", {shot, keep});
            ADD_FAILURE() << "screenshot: " << keep << "\nprogram log:\n" << desk_.ProgramLog();
        }
    }

    // The text in the clipboard (CLIPBOARD selection).
    std::string Clipboard() const {
        return testsupport::RunCommand("xclip", {"-o", "-selection", "clipboard"}, desk_.Env(), testsupport::ms(5000))
            .output;
    }
    // The address shown in the properties of the focused row: the sheet opens
    // with the address field focused, whose text is copied out.
    std::string FocusedRowAddress(const std::string& window) {
        desk_.Key(window, "alt+Return");
        const std::string sheet = desk_.WaitForWindow("^Download settings$");
        if (sheet.empty()) return "(no sheet)";
        desk_.Key(sheet, "ctrl+a");
        desk_.Key(sheet, "ctrl+c");
        std::string text;
        testsupport::WaitUntil([&] { return !(text = Clipboard()).empty(); });
        desk_.Key(sheet, "Escape");
        desk_.WaitForNoWindow("^Download settings$");
        return text;
    }
    // A queue file with one block per address; each download is saved to folder.
    static std::string QueueText(const std::vector<std::string>& urls, const std::string& folder, int isOk = 0) {
        std::string text = "; Created by Halvo version 1.3.0 (build 157)\r\n";
        for (const std::string& url : urls)
            text += "\r\nStoreIn=" + folder + "\r\n_IsOk=" + std::to_string(isOk) + "\r\nUrl=" + url + "\r\n";
        return text;
    }
    // Where a toolbar button is, in window coordinates (the toolbar lies the
    // same way on every run: Adwaita, 16-pixel icons): 17 Suspended, 18
    // Cooperative, 19 High priority, counted from the left over the buttons.
    static std::pair<int, int> ToolbarButton(const std::string&, int button) {
        const int x = button == 17 ? 559 : button == 18 ? 596 : 633;
        return {x, 46};
    }
    // The window manager's close (Alt+F4), repeated while the window stays
    // (a key may reach the window before it has the focus); true once it is
    // gone. Each try waits long enough for a loaded machine to handle the key.
    bool CloseWindow(const std::string& window) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            desk_.Key(window, "alt+F4");
            if (testsupport::WaitUntil([&] { return desk_.FindWindows(kMainWindow).empty(); }, testsupport::ms(8000)))
                return true;
        }
        return false;
    }
    // Hands argument (a URL or a list) to the running program through a second
    // copy; true once that copy ended with status 0, which it does only after
    // the running program's user-interface thread handled the hand-off, so the
    // keys, clicks and notices that reached the program before are handled too.
    bool HandOver(const std::string& argument) {
        return testsupport::RunCommand(HALVO_PROGRAM, {argument}, desk_.Env(), testsupport::ms(15000)).exitCode == 0;
    }
    // Waits for the program to end by itself; its exit code, or -1.
    int WaitExit(testsupport::ms timeout = testsupport::ms(15000)) {
        if (!desk_.Program().WaitExit(timeout)) return -1;
        return desk_.Program().ExitCode().value_or(-1);
    }

    testsupport::DesktopSession desk_;
};
