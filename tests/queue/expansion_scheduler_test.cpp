// An FTP folder expansion adds its children from the worker thread while the
// scheduler tick walks the same list on this thread (run under the thread
// sanitizer too).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/download_state.h"
#include "tests/queue/doc_fixture.h"
#include "tests/support/ftp_server.h"
#include "tests/support/test_files.h"

namespace queuetest {
namespace {

TEST_F(DocTest, ExpansionAddsChildrenWhileTheSchedulerRuns) {
    testsupport::FtpServer ftp;
    std::vector<std::pair<std::string, std::string>> files;  // local name, bytes
    for (int i = 0; i < 8; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        files.emplace_back(name, ftp.PutRandomFile("pub/tree/" + name, 20000 + i, i + 1));
        files.emplace_back("sub/" + name,
                           ftp.PutRandomFile("pub/tree/sub/" + name, 10000 + i, i + 100));
    }
    ASSERT_TRUE(ftp.Start());

    doc_->ChangeSettings([&](ProgramWideSettings& s) {
        s.limits.MaxActive = 3;
        s.ftp.IncludeSubdirs = 1;
        s.ftp.CreateDirs = 1;
    });
    ASSERT_EQ(doc_->NewDownload(ftp.Url("/pub/tree/", true).c_str()), 1);

    // The root, one wildcard child for "sub", and one child per file.
    const int expected = 1 + 1 + static_cast<int>(files.size());
    auto allDone = [&] {
        if (doc_->GetCount() != expected) return false;
        for (int i = 0; i < doc_->GetCount(); ++i) {
            CDownload* d = doc_->GetDownload(i);
            if (d->Record().IsActive() || d->GetState() == kStateWaitingInQueue) return false;
        }
        return true;
    };
    // A tick (a second of the clock) at every look.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        if (allDone()) return true;
        clock_.AdvanceSeconds(1);
        doc_->Scheduler().TimerProcess();
        return false;
    }, std::chrono::seconds(30))) << "downloads: " << doc_->GetCount() << " of " << expected;

    for (const auto& [name, bytes] : files) {
        const std::string local = home_ / ("out/" + name);
        EXPECT_TRUE(testsupport::ReadFile(local) == bytes) << local << " differs";
    }
}

}  // namespace
}  // namespace queuetest
