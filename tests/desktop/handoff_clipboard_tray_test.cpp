// The running program as other programs reach it: a second copy handing its
// argument over, the clipboard monitor, and the tray icon in a real tray host.

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"

using testsupport::ms;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

constexpr const char* kQuiet =
    "[Software\\Korvel\\Halvo\\Settings]\n\"AutoStart\"=dword:00000000\n\"PasteConfirm\"=dword:00000000\n"
    "\"MonitorClipboard\"=dword:00000001\n\"DisableSounds\"=dword:00000001\n";

}  // namespace

class ReachTest : public DesktopTest {
protected:
    // Puts text on the CLIPBOARD selection: xclip keeps serving it in the
    // foreground until another owner takes over.
    void Copy(const std::string& text) {
        const std::string file = desk_.LogDir() + "/clip-" + std::to_string(++copies_) + ".txt";
        std::ofstream(file) << text;
        clips_.push_back(std::make_unique<testsupport::ProcessRunner>());
        ASSERT_TRUE(clips_.back()->Start(testsupport::FindProgram("xclip"),
                                         {"-selection", "clipboard", "-quiet", "-i", file},
                                         desk_.LogDir() + "/xclip.log", desk_.Env()));
        // Owned once xclip -o reads it back.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return testsupport::RunCommand("xclip", {"-selection", "clipboard", "-o"}, desk_.Env(), ms(3000)).output == text;
        }));
    }
    // The queue as saved: the program saves it at the tick after each change.
    std::string SavedQueue() { return ReadText(desk_.DataDir() + "/Default.dlq"); }
    // The middle of the icon trayer docked, in screen coordinates: its first
    // child window ("0x... (has no name): ()  WxH+x+y  +X+Y"); empty when none.
    std::optional<std::pair<int, int>> TrayIconCentre() {
        for (const std::string& panel : desk_.FindWindows("^panel$", false)) {
            auto tree = testsupport::RunCommand("xwininfo", {"-children", "-id", panel}, desk_.Env());
            std::istringstream lines(tree.output);
            for (std::string line; std::getline(lines, line);) {
                int w, h, x, y, ax, ay;
                std::size_t at = line.find("()");
                if (at == std::string::npos) continue;
                if (std::sscanf(line.c_str() + at + 2, " %dx%d%d%d %d%d", &w, &h, &x, &y, &ax, &ay) == 6 && w > 4)
                    return std::make_pair(ax + w / 2, ay + h / 2);
            }
        }
        return std::nullopt;
    }
    // WM_STATE of a window: "Normal", "Iconic" or "Withdrawn".
    std::string WindowState(const std::string& window) {
        auto out = testsupport::RunCommand("xprop", {"-id", window, "WM_STATE"}, desk_.Env()).output;
        std::size_t at = out.find("window state: ");
        if (at == std::string::npos) return std::string();
        std::size_t end = out.find('\n', at);
        return out.substr(at + 14, end == std::string::npos ? std::string::npos : end - at - 14);
    }
    void TearDown() override {
        DesktopTest::TearDown();
        for (auto& c : clips_) c->Stop(ms(500));
    }
    int copies_ = 0;
    std::vector<std::unique_ptr<testsupport::ProcessRunner>> clips_;
};

TEST_F(ReachTest, ASecondCopyHandsItsUrlOrRelativeListOverAndQuits) {
    testsupport::NginxServer web;
    web.PutRandomFile("one.bin", 3000);
    web.PutRandomFile("two.bin", 5000);
    ASSERT_TRUE(web.Start());
    const std::string out = desk_.Home() + "/downloads/";
    ASSERT_EQ(testsupport::RunCommand("mkdir", {"-p", out}).exitCode, 0);
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings\\Url]\n\"StoreIn\"=\"" + out + "\"\n"));
    const std::string window = StartHalvo();
    ASSERT_FALSE(window.empty());

    // Runs a second copy from folder; true when it ended by itself with status 0, without a window.
    auto secondCopy = [&](const std::string& folder, const std::string& argument) {
        auto r = testsupport::RunCommand("sh", {"-c", "cd \"$0\" && exec \"$1\" \"$2\"", folder, HALVO_PROGRAM, argument},
                                         desk_.Env(), ms(15000));
        return r.exitCode == 0 && desk_.FindWindows(kMainWindow).size() == 1;
    };
    EXPECT_TRUE(secondCopy(desk_.Home(), web.Url("/one.bin")));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ReadText(out + "one.bin").size() == 3000; }, ms(20000)));

    // A list named relative to the second copy's folder reaches the first as a full path.
    const std::string lists = desk_.Home() + "/lists";
    ASSERT_EQ(testsupport::RunCommand("mkdir", {"-p", lists}).exitCode, 0);
    std::ofstream(lists + "/more.lst") << web.Url("/two.bin") << "\n";
    EXPECT_TRUE(secondCopy(lists, "more.lst"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return ReadText(out + "two.bin").size() == 5000; }, ms(20000)));

    // With OneInstance on, any other start quits as well; one window all along.
    EXPECT_TRUE(secondCopy(desk_.Home(), ""));
    EXPECT_TRUE(desk_.Program().Running());
}

TEST_F(ReachTest, TheMonitorAddsCopiedLinksButNotWhatWasThereAtStart) {
    StartDesktop(Store(kQuiet));
    Copy("http://127.0.0.1:9/at-start.zip");
    const std::string window = StartHalvo();
    ASSERT_FALSE(window.empty());
    // The program reads the clipboard when its notice is handled, not when
    // the clipboard changed: each copy is followed by what proves its notice
    // handled before the next copy, either the link in the saved queue or,
    // for a link that must be refused, a hand-off that the program handles
    // after the notice. So every text copied is on the clipboard when its
    // notice is handled, also the one there at the start if a notice comes.
    ASSERT_TRUE(HandOver("http://127.0.0.1:9/marker-1.zip"));
    std::string queue;
    const auto waitQueued = [&](const std::string& name) {
        return testsupport::WaitUntil([&] {
            queue = SavedQueue();
            return queue.find(name) != std::string::npos;
        });
    };
    Copy("http://127.0.0.1:9/first.zip");
    ASSERT_TRUE(waitQueued("first.zip")) << queue;
    Copy("http://127.0.0.1:9/page.HTML");  // an ignored extension
    ASSERT_TRUE(HandOver("http://127.0.0.1:9/marker-2.zip"));
    Copy("  http://127.0.0.1:9/second.zip  \nsecond line");
    ASSERT_TRUE(waitQueued("second.zip")) << queue;
    Copy("http://127.0.0.1:9/first.zip");  // the same link again
    ASSERT_TRUE(HandOver("http://127.0.0.1:9/marker-3.zip"));
    Copy("http://127.0.0.1:9/third.zip");
    ASSERT_TRUE(waitQueued("third.zip")) << queue;
    EXPECT_EQ(Count(queue, "Url=http://127.0.0.1:9/marker-"), 3) << queue;
    EXPECT_EQ(Count(queue, "Url=http://127.0.0.1:9/first.zip"), 1) << queue;
    EXPECT_EQ(Count(queue, "at-start.zip"), 0) << queue;
    EXPECT_EQ(Count(queue, "page.HTML"), 0) << queue;
    EXPECT_EQ(Count(queue, "second line"), 0) << queue;

    // Ctrl+V pastes without the extension filter.
    Copy("http://127.0.0.1:9/page.HTML");
    desk_.Key(window, "ctrl+v");
    EXPECT_TRUE(waitQueued("page.HTML")) << queue;
}

TEST_F(ReachTest, TheTrayIconHidesAndShowsTheWindow) {
    StartDesktop(Store(std::string(kQuiet) + "\"CloseAsMinimize\"=dword:00000001\n"), true);
    const std::string window = StartHalvo();
    ASSERT_FALSE(window.empty());
    // The icon docks into trayer's panel as a child window of its own.
    std::optional<std::pair<int, int>> icon;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (icon = TrayIconCentre()).has_value(); }));

    // The close button hides the window in the tray (close-as-minimise).
    ASSERT_TRUE(CloseWindow(window));  // repeated until the key reaches the window
    EXPECT_TRUE(desk_.WaitForNoWindow(kMainWindow));
    EXPECT_TRUE(desk_.Program().Running());
    // A single click does nothing; a double click on the icon brings the window back.
    auto xdotool = [&](const std::vector<std::string>& args) {
        return testsupport::RunCommand("xdotool", args, desk_.Env()).exitCode == 0;
    };
    // The pointer first goes next to the icon, then onto it, each move waited
    // for, so that every click lands on the icon.
    const std::string x = std::to_string(icon->first), y = std::to_string(icon->second);
    auto click = [&](int times) {
        return xdotool({"mousemove", "--sync", std::to_string(icon->first - 40), std::to_string(icon->second + 40)}) &&
               xdotool({"mousemove", "--sync", x, y}) &&
               xdotool({"click", "--repeat", std::to_string(times), "--delay", "80", "1"});
    };
    EXPECT_TRUE(click(1));
    // Handled before the hand-off that follows it: no window by then.
    ASSERT_TRUE(HandOver("http://127.0.0.1:9/marker.zip"));
    EXPECT_TRUE(desk_.FindWindows(kMainWindow).empty());
    // Under Xvfb a press now and then does not reach the icon: a few tries.
    // Presses that arrive singly never show the window, only two within the
    // double-click time do.
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        std::this_thread::sleep_for(ms(600));  // past the double-click time
        EXPECT_TRUE(click(2));
        shown = !desk_.WaitForWindow(kMainWindow, ms(2000)).empty();
    }
    EXPECT_TRUE(shown);
}

TEST_F(ReachTest, WithoutATrayClosingMinimisesInsteadOfHiding) {
    StartDesktop(Store(std::string(kQuiet) + "\"CloseAsMinimize\"=dword:00000001\n"));
    const std::string window = StartHalvo();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(CloseWindow(window));  // repeated until the key reaches the window
    // Minimised (iconic), still a window the desktop can give back, not withdrawn.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return WindowState(window) == "Iconic"; }))
        << WindowState(window);
    EXPECT_TRUE(desk_.Program().Running());
    testsupport::RunCommand("xdotool", {"windowactivate", window}, desk_.Env());
    EXPECT_FALSE(desk_.WaitForWindow(kMainWindow).empty());
}
