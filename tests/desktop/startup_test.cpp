// Start-up of the desktop program: the first start, the default queue, the
// stored build and program path, a link given on the command line.

#include <sys/stat.h>

#include <fstream>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/nginx_server.h"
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

// A link given at the start, as the desktop entry's %U gives one while no copy
// runs, joins the default queue and its rows, so it is there at the next start.
TEST_F(DesktopTest, ALinkGivenAtTheStartJoinsTheDefaultQueue) {
    testsupport::NginxServer web;
    const std::string body = web.PutRandomFile("a.bin", 100000);
    ASSERT_TRUE(web.Start());
    const std::string folder = desk_.Home() + "/in/";
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings\\Url]\n\"StoreIn\"=\"" + folder + "\"\n"));
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    mkdir(desk_.DataDir().c_str(), 0700);
    const std::string queue = desk_.DataDir() + "/Default.dlq";
    testsupport::WriteFile(queue, "; Created by Halvo version 1.3.0 (build 157)\r\n\r\nStoreIn=" + folder +
                                      "\r\n_IsOk=0\r\nUrl=http://127.0.0.1:9/earlier.bin\r\n");

    const std::string window = StartHalvo({web.Url("/a.bin")});
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(desk_.WindowName(window), "Default.dlq - Halvo");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(folder + "a.bin") == body; }, ms(30000)))
        << desk_.ProgramLog();
    std::string saved;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        saved = testsupport::ReadFile(queue);
        return saved.find("Url=" + web.Url("/a.bin") + "\r\n") != std::string::npos;
    }, ms(10000))) << saved;
    EXPECT_NE(saved.find("Url=http://127.0.0.1:9/earlier.bin\r\n"), std::string::npos) << saved;
}
