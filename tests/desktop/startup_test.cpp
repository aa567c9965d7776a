// Start-up of the desktop program: the first start, the default queue, the
// stored build and program path, a queue file given on the command line.

#include <fstream>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/test_files.h"

using testsupport::ms;

TEST_F(DesktopTest, FirstStartStoresBuildAndPathAndCreatesTheDefaultQueue) {
    StartDesktop("");  // a new user: no store at all
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM));
    // A new build runs the setup module first; without one a message says so.
    std::string window;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        window = desk_.WaitForWindow(kMainWindow, ms(200));
        if (!window.empty()) return true;
        std::string box = desk_.WaitForWindow("^Halvo$", ms(200));
        if (!box.empty()) desk_.Key(box, "Return");
        return false;
    }, ms(20000))) << desk_.ProgramLog();
    EXPECT_EQ(desk_.WindowName(window), "Default.dlq - Halvo");
    EXPECT_TRUE(std::ifstream(desk_.DataDir() + "/Default.dlq").good());
    EXPECT_EQ(desk_.StoreValue("", "Build"), "157");
    EXPECT_EQ(desk_.StoreValue("", "ExePath"), std::string(HALVO_PROGRAM));
}
