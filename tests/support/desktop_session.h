#pragma once
// A desktop of a test's own: Xvfb on a free display (-displayfd), openbox as
// window manager, trayer as tray host on request, an isolated HOME with its
// own XDG folders, settings store and HALVO_HOME, and the real program
// started in it. Waits are bounded polls; every process is stopped by its pid.
//
//   DesktopSession desk;
//   ASSERT_TRUE(desk.Start());
//   ASSERT_TRUE(desk.StartProgram(HALVO_PROGRAM));
//   std::string w = desk.WaitForWindow("Halvo");
//   desk.Key(w, "alt+n");
//   desk.Screenshot("shot.png");

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace testsupport {

using ms = std::chrono::milliseconds;

struct CommandResult {
    int exitCode = -1;  // -1 when it could not run or timed out
    std::string output;  // stdout and stderr
};

// Runs a program to its end (bounded), with env added to this process's.
CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args,
                         const EnvList& env = {}, ms timeout = ms(10000));

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class DesktopSession {
public:
    struct Options {
        bool tray = false;      // start trayer, an XEmbed tray host
        int width = 1280;
        int height = 800;
        // The settings store the program finds at its first start ("" for none).
        // The default marks this build as set up, so no setup message appears.
        std::string store = DefaultStore();
    };
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    testing::AssertionResult Start(const Options& options);
    testing::AssertionResult Start() { return Start(Options{}); }
    // Stops the program, trayer, openbox and Xvfb (each by pid).
    void Stop();

    // ":N" of the display.
    const std::string& Display() const { return display_; }
    // The environment of programs run on this desktop.
    EnvList Env() const;
    const std::string& Home() const { return home_.Path(); }
    std::string DataDir() const { return home_.Path() + "/halvo-home"; }
    std::string ConfigDir() const { return home_.Path() + "/config"; }
    std::string StorePath() const { return ConfigDir() + "/Halvo/registry.reg"; }
    std::string LogDir() const { return home_.Path() + "/logs"; }

    // ---- the program under test (output in LogDir()/program-N.log)
    testing::AssertionResult StartProgram(const std::string& program, const std::vector<std::string>& args = {},
                                          const EnvList& extra = {});
    ProcessRunner& Program() { return *program_; }
    std::string ProgramLog() const;

    // ---- windows (xdotool)
    // Ids of windows whose name (title) matches the regular expression.
    std::vector<std::string> FindWindows(const std::string& nameRegex, bool onlyVisible = true) const;
    // The first such window, waited for; "" when none came.
    // A window of a loaded machine, sanitizers on, may take its time to come up.
    std::string WaitForWindow(const std::string& nameRegex, ms timeout = ms(30000), bool onlyVisible = true) const;
    bool WaitForNoWindow(const std::string& nameRegex, ms timeout = kWaitTimeout) const;
    std::string WindowName(const std::string& window) const;
    std::optional<WindowGeometry> Geometry(const std::string& window) const;
    // Activates the window, then sends the keys ("alt+n", "Return", "ctrl+End").
    bool Key(const std::string& window, const std::string& keys) const;
    // Activates the window, then sends the keys (separated by spaces) at once, as
    // a user typing ahead of a busy program does: each comes before the program
    // has done with the one before.
    bool TypeAhead(const std::string& window, const std::string& keys) const;
    // Activates the window, then types the text.
    bool Type(const std::string& window, const std::string& text) const;
    // Clicks at x, y inside the window (button 1 left, 3 right; 2 clicks for a double click).
    bool Click(const std::string& window, int x, int y, int button = 1, int clicks = 1) const;
    // The window that has the keyboard focus.
    std::string ActiveWindow() const;
    // A PNG of the whole screen.
    bool Screenshot(const std::string& path) const;

    // ---- the settings store
    std::string StoreText() const;
    // A value of key (the path below the store root, "Software\\Korvel\\Halvo\\Settings") as
    // written: numbers as decimal text, texts as they are; empty when missing.
    std::optional<std::string> StoreValue(const std::string& key, const std::string& name) const;
    bool WaitForStoreValue(const std::string& key, const std::string& name, const std::string& expected,
                           ms timeout = kWaitTimeout) const;

    static std::string DefaultStore();

private:
    CommandResult Xdotool(const std::vector<std::string>& args) const;

    TempDir home_;
    std::string display_;
    ProcessRunner xvfb_;
    ProcessRunner openbox_;
    ProcessRunner trayer_;
    std::unique_ptr<ProcessRunner> program_;
    int programRuns_ = 0;
};

}  // namespace testsupport
