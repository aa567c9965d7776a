// The language modules as built, and the choice of the module at start-up and
// at run time.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/language/language_modules.h"
#include "app/language/module_check.h"
#include "platform/library.h"
#include "platform/profile.h"
#include "resources/language_module.h"
#include "resources/strings.h"

namespace {

const char* const kModules[] = {"HalvoRu", "DozevIr"};

std::string ModulePath(const std::string& name) { return std::string(HALVO_MODULE_DIR) + "/" + name + ".so"; }

TEST(LanguageModule, EachLoadsAnswersItsBuildAndMirrorsTheEnglishSet) {
    for (const char* name : kModules) {
        SCOPED_TRACE(name);
        std::string error;
        auto library = platform::Library::Open(ModulePath(name), &error);
        ASSERT_TRUE(library) << error;
        auto build = library->Function<int (*)()>(kLanguageBuildSymbol);
        ASSERT_TRUE(build);
        EXPECT_EQ(build(), 157);
        const auto* tables = static_cast<const ResourceTables*>(library->Symbol(kLanguageTablesSymbol));
        ASSERT_TRUE(tables);
        for (const std::string& problem : CompareWithEnglish(*tables)) ADD_FAILURE() << problem;
    }
}

TEST(LanguageModule, PlaceholdersAreComparedByLengthAndKind) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"no format", {}},
        {"%d%% of %s", {"d", "s"}},
        {"By the %s downloaded %lld bytes at %-8lld b/s", {"s", "lld", "lld"}},
        {"cut at the end %", {"%"}},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatPlaceholders(c.text), c.expected) << c.text;
}

TEST(LanguageModule, DesktopLanguageChoosesTheModule) {
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang, *module;
    } cases[] = {
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", "HalvoRu.dll"},
        {nullptr, nullptr, "de_AT.UTF-8", "en_US.UTF-8", "DozevIr.dll"},
        {nullptr, "en_GB.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", "Halvo.exe"},
        {"de:en", nullptr, nullptr, "en_US.UTF-8", "DozevIr.dll"},
        {"ru", nullptr, nullptr, "C", "Halvo.exe"},  // LANGUAGE counts only with a locale
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "Halvo.exe"},
        {nullptr, nullptr, nullptr, nullptr, "Halvo.exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModuleForLocale(c.language, c.lcAll, c.lcMessages, c.lang), c.module)
            << (c.lang ? c.lang : "(no LANG)");
}

// A store of its own, and the modules found beside the program: tests run
// from the build tree, where the program's folder is not the modules' one,
// so the names are given with their folder.
class LanguageChoice : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/halvo-language-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        setenv("LANG", "ru_RU.UTF-8", 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
    }
    void TearDown() override {
        LanguageModules().Select("Halvo.exe");
        std::filesystem::remove_all(root_);
    }
    static std::string Stored() { return platform::GetProfileString("Settings", "LangDll", "(unset)"); }
    std::string root_;
};

TEST_F(LanguageChoice, FirstStartTakesTheDesktopLanguageAndAStoredValueWins) {
    // The module named by the desktop's language is the bare name; it loads
    // only where the program's folder holds it, so point the value there.
    EXPECT_FALSE(SelectStartupLanguage());  // HalvoRu.dll is not beside the test binary
    EXPECT_EQ(Stored(), "Halvo.exe");       // reset after the failure, shown once

    ASSERT_TRUE(platform::WriteProfileString("Settings", "LangDll", ModulePath("DozevIr")));
    EXPECT_TRUE(SelectStartupLanguage());
    EXPECT_EQ(LoadText(500), "Pause");
    EXPECT_EQ(LoadText(1030), "Dateiname");
    EXPECT_EQ(LanguageModules().CurrentLocale(), "en");  // a path is nobody's known module
}

TEST_F(LanguageChoice, SwitchStoresOnSuccessAndKeepsEverythingOnFailure) {
    ASSERT_TRUE(SwitchLanguage(ModulePath("HalvoRu")));
    EXPECT_EQ(LoadText(1030), "Имя файла");
    EXPECT_EQ(Stored(), ModulePath("HalvoRu"));

    std::string error;
    EXPECT_FALSE(SwitchLanguage(root_ + "/Missing.dll", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(LoadText(1030), "Имя файла");
    EXPECT_EQ(Stored(), ModulePath("HalvoRu"));

    // A library that loads but carries no resources is no language module.
    EXPECT_FALSE(SwitchLanguage(HALVO_FOREIGN_MODULE));

    // Back to the program's own set, and again: both succeed.
    EXPECT_TRUE(SwitchLanguage("Halvo.exe"));
    EXPECT_TRUE(SwitchLanguage("Halvo.exe"));
    EXPECT_EQ(LoadText(1030), "File name");
    EXPECT_EQ(Stored(), "Halvo.exe");
}

}  // namespace
