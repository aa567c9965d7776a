// The main window and the list as a user drives them: rows of a queue file,
// a new download through the sheet, Pause and Start from the keyboard, the
// traffic buttons, the stored window place, close as minimise, SIGTERM.

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"

using testsupport::ms;
using testsupport::WaitUntil;

namespace {

// A failed stat gives -1, so a file that does not exist yet differs from an empty one, which gives
// 0. The waits for a size above 0 therefore sit through both states.
std::int64_t SizeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Bytes the file grows by within the period.
std::int64_t Growth(const std::string& path, ms period) {
    // Blocks for the whole period, so a wait built on it polls no faster than that. A file missing
    // at both readings gives -1 - (-1) = 0, the same as one that stands still; callers first wait
    // until the file has bytes, so that 0 means a stopped transfer.
    const std::int64_t before = SizeOf(path);
    std::this_thread::sleep_for(period);
    return SizeOf(path) - before;
}

// True while process pid has path open.
bool HoldsOpen(pid_t pid, const std::string& path) {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(fd.path(), linkError) == path) return true;
    }
    return false;
}

}  // namespace

TEST_F(DesktopTest, AQueueFileOnTheCommandLineShowsItsRowsInOrder) {
    StartDesktop();
    const std::string queue = desk_.Home() + "/three.dlq";
    const std::vector<std::string> urls{"http://127.0.0.1:9/first.bin", "http://127.0.0.1:9/second.bin",
                                        "http://127.0.0.1:9/third.bin"};
    ASSERT_TRUE(testsupport::WriteFile(queue, QueueText(urls, desk_.Home() + "/", 1)));
    const std::string window = StartHalvo({queue});
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(desk_.WindowName(window), "three.dlq - Halvo");
    // The two ends and one step up from the last row reach all three rows, so a swapped pair or a
    // reversed list fails at least one of the comparisons.
    desk_.Key(window, "ctrl+Home");
    EXPECT_EQ(FocusedRowAddress(window), urls[0]);
    desk_.Key(window, "ctrl+End");
    EXPECT_EQ(FocusedRowAddress(window), urls[2]);
    desk_.Key(window, "Up");
    EXPECT_EQ(FocusedRowAddress(window), urls[1]);
}

TEST_F(DesktopTest, NewDownloadFromTheSheetCompletes) {
    testsupport::NginxServer web;
    const std::string body = web.PutRandomFile("new.bin", 300000);
    ASSERT_TRUE(web.Start());
    const std::string folder = desk_.Home() + "/downloads/";
    ::mkdir(folder.c_str(), 0755);
    // The sheet is given nothing but an address, so the folder has to come from the store. It ends
    // in a slash because the checks below append the file name directly.
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings\\Url]\n\"StoreIn\"=\"" + folder + "\"\n"));
    const std::string window = StartHalvo();
    ASSERT_FALSE(window.empty());
    desk_.Key(window, "alt+n");
    const std::string sheet = desk_.WaitForWindow("^Download settings$");
    ASSERT_FALSE(sheet.empty());
    // Typed without a click or Tab first: this relies on the address field having the focus when
    // the sheet opens.
    desk_.Type(sheet, web.Url("/new.bin"));
    desk_.Key(sheet, "Return");
    EXPECT_TRUE(desk_.WaitForNoWindow("^Download settings$"));
    EXPECT_TRUE(WaitUntil([&] { return testsupport::ReadFile(folder + "new.bin") == body; }, ms(20000)))
        << "size " << SizeOf(folder + "new.bin");
}

TEST_F(DesktopTest, PauseAndStartFromTheKeyboardActOnTheSelectedRow) {
    testsupport::NginxServer web;
    web.PutRandomFile("slow.bin", 4000000);
    web.AddServerConfig("limit_rate 100k;");
    ASSERT_TRUE(web.Start());
    StartDesktop();
    const std::string queue = desk_.Home() + "/slow.dlq";
    const std::string file = desk_.Home() + "/slow.bin";
    ASSERT_TRUE(testsupport::WriteFile(queue, QueueText({web.Url("/slow.bin")}, desk_.Home() + "/")));
    const std::string window = StartHalvo({queue});
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitUntil([&] { return SizeOf(file) > 0; }));
    ASSERT_TRUE(HoldsOpen(desk_.Program().Pid(), file));
    desk_.Key(window, "Home");  // selects the row
    desk_.Key(window, "alt+p");
    // Stopped: the program has closed the partial file and the server has
    // ended the request, so the file cannot grow any more.
    ASSERT_TRUE(WaitUntil([&] {
        return !HoldsOpen(desk_.Program().Pid(), file) && web.AccessLog().find("GET /slow.bin") != std::string::npos;
    })) << web.AccessLog();
    const std::int64_t paused = SizeOf(file);
    EXPECT_GT(paused, 0);
    desk_.Key(window, "alt+s");
    EXPECT_TRUE(WaitUntil([&] { return SizeOf(file) > paused; }));
}

TEST_F(DesktopTest, TheTrafficButtonsSwitchTheMode) {
    testsupport::NginxServer web;
    web.PutRandomFile("big.bin", 40000000);
    web.AddServerConfig("limit_rate 400k;");
    ASSERT_TRUE(web.Start());
    StartDesktop();
    const std::string queue = desk_.Home() + "/big.dlq";
    const std::string file = desk_.Home() + "/big.bin";
    ASSERT_TRUE(testsupport::WriteFile(queue, QueueText({web.Url("/big.bin")}, desk_.Home() + "/")));
    const std::string window = StartHalvo({queue});
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitUntil([&] { return SizeOf(file) > 0; }));
    // A click on a loaded desktop now and then does not reach the toolbar;
    // a mode chosen again stays as it is, so the click is repeated until the
    // file shows the mode.
    const auto button = ToolbarButton(window, 17);  // Suspended mode
    // Suspended: at most the suspended limit (200 b/s) flows once the current second is spent.
    EXPECT_TRUE(WaitUntil([&] {
        return desk_.Click(window, button.first, button.second) && Growth(file, ms(1500)) < 4000;
    }));
    const auto high = ToolbarButton(window, 19);
    EXPECT_TRUE(WaitUntil([&] { return desk_.Click(window, high.first, high.second) && Growth(file, ms(1000)) > 100000; }));
}

TEST_F(DesktopTest, ClosingStoresThePlaceAndTheNextStartRestoresIt) {
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings]\n\"CloseAsMinimize\"=dword:00000000\n"));
    std::string window = StartHalvo();
    ASSERT_FALSE(window.empty());
    // The screen's top-left corner too, where the toolkit believes a new window is.
    for (const auto& [x, y] : {std::pair{"150", "120"}, std::pair{"0", "0"}}) {
        SCOPED_TRACE(std::string("moved to ") + x + "," + y);
        // Asked again until it holds: a window still laying itself out after it
        // was shown may take back its own size once.
        std::optional<testsupport::WindowGeometry> moved;
        ASSERT_TRUE(WaitUntil([&] {
            testsupport::RunCommand("xdotool", {"windowsize", "--sync", window, "700", "420"}, desk_.Env());
            testsupport::RunCommand("xdotool", {"windowmove", "--sync", window, x, y}, desk_.Env());
            return (moved = desk_.Geometry(window)) && moved->width == 700 && moved->height == 420;
        }));
        ASSERT_TRUE(CloseWindow(window));
        EXPECT_EQ(WaitExit(), 0);
        EXPECT_TRUE(desk_.StoreValue("Settings\\WindowPosition", "Right"));

        window = StartHalvo();
        ASSERT_FALSE(window.empty());
        std::optional<testsupport::WindowGeometry> restored;
        EXPECT_TRUE(WaitUntil([&] {
            restored = desk_.Geometry(window);
            return restored && restored->x == moved->x && restored->y == moved->y && restored->width == moved->width &&
                   restored->height == moved->height;
        })) << "moved to " << moved->x << "," << moved->y << " " << moved->width << "x" << moved->height
                      << ", restored at " << (restored ? restored->x : -1) << "," << (restored ? restored->y : -1)
                      << " " << (restored ? restored->width : -1) << "x" << (restored ? restored->height : -1);
    }
}

TEST_F(DesktopTest, CloseAsMinimizeHidesTheWindowAndTheProgramRunsOn) {
    StartDesktop();  // CloseAsMinimize is on by default
    const std::string window = StartHalvo();
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(CloseWindow(window));
    // The close is handled before the hand-off that follows it: still running then.
    EXPECT_TRUE(HandOver("http://127.0.0.1:9/marker.bin"));
    EXPECT_TRUE(desk_.Program().Running());
}

TEST_F(DesktopTest, SigtermSavesTheQueueAndExitsZero) {
    StartDesktop();
    const std::string queue = desk_.Home() + "/kept.dlq";
    ASSERT_TRUE(testsupport::WriteFile(queue, QueueText({"http://127.0.0.1:9/old.bin"}, desk_.Home() + "/", 1)));
    const std::string window = StartHalvo({queue});
    ASSERT_FALSE(window.empty());
    desk_.Key(window, "alt+n");
    const std::string sheet = desk_.WaitForWindow("^Download settings$");
    ASSERT_FALSE(sheet.empty());
    desk_.Type(sheet, "http://127.0.0.1:9/added.bin");
    desk_.Key(sheet, "Return");
    // The signal must not overtake the sheet: the new download has to be taken over before the
    // program is told to end.
    ASSERT_TRUE(desk_.WaitForNoWindow("^Download settings$"));
    ASSERT_EQ(::kill(desk_.Program().Pid(), SIGTERM), 0);
    // An exit code of 0 shows that the program handled the signal and ended by itself. The queue
    // file is read only after that, when its writing is over.
    EXPECT_EQ(WaitExit(), 0);
    const std::string saved = testsupport::ReadFile(queue);
    EXPECT_NE(saved.find("Url=http://127.0.0.1:9/old.bin"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Url=http://127.0.0.1:9/added.bin"), std::string::npos) << saved;
}

// Rows handed over by a second copy and typed into the sheet are in the queue
// file within a tick or two, so a kill -9 right after loses none of them.
TEST_F(DesktopTest, AddedRowsAreInTheQueueFileBeforeAKill) {
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings]\n\"AutoStart\"=dword:00000000\n"));
    const std::string queue = desk_.Home() + "/crash.dlq";
    ASSERT_TRUE(testsupport::WriteFile(queue, QueueText({"http://127.0.0.1:9/old.bin"}, desk_.Home() + "/", 1)));
    const std::string window = StartHalvo({queue});
    ASSERT_FALSE(window.empty());
    std::string list;
    for (int i = 0; i < 500; ++i) list += "http://127.0.0.1:9/handed-" + std::to_string(i) + ".bin\n";
    const std::string lst = desk_.Home() + "/more.lst";
    ASSERT_TRUE(testsupport::WriteFile(lst, list));
    EXPECT_EQ(testsupport::RunCommand(HALVO_PROGRAM, {lst}, desk_.Env(), ms(15000)).exitCode, 0);
    desk_.Key(window, "alt+n");
    const std::string sheet = desk_.WaitForWindow("^Download settings$");
    ASSERT_FALSE(sheet.empty());
    desk_.Type(sheet, "http://127.0.0.1:9/typed.bin");
    desk_.Key(sheet, "Return");
    ASSERT_TRUE(desk_.WaitForNoWindow("^Download settings$"));

    const auto rows = [](const std::string& text) {
        int n = 0;
        for (std::size_t at = text.find("\r\nUrl="); at != std::string::npos; at = text.find("\r\nUrl=", at + 1)) ++n;
        return n;
    };
    std::string saved;
    EXPECT_TRUE(WaitUntil([&] {
        saved = testsupport::ReadFile(queue);
        return rows(saved) == 502 && saved.find("Url=http://127.0.0.1:9/typed.bin\r\n") != std::string::npos;
    })) << rows(saved) << " rows saved";
    ASSERT_EQ(::kill(desk_.Program().Pid(), SIGKILL), 0);
    EXPECT_TRUE(desk_.Program().WaitExit(ms(5000)));
    saved = testsupport::ReadFile(queue);
    EXPECT_EQ(rows(saved), 502);
    EXPECT_NE(saved.find("_IsOk=1\r\nUrl=http://127.0.0.1:9/old.bin\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Url=http://127.0.0.1:9/handed-499.bin\r\n"), std::string::npos);
}

TEST_F(DesktopTest, OwnAdvancedSettingsAreCheckedAndKeptWithTheDownload) {
    StartDesktop();
    const std::string queue = desk_.Home() + "/own.dlq";
    ASSERT_TRUE(testsupport::WriteFile(queue, QueueText({}, desk_.Home() + "/")));
    const std::string window = StartHalvo({queue});
    ASSERT_FALSE(window.empty());
    desk_.Key(window, "alt+n");
    const std::string sheet = desk_.WaitForWindow("^Download settings$");
    ASSERT_FALSE(sheet.empty());
    desk_.Type(sheet, "http://127.0.0.1:9/own.bin");
    // "Use own advanced settings" (the group pages come), the Download page and
    // "Auto-restart download after" (toggled), typed ahead: the new page's Alt
    // key works before the program is idle again.
    desk_.TypeAhead(sheet, "alt+a ctrl+Page_Down alt+r");
    desk_.Key(sheet, "Tab");  // its attempts field
    desk_.Key(sheet, "ctrl+a");
    desk_.Type(sheet, "1000");
    desk_.Key(sheet, "Return");
    // Out of range (0 to 999): refused with the range message, the sheet stays.
    const std::string box = desk_.WaitForWindow("^Halvo$");
    ASSERT_FALSE(box.empty());
    desk_.Key(box, "Return");
    ASSERT_TRUE(desk_.WaitForNoWindow("^Halvo$"));
    EXPECT_FALSE(desk_.FindWindows("^Download settings$").empty());
    desk_.Type(sheet, "7");  // the refused text is selected
    desk_.Key(sheet, "Return");
    ASSERT_TRUE(desk_.WaitForNoWindow("^Download settings$"));
    ASSERT_EQ(::kill(desk_.Program().Pid(), SIGTERM), 0);
    EXPECT_EQ(WaitExit(), 0);
    const std::string saved = testsupport::ReadFile(queue);
    EXPECT_NE(saved.find("Advanced=1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("TryCount=7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Url=http://127.0.0.1:9/own.bin"), std::string::npos) << saved;
}

TEST_F(DesktopTest, AServerThatAsksForALoginGetsItFromTheDialog) {
    testsupport::NginxServer web;
    web.AddBasicAuthLocation("/private/", "anna", "s3cret");
    const std::string body = web.PutRandomFile("private/report.bin", 20000);
    ASSERT_TRUE(web.Start());
    const std::string folder = desk_.Home() + "/downloads/";
    ::mkdir(folder.c_str(), 0755);
    // The attempt with the login follows at once.
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings\\Url]\n\"StoreIn\"=\"" + folder +
                       "\"\n\n[Software\\Korvel\\Halvo\\Settings\\General]\n\"TryDelay\"=dword:00000000\n"));
    const std::string window = StartHalvo();
    ASSERT_FALSE(window.empty());
    desk_.Key(window, "alt+n");
    const std::string sheet = desk_.WaitForWindow("^Download settings$");
    ASSERT_FALSE(sheet.empty());
    // The address carries no login, so the server refuses the first request and the program has to
    // ask.
    desk_.Type(sheet, web.Url("/private/report.bin"));
    desk_.Key(sheet, "Return");
    const std::string login = desk_.WaitForWindow("^Access denied$");
    ASSERT_FALSE(login.empty());
    // A key that comes before the new dialog takes keys is lost: the name is
    // typed again until it reads back whole.
    EXPECT_TRUE(WaitUntil([&] {
        // Selecting everything first makes each try replace what an earlier one left, so a
        // half-received name is not added to.
        desk_.Key(login, "ctrl+a");
        desk_.Type(login, "anna");
        desk_.Key(login, "ctrl+a");
        desk_.Key(login, "ctrl+c");
        return Clipboard() == "anna";
    })) << Clipboard();
    desk_.Key(login, "Tab");
    // Typed only once: the name that read back whole has shown that the dialog takes keys by now.
    desk_.Type(login, "s3cret");
    desk_.Key(login, "Return");
    // Comparing the content, not just the presence of a file, also rules out a saved error page or
    // a partial download.
    EXPECT_TRUE(WaitUntil([&] { return testsupport::ReadFile(folder + "report.bin") == body; }))
        << "size " << SizeOf(folder + "report.bin");
}
