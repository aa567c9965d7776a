#pragma once
// The real program on a desktop of the test's own.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/desktop_session.h"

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

    testsupport::DesktopSession desk_;
};
