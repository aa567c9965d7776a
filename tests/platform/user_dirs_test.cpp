/*
 * Checks where the per-user folders end up for given environment variables, and that asking for a
 * folder also creates it with mode 0700.
 */
#include "platform/user_dirs.h"

#include <stdlib.h>
#include <unistd.h>

#include "platform/files.h"
#include "temp_env.h"

namespace {

using UserDirs = TempEnvTest;

TEST_F(UserDirs, FoldersFollowTheVariablesAndArePrivate) {
    EXPECT_EQ(platform::ConfigDir(), root_ + "/config/Halvo");
    EXPECT_EQ(platform::DataDir(), root_ + "/data/Halvo");
    EXPECT_EQ(platform::RuntimeDir(), root_ + "/run/Halvo");
    for (const char* sub : {"/config/Halvo", "/data/Halvo", "/run/Halvo"}) {
        EXPECT_TRUE(platform::IsDirectory(root_ + sub)) << sub;
        EXPECT_EQ(Mode(root_ + sub), 0700) << sub;
    }

    // HALVO_HOME wins over XDG_DATA_HOME and is used as it stands, with no Halvo folder added. Its
    // missing parent is created as well.
    setenv("HALVO_HOME", (root_ + "/home/deep").c_str(), 1);
    EXPECT_EQ(platform::DataDir(), root_ + "/home/deep");
    EXPECT_EQ(Mode(root_ + "/home/deep"), 0700);
}

TEST_F(UserDirs, RelativeOrEmptyXdgValuesFallBackToHome) {
    const char* home = getenv("HOME");
    // Copies the text, since the setenv below may invalidate the pointer from getenv.
    std::optional<std::string> oldHome = home ? std::optional<std::string>(home) : std::nullopt;
    setenv("HOME", (root_ + "/h").c_str(), 1);
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(platform::ConfigDir(), root_ + "/h/.config/Halvo");
    EXPECT_EQ(platform::DataDir(), root_ + "/h/.local/share/Halvo");
    if (oldHome) setenv("HOME", oldHome->c_str(), 1);
    else unsetenv("HOME");
}

TEST(ExePath, IsTheRunningTestProgram) {
    std::string exe = platform::ExePath();
    ASSERT_FALSE(exe.empty());
    // Without a slash, npos + 1 wraps to 0 and the whole string is compared.
    EXPECT_EQ(exe.substr(exe.find_last_of('/') + 1), "test_platform");
}

}  // namespace
