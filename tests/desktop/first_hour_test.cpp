// A new user's first hour with the real program, at scale factors 1 and 2:
// the first window's size, a download saved into the desktop's download
// folder, the same row after a restart from another folder, the row pictures
// drawn at the window's scale, no assertion dialog, the place restored.
#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <map>
#include <sstream>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"

using testsupport::ms;

namespace {

struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

class FirstHourTest : public DesktopTest, public ::testing::WithParamInterface<int> {
protected:
    int Scale() const { return GetParam(); }
    std::string DumpPath() const { return desk_.LogDir() + "/ui-texts.txt"; }
    std::string Dump() const { return testsupport::ReadFile(DumpPath()); }
    // Starts the program in folder (so a relative folder would land there), with args.
    std::string StartIn(const std::string& folder, const std::vector<std::string>& args) {
        mkdir(folder.c_str(), 0700);
        std::remove(DumpPath().c_str());
        std::string command = "cd '" + folder + "' && exec " + HALVO_PROGRAM;
        for (const std::string& a : args) command += " '" + a + "'";
        EXPECT_TRUE(desk_.StartProgram("/bin/sh", {"-c", command},
                                       {{"GDK_SCALE", std::to_string(Scale())}, {"HALVO_TEST_UI_DUMP", DumpPath()}}));
        const std::string window = desk_.WaitForWindow(kMainWindow);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Dump().find("\nplace\t") != std::string::npos; }))
            << desk_.ProgramLog();
        return window;
    }
    Place DumpedPlace() const {
        Place p;
        const std::string dump = Dump();
        const std::size_t at = dump.find("\nplace\t");
        if (at != std::string::npos) std::istringstream(dump.substr(at + 7)) >> p.x >> p.y >> p.width >> p.height;
        return p;
    }
    // The texts of the dumped row whose file name is name, by column title.
    std::map<std::string, std::string> DumpedRow(const std::string& name) const {
        return DumpedRowOf(Dump(), name);
    }
    void ExpectNoAssertion() {
        EXPECT_TRUE(desk_.FindWindows("^halvo$").empty()) << "a dialog of the toolkit is up";
        EXPECT_EQ(desk_.ProgramLog().find("assert \""), std::string::npos) << desk_.ProgramLog();
    }
    void ExpectRowPictures() {
        EXPECT_NE(Dump().find("rows\t27\n"), std::string::npos) << Dump();
        const std::string pixels = Scale() == 2 ? "64x26" : "32x13";
        EXPECT_NE(Dump().find("rowpixels\t" + pixels + "\n"), std::string::npos) << Dump();
    }
    int StoredInt(const char* name) const {
        return std::atoi(desk_.StoreValue("Settings\\WindowPosition", name).value_or("0").c_str());
    }
};

TEST_P(FirstHourTest, DownloadFolderRestartAndWindowPlace) {
    testsupport::NginxServer web;
    const std::string body = web.PutRandomFile("a.bin", 300000);
    // The server's date, which the local file gets when it is complete.
    const struct utimbuf stamp {1000000000, 1000000000};
    ASSERT_EQ(utime((web.Root() + "/a.bin").c_str(), &stamp), 0);
    ASSERT_TRUE(web.Start());
    StartDesktop();
    const int screenWidth = 1280 / Scale(), screenHeight = 800 / Scale();  // logical pixels

    // The first start: a useful size, on the screen; a link handed to it (as
    // the launcher and the browser do) goes to ~/Downloads.
    std::string window = StartIn(desk_.Home() + "/first", {});
    ASSERT_FALSE(window.empty());
    const auto handed = testsupport::RunCommand("/bin/sh", {"-c", "cd / && exec " + std::string(HALVO_PROGRAM) + " " +
                                                                      web.Url("/a.bin")},
                                                desk_.Env(), ms(30000));
    ASSERT_EQ(handed.exitCode, 0) << handed.output;
    const Place first = DumpedPlace();
    EXPECT_GE(first.width, screenWidth * 6 / 10) << Dump();
    EXPECT_GE(first.height, screenHeight * 6 / 10) << Dump();
    EXPECT_LE(first.width, screenWidth);
    EXPECT_LE(first.height, screenHeight);
    if (Scale() == 1) {
        EXPECT_LE(first.width, screenWidth * 3 / 4);
    }
    // The toolkit's logical pixels are Scale() pixels of the screen each.
    const auto shown = desk_.Geometry(window);
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->width, first.width * Scale(), 16 * Scale());
    ExpectRowPictures();
    // A new download's sheet shows that folder (URL, Info, then the folder).
    desk_.Key(window, "alt+n");
    const std::string sheet = desk_.WaitForWindow("^Download settings$");
    ASSERT_FALSE(sheet.empty());
    for (const char* key : {"Tab", "Tab", "ctrl+a", "ctrl+c"}) desk_.Key(sheet, key);
    std::string folder;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return (folder = Clipboard()).find('/') == 0; })) << folder;
    EXPECT_EQ(folder, desk_.Home() + "/Downloads/");
    desk_.Key(sheet, "Escape");
    ASSERT_TRUE(desk_.WaitForNoWindow("^Download settings$"));

    const std::string saved = desk_.Home() + "/Downloads/a.bin";
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        struct stat st {};
        return stat(saved.c_str(), &st) == 0 && st.st_size == 300000 && st.st_mtime == 1000000000;
    }, ms(30000))) << desk_.ProgramLog();
    EXPECT_EQ(testsupport::ReadFile(saved), body);
    ExpectNoAssertion();
    ASSERT_EQ(::kill(desk_.Program().Pid(), SIGTERM), 0);
    ASSERT_EQ(WaitExit(), 0) << desk_.ProgramLog();
    const std::string queue = testsupport::ReadFile(desk_.DataDir() + "/Default.dlq");
    EXPECT_NE(queue.find("StoreIn=" + desk_.Home() + "/Downloads/\r\n"), std::string::npos) << queue;
    const int storedWidth = StoredInt("Right") - StoredInt("Left");
    const int storedHeight = StoredInt("Bottom") - StoredInt("Top");
    EXPECT_NEAR(storedWidth, first.width, 2);

    // A new start from another folder shows the same finished row, the same place.
    window = StartIn(desk_.Home() + "/second", {});
    ASSERT_FALSE(window.empty());
    const auto row = DumpedRow("a.bin");
    EXPECT_FALSE(row.empty()) << Dump();
    EXPECT_EQ(row.count("Size") ? row.at("Size") : "", row.count("Downloaded") ? row.at("Downloaded") : "-")
        << Dump();
    EXPECT_NE(row.count("Size") ? row.at("Size") : " ", " ") << Dump();
    EXPECT_EQ(row.count("%") ? row.at("%") : "", "100") << Dump();
    EXPECT_EQ(row.count("Attempt") ? row.at("Attempt").substr(0, 2) : "", "1/") << Dump();
    const Place second = DumpedPlace();
    EXPECT_EQ(second.width, storedWidth) << Dump();
    EXPECT_EQ(second.height, storedHeight) << Dump();
    ExpectRowPictures();
    const std::string shot = desk_.LogDir() + "/second-start.png";
    desk_.Screenshot(shot);
    ExpectNoAssertion();
    // Nothing was fetched again, into this folder or anywhere.
    struct stat st {};
    EXPECT_NE(stat((desk_.Home() + "/second/a.bin").c_str(), &st), 0);
    const std::string requests = web.AccessLogWith("/a.bin");
    std::size_t gets = 0;
    for (std::size_t at = requests.find("GET /a.bin"); at != std::string::npos; at = requests.find("GET /a.bin", at + 1))
        ++gets;
    EXPECT_EQ(gets, 1u) << requests;
    if (const char* keep = std::getenv("HALVO_TEST_KEEP_SHOTS"))
        testsupport::RunCommand("cp", {shot, std::string(keep) + "/first-hour-scale" + std::to_string(Scale()) + ".png"});
}

INSTANTIATE_TEST_SUITE_P(Scale, FirstHourTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

}  // namespace
