// A row shows after a restart what it showed before: the counters a queue
// file keeps, and the document taking them back with the local file.
#include <gtest/gtest.h>

#include "queue/row_texts.h"
#include "settings/size_text.h"

#include "engine/download_state.h"
#include "engine/engine_context.h"
#include "engine/worker.h"
#include "queue/queue_text.h"
#include "queue/restart_state.h"
#include "tests/queue/doc_fixture.h"
#include "tests/support/test_files.h"

namespace queuetest {
namespace {

TEST(RestartState, LinesRoundTrip) {
    struct Case {
        ShownCounters counters;
        const char* lines;
    };
    const Case cases[] = {
        {ShownCounters{}, ""},  // a new row writes nothing
        {{5000, 0, 42, 1, kResumeYes, "", "", kIntegrityNone}, "_Size=5000\r\n_StartSize=0\r\n_Elapsed=42\r\n_Attempt=1\r\n_Resume=1\r\n"},
        {{-1, -1, 0, 3, kResumeUnknown, "page.html", "", kIntegrityNone}, "_Size=-1\r\n_Attempt=3\r\n_ServerName=page.html\r\n"},
        {{8000000000LL, 4000000000LL, 86400 * 400LL, 100, kResumeNo, "a b.zip", "", kIntegrityNone},
         "_Size=8000000000\r\n_StartSize=4000000000\r\n_Elapsed=34560000\r\n_Attempt=100\r\n_Resume=2\r\n"
         "_ServerName=a b.zip\r\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        WriteShownCounters(out, c.counters);
        EXPECT_EQ(out, c.lines);
        ShownCounters back;
        std::string_view text = out;
        while (!text.empty()) {
            const std::size_t eol = text.find("\r\n");
            const std::string_view line = text.substr(0, eol);
            const std::size_t eq = line.find('=');
            EXPECT_TRUE(ParseShownCounter(line.substr(0, eq), line.substr(eq + 1), back)) << line;
            text.remove_prefix(eol + 2);
        }
        EXPECT_EQ(back, c.counters) << c.lines;
    }
    ShownCounters c;
    EXPECT_FALSE(ParseShownCounter("StoreIn", "/x/", c));
    EXPECT_TRUE(ParseShownCounter("_size", "99999999999999999999999", c));  // clamped, not wrapped
    EXPECT_GT(c.totalSize, 0);
}

class RestartTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 0; });  // nothing starts
    }
    std::vector<std::string> Texts(int row) {
        std::vector<std::string> texts;
        for (int column : {kColFileName, kColFileSize, kColLocalFileSize, kColPercent, kColElapsed, kColTry})
            texts.push_back(RowColumnText(doc_->GetDownload(row)->Snapshot(), column, RowFormat{kSizePlain, 0}, " "));
        return texts;
    }
};

TEST_F(RestartTest, RowsShowTheSameAfterAQueueFileIsReadAgain) {
    // A finished file under the name its server gave, and a half-done one,
    // each written by its download.
    const auto write = [](CDownload* d, std::size_t size) {
        CDownloadRecord& r = d->Record();
        CWorker worker(r, ProgramEngine());  // the writes of a run
        CWorkerWrites& w = worker.Writes();
        const std::string data(size, 'x');
        ASSERT_EQ(w.LocalFileOpen(), 1);
        ASSERT_EQ(w.LocalFileWrite(data.data(), static_cast<int>(data.size())), 1);
        w.LocalFileClose(false);
    };
    // (The counters given again after the write, which starts a transfer count.)
    CDownload* done = AddIdle("http://127.0.0.1:9/get?id=1");
    const ShownCounters doneCounters{5000, 0, 42, 1, kResumeYes, "named.bin", "", kIntegrityVerified};
    done->Record().RestoreShownCounters(doneCounters);
    write(done, 5000);
    done->Record().RestoreShownCounters(doneCounters);
    done->Record().SetState(kStateOk);
    CDownload* half = AddIdle("http://127.0.0.1:9/half.bin");
    write(half, 300);
    half->Record().RestoreShownCounters({1200, 100, 3725, 7, kResumeYes, "", "Connection refused"});
    const std::vector<std::string> before0 = Texts(0), before1 = Texts(1);
    EXPECT_EQ(before0, (std::vector<std::string>{"named.bin", "5000", "5000", "100", "0:00:42", "1/100"}));
    EXPECT_EQ(before1, (std::vector<std::string>{"half.bin", "1200", "300", "25", "1:02:05", "7/100"}));

    const std::string queue = home_ / "q.dlq";
    ASSERT_TRUE(doc_->File().OnSaveDocument(queue));
    doc_->DeleteContents();
    clock_.AdvanceSeconds(600);  // the time between the two runs shows nowhere
    ASSERT_TRUE(doc_->File().OnOpenDocument(queue));
    ASSERT_EQ(doc_->GetCount(), 2);
    EXPECT_EQ(Texts(0), before0);
    EXPECT_EQ(Texts(1), before1);
    EXPECT_EQ(doc_->GetDownload(0)->GetState(), kStateOk);
    EXPECT_EQ(doc_->GetDownload(0)->Record().GetResumeMode(), kResumeYes);
    // The reason of a failure and the check of the sum come back too.
    EXPECT_EQ(doc_->GetDownload(0)->Snapshot().integrity, kIntegrityVerified);
    EXPECT_EQ(doc_->GetDownload(1)->Snapshot().lastError, "Connection refused");

    // The local file counts, not the stored size: it grew meanwhile.
    testsupport::WriteFile(home_ / "out/half.bin", std::string(600, 'y'));
    doc_->DeleteContents();
    ASSERT_TRUE(doc_->File().OnOpenDocument(queue));
    EXPECT_EQ(Texts(1)[2], "600");
    EXPECT_EQ(Texts(1)[3], "50");
}

TEST_F(RestartTest, ListsAndHandOffsCarryNoCounters) {
    std::string text;
    WriteQueueEntry(text, "http://127.0.0.1:9/a.bin", doc_->ProgramWideBlock(), false);
    EXPECT_EQ(text.find("_Size"), std::string::npos);
    EXPECT_EQ(text.find("_Attempt"), std::string::npos);
}

}  // namespace
}  // namespace queuetest
