// The language modules as built, and the choice of the module at start-up and
// at run time.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/language/language_modules.h"
#include "app/language/module_check.h"
#include "platform/library.h"
#include "platform/profile.h"
#include "resources/command_ids.h"
#include "resources/key_tables.h"
#include "resources/language_module.h"
#include "resources/strings.h"

namespace {

// Checks the built language modules against the English set, and the rules by which one of them is
// chosen. Some tests open the libraries directly or give CompareWithEnglish small tables made on
// the spot; the picture lookup test installs such a table with SetCurrentResources; the
// LanguageChoice tests go through SelectStartupLanguage and SwitchLanguage with a settings store
// in a temporary folder. The resources in use are shared by the whole process, so a test that
// changes them must put the program's own set back before it ends.
const char* const kModules[] = {"HalvoRu", "DozevIr"};

// HALVO_MODULE_DIR must be defined when this is compiled. The files end in .so here, while
// ModuleForLocale gives names ending in .dll.
std::string ModulePath(const std::string& name) { return std::string(HALVO_MODULE_DIR) + "/" + name + ".so"; }

TEST(LanguageModule, EachLoadsAnswersItsBuildAndMirrorsTheEnglishSet) {
    for (const char* name : kModules) {
        SCOPED_TRACE(name);
        std::string error;
        auto library = platform::Library::Open(ModulePath(name), &error);
        ASSERT_TRUE(library) << error;
        auto build = library->Function<int (*)()>(kLanguageBuildSymbol);
        ASSERT_TRUE(build);
        // Has to move with the program's build number, which the trace tests spell out too, as
        // "build 157".
        EXPECT_EQ(build(), 157);
        // The tables lie inside the loaded library, so library must stay in scope until the
        // comparison is done.
        const auto* tables = static_cast<const ResourceTables*>(library->Symbol(kLanguageTablesSymbol));
        ASSERT_TRUE(tables);
        // One failure per difference, so a single run lists everything a translator has to mend.
        for (const std::string& problem : CompareWithEnglish(*tables)) ADD_FAILURE() << problem;
    }
}

TEST(LanguageModule, PlaceholdersAreComparedByLengthAndKind) {
    // A printf-style call takes its arguments by length and kind, so a translation must keep this
    // list and its order. Flags and width do not matter: %-8lld gives "lld". %% takes no argument
    // and gives nothing, and a lone % at the end gives "%", so it still differs from a text
    // without a format.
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

TEST(LanguageModule, AFileFilterMustKeepTheEnglishPatterns) {
    // Names may be translated; a changed pattern hides files the program reads.
    const StringEntry strings[] = {
        {1045, "Listen|*.lst;*.meta4;*.metalink;*.md5;*.sha1;*.sha256;*.sha512;*SUMS|URL-Listen|*.lst|"
               "Summen|*.md5;*.sha1;*.sha256;*.sha512;*SUMS|Metalinks|*.meta4|Alle|*.*||"},
        {1059, "Halvo-Dateien|*.dlq|URL-Listen|*.lst|Alle Dateien|*.*||"},
    };
    ResourceTables tables{};
    tables.strings = strings;
    std::vector<std::string> filters;
    // The tables hold just two strings and nothing else, so other differences may be reported as
    // well; those about file patterns are the ones counted. Both strings have German names, but
    // only 1045 departs from the English patterns.
    for (const std::string& p : CompareWithEnglish(tables))
        if (p.find("file patterns") != std::string::npos) filters.push_back(p);
    ASSERT_EQ(filters.size(), 1u) << ::testing::PrintToString(filters);
    EXPECT_TRUE(filters[0].starts_with("string 1045: ")) << filters[0];
}

TEST(LanguageModule, DesktopLanguageChoosesTheModule) {
    // A null pointer stands for an unset variable. LC_ALL beats LC_MESSAGES, which beats LANG:
    // en_GB in LC_ALL gives the program's own set although the other two say ru_RU. LANGUAGE
    // "de:en" goes before LANG en_US. The country does not matter (de_AT gives the German module),
    // and a language without a module, such as ja_JP, falls back to Halvo.exe.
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

// The size a PNG's header gives, {0, 0} when it is no PNG.
std::pair<unsigned, unsigned> PngSize(const ImageData& data) {
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type, then width and
    // height. The size is tested first, so neither the comparison nor the reads below run past the
    // data.
    if (data.size < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), data.bytes)) return {0, 0};
    // PNG numbers have their highest byte first: 0, 0, 1, 0xB0 is 432. Each byte is made unsigned
    // before the shift, because 0x80 or more shifted by 24 would not fit an int.
    auto word = [&](std::size_t at) {
        return unsigned(data.bytes[at]) << 24 | unsigned(data.bytes[at + 1]) << 16 | unsigned(data.bytes[at + 2]) << 8 |
               unsigned(data.bytes[at + 3]);
    };
    return {word(16), word(20)};
}

TEST(EnglishPictures, EveryPictureTheWindowsShowIsThereInItsShape) {
    for (unsigned id : {res::kMainMenu, res::kDocumentIcon, res::kLogWindowIcon, res::kTrayWorkingIcon,
                        res::kTrayIdleIcon, res::kTrayErrorIcon}) {
        const ImageResource* icon = EnglishResources().FindIcon(id);
        ASSERT_NE(icon, nullptr) << "icon " << id;
        ASSERT_FALSE(icon->images.empty());
        for (const ImageData& image : icon->images) {
            const auto [w, h] = PngSize(image);
            // Data that is no PNG comes back as 0 x 0, which is square, so the width is tested as
            // well.
            EXPECT_TRUE(w > 0 && w == h) << "icon " << id << ": " << w << " x " << h;
        }
    }
    unsigned buttons = 0;
    // Zero entries in the toolbar table are no commands and have no picture in the strip, so they
    // are not counted.
    for (unsigned command : keys::kMainToolbar) buttons += command != 0;
    struct Strip {
        unsigned id, width, height;
    } strips[] = {{res::kMainMenu, 16 * buttons, 15}, {res::kRowImages, 27 * 32, 13}, {res::kLogKindImages, 7 * 13, 13}};
    for (const Strip& s : strips) {
        const ImageResource* bitmap = EnglishResources().FindBitmap(s.id);
        ASSERT_NE(bitmap, nullptr) << "bitmap " << s.id;
        ASSERT_FALSE(bitmap->images.empty());
        // Image n of a bitmap is the strip at n times its size: the row images are 864 x 13 at
        // scale 1 and 1728 x 26 at scale 2.
        for (std::size_t scale = 1; scale <= bitmap->images.size(); ++scale)
            EXPECT_EQ(PngSize(bitmap->images[scale - 1]), std::make_pair(s.width * unsigned(scale), s.height * unsigned(scale)))
                << "bitmap " << s.id << " at scale " << scale;
    }
}

TEST(EnglishPictures, AModuleIsAskedFirstAndWhatItLacksComesFromTheProgram) {
    // No real picture is needed, as the test compares addresses and never decodes the bytes.
    static const unsigned char kOwn[] = {1, 2, 3};
    const ImageData own[] = {{kOwn, sizeof kOwn}};
    const ImageResource icons[] = {{res::kTrayErrorIcon, own}};
    ResourceTables tables{};
    tables.icons = icons;
    const CStringTableModule module(tables);
    SetCurrentResources(&module);
    const ImageResource* error = LoadIcon(res::kTrayErrorIcon);
    const ImageResource* idle = LoadIcon(res::kTrayIdleIcon);
    const ImageResource* rows = LoadBitmap(res::kRowImages);
    // Done before the first ASSERT, which would leave the function at once and keep the current
    // resources pointing at a module that no longer exists.
    SetCurrentResources(nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->images.data(), own);
    EXPECT_EQ(idle, EnglishResources().FindIcon(res::kTrayIdleIcon));
    // Two null pointers would also pass the comparison above.
    EXPECT_NE(idle, nullptr);
    EXPECT_EQ(rows, EnglishResources().FindBitmap(res::kRowImages));
    EXPECT_NE(rows, nullptr);
    EXPECT_EQ(LoadIcon(999), nullptr);
}

TEST(EnglishPictures, TheCheckLetsAModuleGoWithoutPicturesButRefusesNumbersTheProgramLacks) {
    // Empty tables lack all the strings too, so only problems that begin with a picture kind are
    // kept.
    auto pictureProblems = [](const ResourceTables& tables) {
        std::vector<std::string> found;
        for (const std::string& p : CompareWithEnglish(tables))
            if (p.starts_with("icon") || p.starts_with("bitmap")) found.push_back(p);
        return found;
    };
    ResourceTables tables{};
    EXPECT_EQ(pictureProblems(tables), std::vector<std::string>{});
    static const unsigned char kOwn[] = {1};
    const ImageData own[] = {{kOwn, sizeof kOwn}};
    // The idle icon is known to the English set and passes; 999 is there to be refused.
    const ImageResource icons[] = {{res::kTrayIdleIcon, own}, {999, own}};
    const ImageResource bitmaps[] = {{137, own}};
    tables.icons = icons;
    tables.bitmaps = bitmaps;
    EXPECT_EQ(pictureProblems(tables),
              (std::vector<std::string>{"icon 999 not in the English set", "bitmap 137 not in the English set"}));
}

// A store of its own, and the modules found beside the program: tests run
// from the build tree, where the program's folder is not the modules' one,
// so the names are given with their folder.
class LanguageChoice : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the real name in place of the X's.
        char tmpl[] = "/tmp/halvo-language-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        setenv("LANG", "ru_RU.UTF-8", 1);
        // These three would win over LANG, so values from the user's desktop must not reach the
        // test.
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
    }
    void TearDown() override {
        // The chosen module outlives the fixture, so the next test would otherwise start with
        // foreign texts.
        LanguageModules().Select("Halvo.exe");
        std::filesystem::remove_all(root_);
    }
    // The default is no module name, so a missing value cannot be mistaken for a stored one.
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
