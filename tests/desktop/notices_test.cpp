// Desktop notifications of the real program, on a session bus of the test's
// own with a notification server that records what it is sent: a download
// that ends Ok or in Error and the queue once done are noticed while the
// window is not in front (and not while it is), and an action picked on a
// notice opens the file through the desktop's handler.

#include <sys/stat.h>

#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/notification_server.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

using testsupport::ms;
using testsupport::ReceivedNotice;

namespace {

class NoticesDesktopTest : public DesktopTest {
protected:
    testsupport::NotificationServer bus_;
    testsupport::NginxServer web_;
    testsupport::TempDir out_{"halvo-notices-out"};
    testsupport::TempDir bin_{"halvo-notices-bin"};

    // The desktop's handler of files: records what it is asked to open.
    std::string FakeOpener() {
        const std::string script = bin_ / "xdg-open";
        testsupport::WriteFile(script, "#!/bin/sh\necho \"$@\" >> " + (bin_ / "opened.txt") + "\n");
        chmod(script.c_str(), 0755);
        return bin_ / "opened.txt";
    }
    std::vector<ReceivedNotice> WaitForNotices(std::size_t count) {
        std::vector<ReceivedNotice> notices;
        testsupport::WaitUntil([&] { return (notices = bus_.Notices()).size() >= count; });
        return notices;
    }
};

TEST_F(NoticesDesktopTest, AnEndedDownloadAndTheDoneQueueAreNoticedOnlyWithTheWindowAway) {
    ASSERT_TRUE(bus_.Start()) << bus_.LogText();
    web_.PutFile("ok.bin", "hello notices");
    ASSERT_TRUE(web_.Start());
    const std::string opened = FakeOpener();
    const std::string folder = out_.Path() + "/";
    StartDesktop(Store("[Software\\Korvel\\Halvo\\Settings\\Url]\n\"StoreIn\"=\"" + folder + "\"\n"));
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {},
                                   {{"DBUS_SESSION_BUS_ADDRESS", bus_.Address()},
                                    {"PATH", bin_.Path() + ":" + std::getenv("PATH")}}));
    const std::string window = desk_.WaitForWindow(kMainWindow);
    ASSERT_FALSE(window.empty()) << desk_.ProgramLog();

    // In front: the download ends without a notice.
    ASSERT_TRUE(desk_.Key(window, "ctrl+a"));  // the window has the focus
    ASSERT_TRUE(HandOver(web_.Url("/ok.bin")));
    // Ended Ok once the queue says so; an empty list handed over after that
    // has come through the program's events after the end's.
    const std::string queue = desk_.DataDir() + "/Default.dlq";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(queue).find("_IsOk=1") != std::string::npos; }))
        << testsupport::ReadFile(queue);
    const std::string empty = out_ / "empty.lst";
    ASSERT_TRUE(testsupport::WriteFile(empty, ""));
    ASSERT_TRUE(HandOver(empty));
    EXPECT_TRUE(bus_.Notices().empty()) << bus_.Notices().front().summary;

    // Away (minimised): an Ok, an Error with its reason, then the queue done.
    ASSERT_EQ(testsupport::RunCommand("xdotool", {"windowminimize", "--sync", window}, desk_.Env()).exitCode, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return desk_.ActiveWindow() != window; }));
    web_.PutFile("second.bin", "second file");
    // Both in one list, so that they run together and the queue is done once.
    const std::string list = out_ / "two.lst";
    ASSERT_TRUE(testsupport::WriteFile(list, web_.Url("/second.bin") + "\n" + web_.Url("/missing.bin") + "\n"));
    ASSERT_TRUE(HandOver(list));
    std::vector<ReceivedNotice> notices = WaitForNotices(3);
    std::string all;
    for (const ReceivedNotice& n : notices) all += n.summary + " | " + n.body + "\n";
    ASSERT_GE(notices.size(), 3u) << all;
    std::map<std::string, ReceivedNotice> bySummary;
    for (const ReceivedNotice& n : notices) bySummary[n.summary] = n;
    ASSERT_EQ(bySummary.count("Download finished"), 1u);
    ASSERT_EQ(bySummary.count("Download failed"), 1u);
    ASSERT_EQ(bySummary.count("The queue is done"), 1u);
    const ReceivedNotice ok = bySummary["Download finished"];
    EXPECT_EQ(ok.body, "second.bin");
    EXPECT_EQ(ok.appName, "Halvo");
    EXPECT_EQ(ok.desktopEntry, "halvo");
    EXPECT_EQ(ok.actions, (std::vector<std::string>{"default", "Halvo", "open", "Open", "folder", "Open folder"}));
    // The reason in the log's words, after the file's name.
    const std::string failed = bySummary["Download failed"].body;
    EXPECT_EQ(failed.rfind("missing.bin: ", 0), 0u) << failed;
    EXPECT_NE(failed.find("404"), std::string::npos) << failed;
    EXPECT_NE(bySummary["The queue is done"].body.find("1 failed"), std::string::npos);

    // "Open" on the notice opens the downloaded file.
    ASSERT_TRUE(bus_.InvokeAction(ok.id, "open"));
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        return testsupport::ReadFile(opened).find(folder + "second.bin") != std::string::npos;
    })) << testsupport::ReadFile(opened);
}

}  // namespace
