#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "temp_env.h"

namespace {

using Files = TempEnvTest;

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

TEST_F(Files, CreateFoldersSizeRenameRemove) {
    std::string deep = root_ + "/a/b//c/";
    EXPECT_EQ(platform::CreateFolders(deep), 1);
    EXPECT_TRUE(platform::IsDirectory(root_ + "/a/b/c"));
    EXPECT_EQ(platform::CreateFolders(deep), 1) << "existing folder is success";
    EXPECT_EQ(platform::FileSize(root_ + "/a"), -1) << "a folder has no file size";
    EXPECT_EQ(platform::FileSize(root_ + "/missing"), -1);

    std::string f = root_ + "/a/file";
    std::ofstream(f) << "12345";
    EXPECT_EQ(platform::FileSize(f), 5);
    EXPECT_EQ(platform::CreateFolders(f + "/sub"), 0) << "a file is in the way";

    EXPECT_EQ(platform::RenameFile(f, root_ + "/a/b/moved"), 1);
    EXPECT_FALSE(platform::FileExists(f));
    EXPECT_EQ(platform::RemoveFile(root_ + "/a/b/moved"), 1);
    EXPECT_EQ(platform::RemoveFile(root_ + "/a/b/moved"), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(platform::LastErrorText(ENOENT).empty());
}

TEST_F(Files, SetFileTimeSetsModificationTime) {
    std::string f = root_ + "/dated";
    std::ofstream(f) << "x";
    EXPECT_EQ(platform::SetFileTime(f, 1000000000), 1);
    EXPECT_EQ(platform::FileModifiedTime(f), 1000000000);
    EXPECT_EQ(platform::SetFileTime(root_ + "/missing", 1), 0);
}

TEST_F(Files, AtomicWriteReplacesWholeFileWithModeAndLeavesNoTemporary) {
    std::string dir = root_ + "/w";
    ASSERT_EQ(platform::CreateFolders(dir), 1);
    std::string f = dir + "/data.txt";
    std::string big(200000, 'x');
    big[12345] = '\0';  // binary content survives
    ASSERT_EQ(platform::WriteFileAtomically(f, "old content", 0644), 1);
    ASSERT_EQ(platform::WriteFileAtomically(f, big, 0600), 1);
    std::string back;
    ASSERT_EQ(platform::ReadWholeFile(f, back), 1);
    EXPECT_EQ(back, big);
    EXPECT_EQ(Mode(f), 0600);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"data.txt"});

    EXPECT_EQ(platform::WriteFileAtomically(root_ + "/no/such/folder/f", "x"), 0);
    EXPECT_EQ(platform::ReadWholeFile(root_ + "/missing", back), 0);
    EXPECT_TRUE(back.empty());
}

TEST_F(Files, AtomicFileInPiecesReplacesOnlyOnCommit) {
    std::string dir = root_ + "/p";
    ASSERT_EQ(platform::CreateFolders(dir), 1);
    std::string f = dir + "/queue";
    ASSERT_EQ(platform::WriteFileAtomically(f, "old", 0644), 1);
    {
        platform::AtomicFile file(f, 0600);
        ASSERT_TRUE(file.Write("new ", 4));
        ASSERT_TRUE(file.Write("text", 4));
        std::string back;
        ASSERT_EQ(platform::ReadWholeFile(f, back), 1);
        EXPECT_EQ(back, "old");
        EXPECT_EQ(Entries(dir).size(), 2u);  // the temporary beside it
    }
    // Gone without a Commit: the old file stays and nothing is left beside it.
    std::string back;
    ASSERT_EQ(platform::ReadWholeFile(f, back), 1);
    EXPECT_EQ(back, "old");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"queue"});

    platform::AtomicFile file(f, 0600);
    ASSERT_TRUE(file.Write("new ", 4));
    ASSERT_TRUE(file.Write("text", 4));
    ASSERT_EQ(file.Commit(), 1);
    ASSERT_EQ(platform::ReadWholeFile(f, back), 1);
    EXPECT_EQ(back, "new text");
    EXPECT_EQ(Mode(f), 0600);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"queue"});

    platform::AtomicFile nowhere(root_ + "/no/such/folder/f", 0600);
    EXPECT_FALSE(nowhere.Write("x", 1));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(nowhere.Commit(), 0);
}

}  // namespace
