// The install target: "cmake --install" into a prefix gives the layout the
// program finds its parts in, and Setup run from the installed program
// registers the installed host and extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "tests/platform/temp_home.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

class InstallTest : public TempHomeTest {};

TEST_F(InstallTest, InstalledLayoutAndSetupFromIt) {
    const std::string cmake = testsupport::FindProgram("cmake");
    ASSERT_FALSE(cmake.empty());
    const std::string prefix = root_ + "/prefix";
    testsupport::ProcessRunner install;
    ASSERT_TRUE(install.Start(cmake, {"--install", HALVO_BUILD_DIR, "--prefix", prefix}, root_ + "/install.log"));
    ASSERT_TRUE(install.WaitExit(std::chrono::seconds(120)));
    ASSERT_EQ(install.ExitCode(), 0) << install.LogText();

    for (const char* file : {"bin/ihalvo", "bin/halvo-get", "lib/halvo/Service.so", "share/halvo/sounds/ding.wav",
                             "share/halvo/extension/manifest.json", "share/halvo/extension/background.js",
                             "share/halvo/extension-firefox/manifest.json", "share/halvo/icons/halvo.svg",
                             "share/halvo/icons/application-x-halvo-queue.svg"}) {
        EXPECT_TRUE(platform::FileExists(prefix + "/" + file)) << file;
    }

    // A program in bin/ that loads "Service.dll" by its module name, as the
    // program's start-up does, finds lib/halvo/Service.so and registers the
    // installed parts.
    const std::string program = prefix + "/bin/halvo-setup-probe";
    fs::copy_file(SERVICE_TEST_DRIVER, program);
    testsupport::ProcessRunner setup;
    ASSERT_TRUE(setup.Start(program, {"Setup"}, root_ + "/setup.log"));
    ASSERT_TRUE(setup.WaitExit(std::chrono::seconds(60)));
    EXPECT_EQ(setup.ExitCode(), 0);
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(root_ + "/config/chromium/NativeMessagingHosts/com.korvel.halvo.json", text));
    EXPECT_EQ(nlohmann::json::parse(text)["path"], prefix + "/bin/ihalvo");
    ASSERT_TRUE(platform::ReadWholeFile(root_ + "/data/applications/halvo.desktop", text));
    EXPECT_NE(text.find("Exec=" + prefix + "/bin/halvo %U"), std::string::npos) << text;
    EXPECT_TRUE(platform::FileExists(root_ + "/data/icons/hicolor/scalable/mimetypes/application-x-halvo-queue.svg"));
}

}  // namespace
