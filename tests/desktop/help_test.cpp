// Help -> Contents of the real program: F1 and the toolbar's help button open
// the manual that ships with the program, in the desktop's handler of HTML.

#include <sys/stat.h>

#include <filesystem>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace {

TEST_F(DesktopTest, F1OpensTheManualThatShipsWithTheProgram) {
    // The desktop's handler of files: records what it is asked to open.
    testsupport::TempDir bin("halvo-help-bin");
    const std::string opened = bin / "opened.txt";
    ASSERT_TRUE(testsupport::WriteFile(bin / "xdg-open", "#!/bin/sh\necho \"$@\" >> " + opened + "\n"));
    chmod((bin / "xdg-open").c_str(), 0755);
    StartDesktop();
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {}, {{"PATH", bin.Path() + ":" + std::getenv("PATH")}}));
    const std::string window = desk_.WaitForWindow(kMainWindow);
    ASSERT_FALSE(window.empty()) << desk_.ProgramLog();

    ASSERT_TRUE(desk_.Key(window, "F1"));
    std::string manual;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(manual = testsupport::ReadFile(opened)).empty(); }))
        << desk_.ProgramLog();
    // The build tree's copy, as the installed one lies beside bin/.
    const std::string shipped =
        std::filesystem::weakly_canonical(HALVO_BUILD_APP_DIR "/../share/halvo/help/index.html").string();
    EXPECT_EQ(manual, shipped + "\n");
    const std::string page = testsupport::ReadFile(shipped);
    for (const char* topic : {"Adding downloads", "Traffic modes", "Resume and rollback", "halvo-get",
                              "The options pages", "The browser extension"})
        EXPECT_NE(page.find(topic), std::string::npos) << topic;
}

}  // namespace
