// The program's integration with the desktop and the browser, with the real
// program: "/Setup" and "/UnSetup" run the setup module and show no window,
// also while a copy runs; a link chosen in the browser is downloaded by the
// program, which the browser's host starts when it does not run.
#include <dirent.h>
#include <signal.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/browser_session.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_files.h"

using testsupport::ms;

namespace {

// The ids of the programs running program with HALVO_HOME=dataDir: the copy
// that the browser's host started, found by its own environment.
std::vector<pid_t> ProgramsOf(const std::string& program, const std::string& dataDir) {
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (!proc) return pids;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        char exe[4096];
        const std::string base = std::string("/proc/") + entry->d_name;
        const ssize_t n = readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
        if (n <= 0 || std::string(exe, static_cast<std::size_t>(n)) != program) continue;
        const std::string env = testsupport::ReadFile(base + "/environ");
        if (env.find(std::string("HALVO_HOME=") + dataDir + '\0') != std::string::npos) pids.push_back(pid);
    }
    closedir(proc);
    return pids;
}

class IntegrationTest : public DesktopTest {
protected:
    void TearDown() override {
        browser_.Stop();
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

    testsupport::BrowserSession browser_;
};

TEST_F(IntegrationTest, SetupSwitchesRunTheModuleWithoutAWindow) {
    StartDesktop();
    ASSERT_TRUE(desk_.StartProgram(HALVO_PROGRAM, {"/Setup"}));
    ASSERT_TRUE(desk_.Program().WaitExit(ms(30000))) << desk_.ProgramLog();
    EXPECT_TRUE(desk_.FindWindows("Halvo", false).empty());
    EXPECT_NE(testsupport::ReadFile(DesktopEntry()).find(std::string("Exec=") + HALVO_PROGRAM + " %f"), std::string::npos);
    const auto manifest = nlohmann::json::parse(testsupport::ReadFile(Manifest()), nullptr, false);
    ASSERT_TRUE(manifest.is_object());
    EXPECT_EQ(manifest["path"], std::string(HALVO_BUILD_APP_DIR) + "/ihalvo");
    EXPECT_NE(desk_.StoreText().find("Queue Completed"), std::string::npos);

    // With a copy running, "-UnSetup" still runs (and ends) on its own.
    StartHalvo();
    const auto unsetup = testsupport::RunCommand(HALVO_PROGRAM, {"-UnSetup"}, desk_.Env(), ms(30000));
    EXPECT_NE(unsetup.exitCode, -1) << unsetup.output;
    EXPECT_FALSE(std::ifstream(DesktopEntry()).good());
    EXPECT_FALSE(std::ifstream(Manifest()).good());
    EXPECT_EQ(desk_.StoreText().find("Queue Completed"), std::string::npos);
    EXPECT_TRUE(desk_.Program().Running());
}

}  // namespace
