// Help -> Contents of the real program: F1 and the toolbar's help button open
// the manual that ships with the program, in the desktop's handler of HTML.

#include <sys/stat.h>

#include <filesystem>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

using testsupport::ms;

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

namespace {

// The home page and mail commands open what the settings name: with no
// address there is nothing to open, so the menu items and the toolbar's
// button are disabled; an address makes them usable.
struct AddressCase {
    const char* store;  // values of the Help section
    bool enabled;
};

class HelpAddressTest : public DesktopTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(HelpAddressTest, TheWebAndMailCommandsNeedAnAddress) {
    const std::string dump = desk_.LogDir() + "/ui-texts.txt";
    StartDesktop(Store(GetParam().store));
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {}, {{"HALVO_TEST_UI_DUMP", dump}}));
    const std::string window = desk_.WaitForWindow(kMainWindow);
    ASSERT_FALSE(window.empty()) << desk_.ProgramLog();
    // Help, the last menu, as the toolkit shows it once opened: F10 opens the first, Left wraps to the last.
    std::string text;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        desk_.Key(window, "Escape");
        desk_.Key(window, "F10");
        testsupport::RunCommand("xdotool", {"key", "--delay", "150", "Left"}, desk_.Env());
        return testsupport::WaitUntil([&] { return (text = testsupport::ReadFile(dump)).find("open\t&Help\n") !=
                                                   std::string::npos; }, ms(3000));
    }, ms(20000))) << text;
    desk_.Key(window, "Escape");
    const std::string disabled = GetParam().enabled ? "\n" : "\tdisabled\n";
    EXPECT_NE(text.find(" item\tHalvo &WWW Page" + disabled), std::string::npos) << text;
    EXPECT_NE(text.find(" item\tE-Mail to author" + disabled), std::string::npos) << text;
    EXPECT_NE(text.find("tool\tHalvo WWW Page" + disabled), std::string::npos) << text;
    // The manual ships with the program: Contents is there either way.
    EXPECT_NE(text.find(" item\t&Contents\tF1\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, HelpAddressTest,
    ::testing::Values(AddressCase{"", false},
                      AddressCase{"[Software\\Korvel\\Halvo\\Settings]\n\"HomePage\"=\"http://127.0.0.1:9/\"\n"
                                  "\"SupportMail\"=\"support@example.org\"\n",
                                  true}));

}  // namespace
