// The program's integration with the desktop and the browser, with the real
// program: "/Setup" and "/UnSetup" run the setup module and show no window,
// also while a copy runs; a link chosen in the browser is downloaded by the
// program, which the browser's host starts when it does not run; from Firefox
// the links reach the copy that runs.
#include <dirent.h>
#include <signal.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/browser_session.h"
#include "tests/support/firefox_session.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"

using testsupport::ms;

namespace {

class IntegrationTest : public DesktopTest {
protected:
    void TearDown() override {
        browser_.Stop();
        firefox_.Stop();
        for (pid_t pid : ProgramsOf(HALVO_PROGRAM, desk_.DataDir())) kill(pid, SIGTERM);
        testsupport::WaitUntil([&] { return ProgramsOf(HALVO_PROGRAM, desk_.DataDir()).empty(); }, ms(10000));
        DesktopTest::TearDown();
    }
    std::string Manifest() const { return desk_.ConfigDir() + "/chromium/NativeMessagingHosts/com.korvel.halvo.json"; }
    // The browser's output without its complaints about the missing session bus.
    std::string BrowserLog() const {
        std::istringstream in(testsupport::ReadFile(desk_.LogDir() + "/chromium.log"));
        std::string line, out;
        while (std::getline(in, line))
            if (line.find("dbus") == std::string::npos) out += line + "\n";
        return out;
    }
    std::string DesktopEntry() const { return desk_.Home() + "/data/applications/halvo.desktop"; }

    // The links page and four files of random bytes on web, which it starts.
    void ServeLinks(testsupport::NginxServer& web, std::uint32_t seed) {
        web.PutFile("links.html", testsupport::kMenuTestPage);
        web.AddServerConfig("location = /report { return 204; }");
        for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"})
            files_[name] = web.PutRandomFile(name, 200000, seed++);
        ASSERT_TRUE(web.Start());
    }
    // The desktop, with a store that names the program and sends new
    // downloads to folder_.
    void StartDesktopDownloadingToAFolder() {
        folder_ = desk_.Home() + "/downloads";
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
        StartDesktop("Halvo Settings Store 1\n\n[Software\\Korvel\\Halvo]\n\"Build\"=dword:0000009d\n\"ExePath\"=\"" +
                     std::string(HALVO_PROGRAM) + "\"\n\n[Software\\Korvel\\Halvo\\Settings\\Url]\n\"StoreIn\"=\"" +
                     folder_ + "/\"\n\n; end\n");
    }
    // The extension's report of its last step ("link"), then every file whole in folder_.
    void ExpectLinksDownloaded(testsupport::NginxServer& web, testsupport::ProcessRunner& browser,
                               const std::function<std::string()>& browserLog) {
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            const std::string log = web.AccessLog();
            return testsupport::Reported(log, "link ") || testsupport::Reported(log, "error ") || !browser.Running();
        }, ms(90000))) << web.AccessLog();
        const std::string log = web.AccessLog();
        EXPECT_TRUE(testsupport::Reported(log, "all true")) << log << browserLog();
        EXPECT_TRUE(testsupport::Reported(log, "link true")) << log;
        // One copy took both hand-offs.
        EXPECT_EQ(ProgramsOf(HALVO_PROGRAM, desk_.DataDir()).size(), 1u);
        EXPECT_FALSE(desk_.WaitForWindow(kMainWindow).empty());
        for (const auto& [name, content] : files_) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(folder_ + "/" + name) == content; },
                                               ms(60000))) << web.AccessLog();
        }
    }

    testsupport::BrowserSession browser_;
    testsupport::FirefoxSession firefox_;
    std::map<std::string, std::string> files_;  // served file name -> its bytes
    std::string folder_;
};

TEST_F(IntegrationTest, SetupSwitchesRunTheModuleWithoutAWindow) {
    StartDesktop();
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {"/Setup"}));
    ASSERT_TRUE(desk_.Program().WaitExit(ms(30000))) << desk_.ProgramLog();
    EXPECT_EQ(desk_.Program().ExitCode(), 0) << desk_.ProgramLog();
    EXPECT_TRUE(desk_.FindWindows("Halvo", false).empty());
    EXPECT_NE(testsupport::ReadFile(DesktopEntry()).find(std::string("Exec=") + HALVO_PROGRAM + " %U"), std::string::npos);
    const auto manifest = nlohmann::json::parse(testsupport::ReadFile(Manifest()), nullptr, false);
    ASSERT_TRUE(manifest.is_object());
    EXPECT_EQ(manifest["path"], std::string(HALVO_BUILD_APP_DIR) + "/ihalvo");
    EXPECT_NE(desk_.StoreText().find("Queue Completed"), std::string::npos);

    // With a copy running, "-UnSetup" still runs (and ends) on its own.
    StartHalvo();
    const auto unsetup = testsupport::RunCommand(HALVO_PROGRAM, {"-UnSetup"}, desk_.Env(), ms(30000));
    EXPECT_EQ(unsetup.exitCode, 0) << unsetup.output;
    EXPECT_FALSE(std::ifstream(DesktopEntry()).good());
    EXPECT_FALSE(std::ifstream(Manifest()).good());
    EXPECT_EQ(desk_.StoreText().find("Queue Completed"), std::string::npos);
    EXPECT_TRUE(desk_.Program().Running());
}

TEST_F(IntegrationTest, SetupSwitchesNeedNoDisplay) {
    StartDesktop();
    testsupport::EnvList noDisplay = desk_.Env();
    for (auto& [name, value] : noDisplay)
        if (name == "DISPLAY") value.clear();
    const auto setup = testsupport::RunCommand(HALVO_PROGRAM, {"/Setup"}, noDisplay, ms(30000));
    EXPECT_EQ(setup.exitCode, 0) << setup.output;
    EXPECT_NE(testsupport::ReadFile(DesktopEntry()).find(" %U\n"), std::string::npos);
    const auto unsetup = testsupport::RunCommand(HALVO_PROGRAM, {"/UnSetup"}, noDisplay, ms(30000));
    EXPECT_EQ(unsetup.exitCode, 0) << unsetup.output;
    EXPECT_FALSE(std::ifstream(DesktopEntry()).good());

    // A program copied away from its setup module says so and fails.
    const std::string alone = desk_.Home() + "/halvo";
    ASSERT_EQ(testsupport::RunCommand("cp", {HALVO_PROGRAM, alone}).exitCode, 0);
    const auto orphan = testsupport::RunCommand(alone, {"/Setup"}, noDisplay, ms(30000));
    EXPECT_EQ(orphan.exitCode, 1) << orphan.output;
    EXPECT_NE(orphan.output.find("Service.dll not found"), std::string::npos) << orphan.output;
}

TEST_F(IntegrationTest, BrowserLinksAreDownloadedByTheProgramItStarts) {
    if (testsupport::FindProgram("chromium").empty()) GTEST_SKIP() << "Debian's chromium is not installed";
    testsupport::NginxServer web;
    ASSERT_NO_FATAL_FAILURE(ServeLinks(web, 1));
    // No copy runs; the host starts the one the store names.
    ASSERT_NO_FATAL_FAILURE(StartDesktopDownloadingToAFolder());
    ASSERT_EQ(testsupport::RunCommand(IHALVO, {"--register"}, desk_.Env()).exitCode, 0);

    const std::string extension = desk_.Home() + "/extension";
    ASSERT_TRUE(testsupport::PrepareMenuTestExtension(std::string(HALVO_BUILD_APP_DIR) + "/extension", extension,
                                                      web.Url("/links.html"), web.Url("/report"), web.Url("/d.bin"),
                                                      {"all", "link"}));
    std::string why;
    ASSERT_TRUE(browser_.Start(extension, desk_.ConfigDir() + "/chromium", desk_.LogDir() + "/chromium.log",
                               desk_.Env(), &why)) << why;
    ExpectLinksDownloaded(web, browser_.Process(), [&] { return BrowserLog(); });
}

TEST_F(IntegrationTest, FirefoxLinksAreDownloadedByTheRunningProgram) {
    if (testsupport::FindProgram("firefox-esr").empty()) GTEST_SKIP() << "Debian's firefox-esr is not installed";
    testsupport::NginxServer web;
    ASSERT_NO_FATAL_FAILURE(ServeLinks(web, 11));
    ASSERT_NO_FATAL_FAILURE(StartDesktopDownloadingToAFolder());
    const pid_t running = StartHalvo().empty() ? -1 : desk_.Program().Pid();
    // The host's manifest for Firefox in the test's home (~/.mozilla).
    ASSERT_EQ(testsupport::RunCommand(IHALVO, {"--register"}, desk_.Env()).exitCode, 0);

    const std::string extension = desk_.Home() + "/extension-firefox";
    ASSERT_TRUE(testsupport::PrepareMenuTestExtension(std::string(HALVO_BUILD_APP_DIR) + "/extension-firefox",
                                                      extension, web.Url("/links.html"), web.Url("/report"),
                                                      web.Url("/d.bin"), {"all", "link"}));
    std::string why;
    ASSERT_TRUE(firefox_.Start(extension, desk_.Home() + "/firefox-profile", desk_.LogDir() + "/firefox.log",
                               desk_.Env(), &why)) << why;
    ExpectLinksDownloaded(web, firefox_.Process(), [&] { return firefox_.Process().LogText().substr(0, 4000); });
    // The copy that ran before took them.
    EXPECT_EQ(ProgramsOf(HALVO_PROGRAM, desk_.DataDir()), std::vector<pid_t>{running});
}

}  // namespace
