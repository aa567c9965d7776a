// What the desktop notifications say and offer, for each way a download ends.

#include <gtest/gtest.h>

#include "ui/logic/notice_texts.h"

namespace {

std::string Keys(const Notice& notice) {
    std::string keys;
    for (const NoticeAction& a : notice.actions) keys += (keys.empty() ? "" : " ") + a.key;
    return keys;
}

TEST(NoticeTexts, ADownloadNoticeNamesTheFileAndAnErrorSaysWhy) {
    struct Case {
        EndedDownload ended;
        const char* summary;
        const char* body;
        const char* keys;
    } cases[] = {
        {{true, "/home/u/Downloads/disk.iso", ""}, "Download finished", "disk.iso", "default open folder"},
        // The reason is the row's own, whatever it says; the file is not offered, its folder is.
        {{false, "/home/u/Downloads/a.bin", "Server answered 404 Not Found"}, "Download failed",
         "a.bin: Server answered 404 Not Found", "default folder"},
        {{false, "/d/b.bin", ""}, "Download failed", "b.bin", "default folder"},
        // A name is shown as it is, markup and all.
        {{true, "/d/<b>&x.txt", ""}, "Download finished", "<b>&x.txt", "default open folder"},
        // No local file known yet (a failure before the name): nothing to open.
        {{false, "", "Server not found"}, "Download failed", "Server not found", "default"},
    };
    for (const Case& c : cases) {
        const Notice notice = DownloadNotice(c.ended);
        EXPECT_EQ(notice.summary, c.summary) << c.ended.path;
        EXPECT_EQ(notice.body, c.body) << c.ended.path;
        EXPECT_EQ(Keys(notice), c.keys) << c.ended.path;
        EXPECT_EQ(notice.path, c.ended.path);
    }
}

TEST(NoticeTexts, TheQueueNoticeCountsAndOffersTheLastFolder) {
    const Notice done = QueueDoneNotice(28, 3, "/d/last.bin");
    EXPECT_EQ(done.summary, "The queue is done");
    EXPECT_EQ(done.body, "28 finished, 3 failed");
    EXPECT_EQ(Keys(done), "default folder");
    EXPECT_EQ(Keys(QueueDoneNotice(0, 0, "")), "default");
}

}  // namespace
