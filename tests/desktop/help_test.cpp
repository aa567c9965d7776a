// Help -> Contents of the real program: F1 and the toolbar's help button open
// the manual that ships with the program, in the desktop's handler of HTML,
// in the language of the window; and the manuals quote the window's texts.

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "resources/language_module.h"
#include "resources/string_table.h"

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

using testsupport::ms;

namespace {

// The manuals as the build tree ships them (the installed ones lie beside bin/ alike).
std::string ShippedManual(const std::string& file) {
    return std::filesystem::weakly_canonical(HALVO_BUILD_APP_DIR "/../share/halvo/help/" + file).string();
}

struct ManualCase {
    const char* langDll;  // the stored language module
    const char* manual;   // the file Help opens
    const char* lang;     // its lang attribute
    std::vector<const char*> topics;
};

class HelpManualTest : public DesktopTest, public ::testing::WithParamInterface<ManualCase> {
protected:
    // A desktop handler of files that records what it is asked to open.
    void SetUp() override {
        ASSERT_TRUE(testsupport::WriteFile(bin_ / "xdg-open", "#!/bin/sh\necho \"$@\" >> " + opened() + "\n"));
        chmod((bin_ / "xdg-open").c_str(), 0755);
    }
    std::string opened() const { return bin_ / "opened.txt"; }
    // F1 in the program's window, started in the language of langDll; what the handler was given.
    std::string PressF1(const std::string& program, const std::string& langDll) {
        StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings]\n\"LangDll\"=\"" + langDll + "\"\n"));
        EXPECT_TRUE(desk_.StartProgram(program, {}, {{"PATH", bin_.Path() + ":" + std::getenv("PATH")}}));
        const std::string window = desk_.WaitForWindow(kMainWindow);
        if (window.empty()) return "no window: " + desk_.ProgramLog();
        EXPECT_TRUE(desk_.Key(window, "F1"));
        std::string manual;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !(manual = testsupport::ReadFile(opened())).empty(); }))
            << desk_.ProgramLog();
        return manual;
    }
    testsupport::TempDir bin_{"halvo-help-bin"};
};

TEST_P(HelpManualTest, F1OpensTheManualOfTheLanguageInForce) {
    EXPECT_EQ(PressF1(HALVO_PROGRAM, GetParam().langDll), ShippedManual(GetParam().manual) + "\n");
    const std::string page = testsupport::ReadFile(ShippedManual(GetParam().manual));
    EXPECT_NE(page.find(std::string("<html lang=\"") + GetParam().lang + "\">"), std::string::npos);
    // Every section of the English manual, under the same anchors.
    for (const char* section : {"adding", "queue", "traffic", "resume", "notices", "options", "languages",
                                "console", "browser", "files"})
        EXPECT_NE(page.find(std::string("<h2 id=\"") + section + "\">"), std::string::npos) << section;
    for (const char* topic : GetParam().topics) EXPECT_NE(page.find(topic), std::string::npos) << topic;
    // The stylesheets it links ship beside it.
    static const std::regex link("<link rel=\"stylesheet\" href=\"([^\"]+)\">");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(std::filesystem::exists(ShippedManual((*it)[1].str()))) << (*it)[1].str();
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpManualTest,
                         ::testing::Values(ManualCase{"Halvo.exe", "index.html", "en",
                                                      {"Adding downloads", "Traffic modes", "Resume and rollback",
                                                       "halvo-get", "The options pages", "The browser extension"}},
                                           ManualCase{"HalvoRu.dll", "index.ru.html", "ru",
                                                      {"Добавление загрузок", "Режимы трафика", "Докачка и откат",
                                                       "halvo-get", "Страницы настроек", "Расширение для браузера"}},
                                           ManualCase{"DozevIr.dll", "index.de.html", "de",
                                                      {"Downloads hinzufügen", "Verkehrsmodi",
                                                       "Fortsetzen und Rücksetzen", "halvo-get",
                                                       "Die Seiten der Einstellungen", "Die Browser-Erweiterung"}}),
                         [](const auto& info) { return std::string(info.param.lang); });

// A language whose manual is not installed gets the English one: a copy of
// the program and the Russian module with the English manual alone.
TEST_F(HelpManualTest, ALanguageWithoutAManualOpensTheEnglishOne) {
    testsupport::TempDir tree("halvo-help-tree");
    std::filesystem::create_directories(tree / "app");
    std::filesystem::create_directories(tree / "share/halvo/help");
    for (const std::string file : {"halvo", "HalvoRu.so"}) {
        // A hard link where the folders share a file system, else a copy.
        const std::string from = HALVO_BUILD_APP_DIR "/" + file, to = tree / ("app/" + file);
        std::error_code linked;
        std::filesystem::create_hard_link(from, to, linked);
        if (linked) {
            ASSERT_TRUE(std::filesystem::copy_file(from, to));
        }
    }
    std::filesystem::copy_file(ShippedManual("index.html"), tree / "share/halvo/help/index.html");
    const std::string manual = PressF1(tree / "app/halvo", "HalvoRu.dll");
    EXPECT_EQ(manual, std::filesystem::weakly_canonical(tree / "share/halvo/help/index.html").string() + "\n");
}

}  // namespace

namespace {

// The names of menu items, commands, pages and options that a manual quotes
// (as <b>NAME</b>) are the texts the window shows in that language: a text
// of the language's module without its mnemonic "&", the key after "\t" and
// a trailing "...", or the first words of one ("Auto save queue" for "Auto
// save queue every").
class ModuleTexts {
public:
    explicit ModuleTexts(const ResourceTables& tables) {
        for (const StringEntry& s : tables.strings) {
            std::istringstream parts(s.text);
            for (std::string part; std::getline(parts, part);) Add(part);  // "prompt\ntip"
        }
        for (const MenuResource& menu : tables.menus)
            for (const MenuEntry& entry : menu.entries)
                if (entry.text) Add(entry.text);
        for (const DialogResource& dialog : tables.dialogs) {
            Add(dialog.caption);
            for (const DialogItem& item : dialog.items) Add(item.text);
        }
    }
    bool Shows(const std::string& name) const {
        for (auto it = texts_.lower_bound(name); it != texts_.end() && it->rfind(name, 0) == 0; ++it)
            if (it->size() == name.size() || (*it)[name.size()] == ' ') return true;
        return false;
    }

private:
    void Add(std::string text) {
        text = text.substr(0, text.find('\t'));
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '&' && i + 1 < text.size()) ++i;  // the mnemonic's mark; "&&" is one "&"
            plain += text[i];
        }
        if (plain.size() >= 3 && plain.compare(plain.size() - 3, 3, "...") == 0) plain.resize(plain.size() - 3);
        texts_.insert(plain);
    }
    std::set<std::string> texts_;
};

// The <b>...</b> of a page, "&amp;" read as "&".
std::vector<std::string> QuotedNames(const std::string& page) {
    std::vector<std::string> names;
    static const std::regex bold("<b>([^<]*)</b>");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), bold); it != std::sregex_iterator(); ++it)
        names.push_back(std::regex_replace((*it)[1].str(), std::regex("&amp;"), "&"));
    return names;
}

struct NamesCase {
    const char* lang;
    const char* manual;
    const char* module;  // file in the program's folder, "" for the program's own set
};

class ManualNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ManualNamesTest, EveryQuotedNameIsATextOfTheLanguageModule) {
    const ResourceTables* tables = nullptr;
    const ResourceTables english{EnglishStringTable(), EnglishMenus(), {}, {}, EnglishDialogs(), {}, {}};
    void* library = nullptr;
    if (*GetParam().module) {
        library = dlopen((HALVO_BUILD_APP_DIR "/" + std::string(GetParam().module)).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        tables = static_cast<const ResourceTables*>(dlsym(library, kLanguageTablesSymbol));
        ASSERT_NE(tables, nullptr);
    } else {
        tables = &english;
    }
    const ModuleTexts texts(*tables);
    const std::vector<std::string> names = QuotedNames(testsupport::ReadFile(ShippedManual(GetParam().manual)));
    EXPECT_FALSE(names.empty());
    for (const std::string& name : names) EXPECT_TRUE(texts.Shows(name)) << GetParam().manual << ": <b>" << name << "</b>";
    if (library) dlclose(library);
}

INSTANTIATE_TEST_SUITE_P(Languages, ManualNamesTest,
                         ::testing::Values(NamesCase{"en", "index.html", ""},
                                           NamesCase{"ru", "index.ru.html", "HalvoRu.so"},
                                           NamesCase{"de", "index.de.html", "DozevIr.so"}),
                         [](const auto& info) { return std::string(info.param.lang); });

// The check itself: a name that no text of the module begins with fails.
TEST(ManualNames, AMisquotedNameIsNotATextOfTheModule) {
    const ResourceTables english{EnglishStringTable(), EnglishMenus(), {}, {}, EnglishDialogs(), {}, {}};
    const ModuleTexts texts(english);
    for (const char* shown : {"Import list", "Auto save queue", "Open", "Limits", "Paste URL"})
        EXPECT_TRUE(texts.Shows(shown)) << shown;
    for (const char* wrong : {"Import lis", "Auto saves queue", "Import List", "Programm options", "Limit"})
        EXPECT_FALSE(texts.Shows(wrong)) << wrong;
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
