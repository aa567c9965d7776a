// The language modules in the real program: the stored choice at start-up,
// the switch at run time through View -> Language, and a module that does not
// load. The texts are read back as the toolkit holds them (HALVO_TEST_UI_DUMP).

#include <fstream>
#include <sstream>

#include "resources/key_tables.h"
#include "tests/desktop/desktop_fixture.h"

using testsupport::ms;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class LanguageDesktopTest : public DesktopTest {
protected:
    std::string Dump() const { return ReadFile(dumpPath()); }
    std::string dumpPath() const { return desk_.LogDir() + "/ui-texts.txt"; }
    bool WaitForDump(const std::string& text) const {
        return testsupport::WaitUntil([&] { return Dump().find(text) != std::string::npos; });
    }
    std::string Start(const std::string& langDll) {
        StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings]\n\"LangDll\"=\"" + langDll + "\"\n"));
        EXPECT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {}, {{"HALVO_TEST_UI_DUMP", dumpPath()}}));
        return desk_.WaitForWindow(kMainWindow);
    }
    // View -> Language -> the n-th entry, by the keyboard alone (F10 opens the
    // menu bar; the mnemonics differ between the languages, the places do not).
    void ChooseLanguage(const std::string& window, int entry) {
        ASSERT_TRUE(desk_.Key(window, "F10"));
        // The open menu holds the keyboard: keys go to it as they are.
        std::vector<std::string> keys = {"key", "--delay", "150", "Right", "Right", "Up", "Right"};
        for (int i = 0; i < entry; ++i) keys.push_back("Down");
        keys.push_back("Return");
        ASSERT_EQ(testsupport::RunCommand("xdotool", keys, desk_.Env()).exitCode, 0);
    }
};

TEST_F(LanguageDesktopTest, RussianAtStartThenEnglishAndBackAtRunTime) {
    const std::string window = Start("HalvoRu.dll");
    ASSERT_FALSE(window.empty()) << desk_.ProgramLog();
    ASSERT_TRUE(WaitForDump("menu\t&Файл")) << Dump();
    EXPECT_NE(Dump().find("column\tИмя файла"), std::string::npos) << Dump();
    EXPECT_NE(Dump().find("status\tДля справки нажмите F1"), std::string::npos) << Dump();
    // The module carries no pictures: the program's own are shown, every one.
    EXPECT_NE(Dump().find("icons\t6\n"), std::string::npos) << Dump();
    int buttons = 0;
    for (unsigned command : keys::kMainToolbar) buttons += command != 0;
    const std::string pictured = std::to_string(buttons) + "/" + std::to_string(buttons);
    EXPECT_NE(Dump().find("toolbar\t" + pictured + "\n"), std::string::npos) << Dump();
    EXPECT_NE(Dump().find("rows\t27\n"), std::string::npos) << Dump();

    // Every language installed, by its own name, the one in force checked;
    // the Japanese module is not there, so it is not offered.
    const std::string languages = "  item\t&English\n  item\t&Deutsch\n  item\t&Русский\tchecked\n";
    EXPECT_NE(Dump().find(languages), std::string::npos) << Dump();
    EXPECT_EQ(Dump().find("日本語"), std::string::npos) << Dump();

    ChooseLanguage(window, 0);  // English, Deutsch, Русский
    ASSERT_TRUE(WaitForDump("menu\t&File")) << Dump();
    EXPECT_NE(Dump().find("  item\t&English\tchecked\n  item\t&Deutsch\n  item\t&Русский\n"), std::string::npos)
        << Dump();
    EXPECT_NE(Dump().find("column\tFile name"), std::string::npos) << Dump();
    EXPECT_TRUE(desk_.WaitForStoreValue("Settings", "LangDll", "Halvo.exe"));

    ChooseLanguage(window, 2);
    ASSERT_TRUE(WaitForDump("menu\t&Вид")) << Dump();
    EXPECT_NE(Dump().find("column\tРазмер"), std::string::npos) << Dump();
    EXPECT_TRUE(desk_.WaitForStoreValue("Settings", "LangDll", "HalvoRu.dll"));
}

TEST_F(LanguageDesktopTest, AMissingModuleSaysSoOnceAndFallsBackToEnglish) {
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings]\n\"LangDll\"=\"Missing.dll\"\n"));
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {}, {{"HALVO_TEST_UI_DUMP", dumpPath()}}));
    const std::string box = desk_.WaitForWindow("^Halvo$");
    ASSERT_FALSE(box.empty()) << desk_.ProgramLog();
    ASSERT_TRUE(desk_.Key(box, "Return"));
    ASSERT_FALSE(desk_.WaitForWindow(kMainWindow).empty()) << desk_.ProgramLog();
    ASSERT_TRUE(WaitForDump("menu\t&File")) << Dump();
    EXPECT_TRUE(desk_.WaitForStoreValue("Settings", "LangDll", "Halvo.exe"));
}
