// A download's folder is never left relative: the rules by table, and the
// document applying them to added rows and to older queue files.
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "queue/download_folder.h"
#include "settings/url_settings.h"
#include "tests/queue/doc_fixture.h"
#include "tests/support/test_files.h"

namespace queuetest {
namespace {

TEST(DownloadFolderRules, RelativeAndEmptyFoldersBecomeAbsolute) {
    struct Case {
        const char* folder;
        const char* base;
        const char* expected;
    };
    const Case cases[] = {
        {"", "/home/u/Downloads/", "/home/u/Downloads/"},
        {"", "/home/u/Downloads", "/home/u/Downloads/"},
        {"music", "/home/u/Downloads/", "/home/u/Downloads/music/"},
        {"music/", "/home/u/Downloads/", "/home/u/Downloads/music/"},
        {"./a/../b", "/q/", "/q/b/"},
        {"../up", "/q/sub/", "/q/up/"},
        {"/srv/files", "/q/", "/srv/files/"},
        {"/srv/files/", "/q/", "/srv/files/"},
    };
    for (const Case& c : cases) EXPECT_EQ(AbsoluteStoreIn(c.folder, c.base), c.expected) << c.folder;
}

TEST(DownloadFolderRules, StartupFolder) {
    // Nothing stored: the desktop's download folder; stored: kept (made absolute below home).
    EXPECT_EQ(StartupStoreIn("", "/home/u/Downloads", "/home/u"), "/home/u/Downloads/");
    EXPECT_EQ(StartupStoreIn("/data/in/", "/home/u/Downloads", "/home/u"), "/data/in/");
    EXPECT_EQ(StartupStoreIn("in", "/home/u/Downloads", "/home/u"), "/home/u/in/");
}

// The test moves the current folder; it is put back.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder) {
        char buf[4096];
        if (getcwd(buf, sizeof buf)) old_ = buf;
        EXPECT_EQ(chdir(folder.c_str()), 0) << folder;
    }
    ~CurrentFolder() {
        if (!old_.empty()) {
            EXPECT_EQ(chdir(old_.c_str()), 0);
        }
    }

private:
    std::string old_;
};

class DownloadFolderTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 0; });  // nothing starts
        for (const char* d : {"queues", "queues/sub", "elsewhere", "other"})
            ASSERT_TRUE(platform::CreateFolders(home_ / d, 0700));
    }
    std::string Folder(int i) { return doc_->GetDownload(i)->Record().GetUrlSettings().StoreIn; }
};

TEST_F(DownloadFolderTest, AnOlderQueueFilesRelativeFoldersAreResolvedOnceBelowIt) {
    // A finished 200-byte file below the queue file's folder.
    testsupport::WriteFile(home_ / "queues/sub/done.bin", std::string(200, 'x'));
    const std::string queue = home_ / "queues/old.dlq";
    testsupport::WriteFile(queue,
                           "; Created by Halvo version 1.3.0 (build 157)\r\n"
                           "\r\nStoreIn=sub\r\n_LocalFile=done.bin\r\n_IsOk=1\r\nUrl=http://127.0.0.1:9/done.bin\r\n"
                           "\r\nStoreIn=\r\n_IsOk=0\r\nUrl=http://127.0.0.1:9/empty.bin\r\n"
                           "\r\nStoreIn=" + (home_ / "other/") + "\r\n_IsOk=0\r\nUrl=http://127.0.0.1:9/abs.bin\r\n");
    {
        CurrentFolder cwd(home_ / "elsewhere");
        ASSERT_TRUE(doc_->File().OnOpenDocument(queue));
    }
    ASSERT_EQ(doc_->GetCount(), 3);
    EXPECT_EQ(Folder(0), home_ / "queues/sub/");
    EXPECT_EQ(Folder(1), home_ / "queues/");
    EXPECT_EQ(Folder(2), home_ / "other/");
    EXPECT_EQ(doc_->GetDownload(0)->Record().GetLocalSize(), 200);
    // Saved at once, absolute.
    const std::string saved = testsupport::ReadFile(queue);
    EXPECT_NE(saved.find("StoreIn=" + (home_ / "queues/sub/") + "\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("StoreIn=sub\r\n"), std::string::npos) << saved;

    // A later start from another folder finds the same file.
    doc_->DeleteContents();
    CurrentFolder cwd(home_ / "other");
    ASSERT_TRUE(doc_->File().OnOpenDocument(queue));
    EXPECT_EQ(Folder(0), home_ / "queues/sub/");
    EXPECT_EQ(doc_->GetDownload(0)->Record().GetLocalSize(), 200);
}

TEST_F(DownloadFolderTest, AddedRowsGetAnAbsoluteFolder) {
    CurrentFolder cwd(home_ / "elsewhere");
    CDownload* plain = AddIdle("http://127.0.0.1:9/a.bin");
    EXPECT_EQ(plain->Record().GetUrlSettings().StoreIn, home_ / "out/");

    // A folder typed relative in the sheet is taken below the program-wide one.
    auto typed = std::make_unique<CDownload>("http://127.0.0.1:9/b.bin");
    typed->Record().SetStoreIn("music");
    ASSERT_EQ(doc_->NewDownload(typed.release()), 1);
    EXPECT_EQ(Folder(1), home_ / "out/music/");

    // Without an absolute program-wide folder, below the current one.
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.url.StoreIn.clear(); });
    AddIdle("http://127.0.0.1:9/c.bin");
    EXPECT_EQ(Folder(2), home_ / "elsewhere/");
}

TEST_F(DownloadFolderTest, AFolderChosenWithBrowseIsTheNextDefaultAndStored) {
    doc_->RememberFolder(home_ / "other");
    EXPECT_EQ(doc_->GetUrlSettings().StoreIn, home_ / "other/");
    AddIdle("http://127.0.0.1:9/a.bin");
    EXPECT_EQ(Folder(0), home_ / "other/");
    UrlSettings stored;
    stored.Load();
    EXPECT_EQ(stored.StoreIn, home_ / "other/");
    doc_->RememberFolder("relative");  // not a folder Browse gives: ignored
    EXPECT_EQ(doc_->GetUrlSettings().StoreIn, home_ / "other/");
}

}  // namespace
}  // namespace queuetest
