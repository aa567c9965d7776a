#include "platform/file_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>

#include "platform/files.h"
#include "temp_env.h"

using namespace std::chrono_literals;

namespace {

using FileLockTest = TempEnvTest;

TEST_F(FileLockTest, ExcludesOtherHoldersUntilReleased) {
    std::string path = root_ + "/x.lock";
    {
        platform::FileLock held(path);
        ASSERT_TRUE(held.Locked());
        EXPECT_EQ(Mode(path), 0600);
        // A second guard in the same process is excluded too (threads share nothing here).
        platform::FileLock other(path, 50ms);
        EXPECT_FALSE(other.Locked());

        // And so is another process.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::FileLock inChild(path, 50ms);
            _exit(inChild.Locked() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        platform::FileLock moved(std::move(held));
        EXPECT_TRUE(moved.Locked());
        EXPECT_FALSE(held.Locked());
    }
    platform::FileLock after(path, 50ms);
    EXPECT_TRUE(after.Locked());
    after.Unlock();
    EXPECT_FALSE(after.Locked());
    platform::FileLock again(path, 0ms);
    EXPECT_TRUE(again.Locked());

    platform::FileLock nowhere(root_ + "/no/such/dir/x.lock");
    EXPECT_FALSE(nowhere.Locked());
}

TEST_F(FileLockTest, MutexNamesMapToDistinctFilesInRuntimeFolder) {
    // Names as the description-file update makes them, plus ones that would
    // collide under a plain character replacement.
    const std::vector<std::string> names = {
        "_HOME_USER_DL_DESCRIPT.ION", "a/b", "a_b", "a%2Fb", "..", "", std::string(400, 'Q'),
        std::string(400, 'Q') + "x",
    };
    std::set<std::string> files;
    for (const auto& n : names) {
        std::string f = platform::MutexLockPath(n);
        EXPECT_EQ(f.rfind(root_ + "/run/Halvo/", 0), 0u) << f;
        std::string base = f.substr(f.find_last_of('/') + 1);
        EXPECT_LE(base.size(), 255u);
        EXPECT_EQ(base.find('/'), std::string::npos);
        files.insert(f);
    }
    EXPECT_EQ(files.size(), names.size());

    platform::NamedMutexLock m("a/b");
    EXPECT_TRUE(m.Locked());
    EXPECT_TRUE(platform::FileExists(platform::MutexLockPath("a/b")));
    platform::NamedMutexLock same("a/b", 20ms);
    EXPECT_FALSE(same.Locked());
}

}  // namespace
