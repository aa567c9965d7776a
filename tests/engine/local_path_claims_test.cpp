// The claims of local paths: the program's own files are never a download's,
// however the path names them, and wherever the settings put the program's
// folders meanwhile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/local_path_claims.h"
#include "platform/files.h"
#include "platform/user_dirs.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

using LocalPathClaimsTest = EngineTest;

TEST_F(LocalPathClaimsTest, TheProgramsOwnFilesAreRefusedAsTheFoldersMove) {
    struct Case {
        const char* path;  // below root_
        bool refused;
    };
    const auto check = [&](const char* when, const std::initializer_list<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(when) + ": " + c.path);
            const std::string path = root_ + c.path;
            EXPECT_EQ(LocalPathTaken(7, path), c.refused);
            EXPECT_EQ(ClaimLocalPath(7, path), !c.refused);
            ReleaseLocalPath(7, path);
        }
    };
    // A link to the data folder names its files too.
    ASSERT_TRUE(platform::CreateFolders(platform::DataDir(), 0700));
    ASSERT_TRUE(platform::CreateFolders(platform::ConfigDir(), 0700));
    ASSERT_TRUE(platform::CreateFolders(root_ + "/dl", 0700));
    ASSERT_EQ(::symlink((root_ + "/home").c_str(), (root_ + "/dl/link").c_str()), 0);
    check("first", {
                       {"/home/Default.dlq", true},
                       {"/home/HALVO.LOG", true},
                       {"/home/Halvo.RPT", true},
                       {"/home/other.bin", false},
                       {"/dl/link/Halvo.log", true},
                       {"/dl/link/other.bin", false},
                       {"/dl/Halvo.log", false},
                       {"/dl/DESCRIPT.ION", true},
                       {"/config/Halvo/anything.bin", true},
                       {"/config/Halvo/../Halvo/settings", true},
                       {"/config/other.bin", false},
                   });
    // The data and configuration folders moved; the old ones are plain folders now.
    setenv("HALVO_HOME", (root_ + "/home2").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config2").c_str(), 1);
    check("moved, not yet made", {
                                     {"/home2/Default.dlq", true},
                                     {"/config2/Halvo/x.bin", true},
                                 });
    ASSERT_TRUE(platform::CreateFolders(platform::DataDir(), 0700));
    ASSERT_TRUE(platform::CreateFolders(platform::ConfigDir(), 0700));
    check("moved", {
                       {"/home/Default.dlq", false},
                       {"/dl/link/Halvo.log", false},
                       {"/config/Halvo/anything.bin", false},
                       {"/home2/Default.dlq", true},
                       {"/home2/other.bin", false},
                       {"/config2/Halvo/x.bin", true},
                   });
}

}  // namespace
}  // namespace enginetest
