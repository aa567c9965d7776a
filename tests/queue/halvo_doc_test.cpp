/*
 * Drives one queue document through its public calls and checks the rows, states and return values
 * that result. Each test gets its document, fake window, scripted user interface and held server
 * from DocTest. Rows usually go in paused through AddIdle, then the test sets limits or a
 * selection and gives a command, which reads the selection from the fake window. Downloads that do
 * start run on worker threads, so the tests wait with WaitActive or WaitUntil where a result
 * depends on a worker.
 */
#include "queue/halvo_doc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/download_state.h"
#include "engine/engine_context.h"
#include "engine/worker.h"
#include "log/trace.h"
#include "platform/registry.h"
#include "tests/queue/doc_fixture.h"
#include "tests/support/test_name_server.h"
#include "tests/support/test_files.h"

namespace queuetest {
namespace {

TEST_F(DocTest, CreationRegistersTheDocumentAndItsStartValues) {
    EXPECT_EQ(GetHalvoDoc(), doc_.get());
    EXPECT_EQ(DocumentRef().Get(), doc_.get());
    EXPECT_EQ(doc_->IsModified(), 1);
    EXPECT_EQ(doc_->Scheduler().GetTrafficMode(), 2);
    EXPECT_EQ(GetTrafficAllowance(), kUnlimitedTraffic);  // high priority has no limit
    // Destroying the document takes back both ways of reaching it. TearDown resets the same
    // pointer again, which does nothing once it is empty.
    doc_.reset();
    EXPECT_EQ(GetHalvoDoc(), nullptr);
    EXPECT_EQ(DocumentRef().Get(), nullptr);
}

TEST_F(DocTest, NewDownloadByAddressRefusesAnExactDuplicateOnly) {
    AddIdle("http://h.example/File.zip");
    EXPECT_EQ(doc_->NewDownload("http://h.example/File.zip"), 0);
    // The casts pick the overload, since a bare nullptr would fit both pointer versions. Each of
    // them answers null with 0 and adds no row.
    EXPECT_EQ(doc_->NewDownload(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(doc_->NewDownload(static_cast<CDownload*>(nullptr)), 0);
    // Differs from the first address in the case of one letter and is still accepted: AddIdle
    // itself expects the 1 of a successful add. FindUrl compares case in the same way, so FILE.zip
    // gives -1 below.
    AddIdle("http://h.example/file.zip");
    EXPECT_EQ(doc_->GetCount(), 2);
    EXPECT_EQ(doc_->FindUrl("http://h.example/file.zip"), 1);
    EXPECT_EQ(doc_->FindUrl("http://h.example/FILE.zip"), -1);
}

TEST_F(DocTest, SwapMovesOnlyNeighbours) {
    for (const char* u : {"http://h/a", "http://h/b", "http://h/c"}) AddIdle(u);
    // Cleared first, because a new document already counts as modified. Otherwise the check after
    // the two refused swaps could not show that they leave the flag alone.
    doc_->SetModifiedFlag(0);
    EXPECT_FALSE(doc_->SwapDownloads(0, 2));
    // With three rows the last index is 2, so these are neighbouring numbers but row 3 does not
    // exist.
    EXPECT_FALSE(doc_->SwapDownloads(2, 3));
    EXPECT_EQ(doc_->IsModified(), 0);
    EXPECT_TRUE(doc_->SwapDownloads(2, 1));
    EXPECT_EQ(doc_->FindUrl("http://h/c"), 1);
    EXPECT_EQ(doc_->IsModified(), 1);  // the order is saved with the queue
}

TEST_F(DocTest, IdsNameDownloadsAcrossMovesAndAreNeverReused) {
    for (const char* u : {"http://h/a", "http://h/b", "http://h/c"}) AddIdle(u);
    const DownloadId a = doc_->GetDownload(0)->GetId();
    const DownloadId c = doc_->GetDownload(2)->GetId();
    EXPECT_NE(a, kNoDownload);
    EXPECT_NE(a, c);
    ASSERT_TRUE(doc_->SwapDownloads(2, 1));
    EXPECT_EQ(doc_->IndexOf(c), 1);
    // The second argument is the row where the caller last saw the download. Row 2 holds b after
    // the swap, so the hint misses and the id has to be searched for.
    EXPECT_EQ(doc_->IndexOf(c, 2), 1);  // a stale hint still finds it
    EXPECT_EQ(doc_->IndexOf(c, 1), 1);
    EXPECT_EQ(doc_->FindById(c)->Record().GetUrl(), "http://h/c");
    doc_->DeleteDownload(0);
    EXPECT_EQ(doc_->FindById(a), nullptr);
    // The order was a, c, b, so after the deletion row 0 holds c. A hint must therefore be checked
    // against the id and not taken as the answer.
    EXPECT_EQ(doc_->IndexOf(a, 0), -1);
    AddIdle("http://h/a");  // the same address again is a new download
    // Ids rise with each download added, so the new one lies above c, the highest given so far.
    // The old id of this address stays unknown.
    EXPECT_GT(doc_->GetDownload(2)->GetId(), c);
    EXPECT_EQ(doc_->IndexOf(a), -1);
}

TEST_F(DocTest, StartQueuesBeyondMaxActiveAndControlStartsEverySelected) {
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 2; });
    doc_->NewDownload(held_.Url("/active").c_str());  // AutoStart: runs
    ASSERT_TRUE(WaitActive(1));
    for (int i = 0; i < 3; ++i) AddIdle(held_.Url("/s" + std::to_string(i)));

    view_.Select({1, 2, 3});
    // Counts the selected rows that could be started, here the three paused ones, and changes
    // nothing.
    EXPECT_EQ(doc_->Commands().Start(0), 3);
    EXPECT_EQ(doc_->GetActiveCount(), 1);  // flag 0 only counts
    // One of the two places is taken by row 0, so row 1 starts and rows 2 and 3 wait in the queue.
    // The result is 3 because queued rows count as well as started ones.
    EXPECT_EQ(doc_->Commands().Start(1), 3);
    EXPECT_TRUE(doc_->GetDownload(1)->Record().IsActive());
    EXPECT_EQ(doc_->GetDownload(2)->GetState(), kStateWaitingInQueue);
    EXPECT_EQ(doc_->GetDownload(3)->GetState(), kStateWaitingInQueue);
    // Without Control the waiting ones are left alone; active ones never count.
    EXPECT_EQ(doc_->Commands().Start(0), 0);

    // Row 1 is still selected but already active, so just the two waiting rows count. They start
    // despite MaxActive 2, which makes 1 + 1 + 2 = 4 active.
    EXPECT_EQ(doc_->Commands().Start(1, StartOptions{.pastLimit = true}), 2);
    EXPECT_TRUE(WaitActive(4));
}

TEST_F(DocTest, MaxActiveZeroStartsNothingButControlStillStarts) {
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 0; });
    EXPECT_FALSE(doc_->CanStart());
    doc_->NewDownload(held_.Url("/a").c_str());  // AutoStart: only queued
    EXPECT_EQ(States(), std::vector<int>{kStateWaitingInQueue});
    // A scheduler tick is what could take up a waiting download. A limit of 0 means no places, not
    // an unlimited number, so the row stays queued.
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(doc_->GetActiveCount(), 0);
    view_.Select({0});
    EXPECT_EQ(doc_->Commands().Start(1, StartOptions{.pastLimit = true}), 1);
    EXPECT_TRUE(WaitActive(1));
}

TEST_F(DocTest, PauseReturnsAWaitingDownloadToPause) {
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 0; });
    doc_->NewDownload(held_.Url("/a").c_str());
    AddIdle(held_.Url("/b"));
    view_.Select({0, 1});
    EXPECT_EQ(doc_->Commands().Pause(1), 1);  // the paused one does not count
    EXPECT_EQ(States(), (std::vector<int>{kStatePause, kStatePause}));
}

TEST_F(DocTest, DeleteAsksUnlessShiftAndDeleteSuccessfulTakesEveryOk) {
    for (int i = 0; i < 4; ++i) AddIdle("http://h.example/" + std::to_string(i));
    doc_->GetDownload(1)->SetState(kStateOk);
    doc_->GetDownload(3)->SetState(kStateOk);
    view_.Select({0, 1}, 0);

    ui_.answer = false;
    // The user interface answers no, so nothing is deleted and the result is 0. The focus read
    // from the window is kept all the same.
    EXPECT_EQ(doc_->Commands().Delete(1, false), 0);
    ASSERT_EQ(doc_->Commands().GetFocused(), doc_->GetDownload(0)->GetId());
    EXPECT_EQ(ui_.questions.size(), 1u);
    EXPECT_EQ(doc_->GetCount(), 4);

    EXPECT_EQ(doc_->Commands().Delete(1, true), 2);
    EXPECT_EQ(ui_.questions.size(), 1u);
    // Rows go from the highest index down, so deleting one does not shift those still to be
    // deleted. Redrawing is switched off once before the whole batch and on once after it.
    EXPECT_EQ(view_.deletedRows, (std::vector<int>{1, 0}));
    EXPECT_EQ(view_.redrawCalls, (std::vector<bool>{false, true}));
    EXPECT_EQ(doc_->Commands().GetFocused(), kNoDownload);  // it was deleted
    EXPECT_EQ(doc_->FindUrl("http://h.example/2"), 0);

    ui_.answer = true;
    // Flag 0 counts without asking. The question comes with flag 1 on the next line, which is why
    // the total rises by one to 2.
    EXPECT_EQ(doc_->Commands().DeleteSuccessful(0, false), 1);  // "3", selected or not
    EXPECT_EQ(doc_->Commands().DeleteSuccessful(1, false), 1);
    EXPECT_EQ(ui_.questions.size(), 2u);
    EXPECT_EQ(doc_->GetCount(), 1);
    EXPECT_EQ(doc_->Commands().DeleteSuccessful(1, false), 0);  // nothing to delete: no question
    EXPECT_EQ(ui_.questions.size(), 2u);
}

TEST_F(DocTest, FocusAndSelectionNameTheDownloadsOfTheWindowsCommands) {
    AddIdle("http://h.example/a");
    AddIdle("http://h.example/b");
    AddIdle("http://h.example/c");
    EXPECT_EQ(doc_->Commands().Focused(), kNoDownload);  // no focus yet
    view_.Select({0, 2}, 1);
    EXPECT_EQ(doc_->Commands().Focused(), doc_->GetDownload(1)->GetId());
    // The selected ids come with the highest row first, the order in which Delete removes rows.
    EXPECT_EQ(doc_->Commands().Selected(), (std::vector<DownloadId>{doc_->GetDownload(2)->GetId(), doc_->GetDownload(0)->GetId()}));
    // Without a new selection mark the previous reading stays valid.
    view_.selected.clear();
    // The set is emptied directly, without Select, so the changed mark stays off and the document
    // goes on using the two ids it read before.
    EXPECT_EQ(doc_->Commands().Selected().size(), 2u);
    // A focused download that goes leaves no focus behind.
    doc_->DeleteDownload(1);
    EXPECT_EQ(doc_->FindById(doc_->Commands().GetFocused()), nullptr);
}

// The one way in of a new download (the sheet of New download, paste, drop,
// halvo-get): added, then started once, by its own AutoStart.
TEST_F(DocTest, AddDownloadAddsThenStartsOnceFromItsSettings) {
    DownloadSettingsBlock settings = doc_->NewDownloadSettings("");
    EXPECT_EQ(settings.url.Url, "http://");  // what the sheet of a new download shows
    settings.url.Url = held_.Url("/new");
    settings.url.SaveAs = "named.bin";
    ASSERT_EQ(doc_->AddDownload(settings), 1);
    ASSERT_EQ(doc_->GetCount(), 1);
    CDownload* d = doc_->GetDownload(0);
    ASSERT_TRUE(WaitActive(1));
    // An active download may not have connected yet. Waiting for the first connection gives the
    // count at the end of the test a fixed starting point.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return held_.Connections() == 1; }));
    EXPECT_EQ(d->Record().GetUrlSettings().SaveAs, "named.bin");
    // The program-wide name is not touched to name one download.
    EXPECT_EQ(doc_->Settings().url.SaveAs, "");
    EXPECT_EQ(doc_->FindUrl(held_.Url("/new")), 0);

    // Advanced makes the download's own general settings count in place of the program-wide ones,
    // so AutoStart 0 below holds for this row alone.
    settings.url.Advanced = 1;  // its own AutoStart, off
    settings.general.AutoStart = 0;
    settings.url.Url = "h.example/idle.bin";  // kept as the download keeps it
    ASSERT_EQ(doc_->AddDownload(settings), 1);
    EXPECT_EQ(doc_->GetDownload(1)->Record().GetUrl(), "http://h.example/idle.bin");
    EXPECT_EQ(doc_->GetDownload(1)->GetState(), kStatePause);
    held_.ReleaseAll();
    ASSERT_TRUE(WaitActive(0));
    // Still the one connection from before: the first download was not started a second time, and
    // the idle one never connected.
    EXPECT_EQ(held_.Connections(), 1);
}

TEST_F(DocTest, ChangeDownloadTakesTheSheetsSettings) {
    CDownload* d = AddIdle("http://h.example/old.bin");
    const DownloadId id = d->GetId();
    DownloadSettingsBlock settings = d->Record().GetSettingsBlock();
    settings.url.Url = "h.example/new.bin";
    // Not Advanced: the program's AutoStart is the one that counts.
    doc_->ChangeSettings([](ProgramWideSettings& s) { s.general.AutoStart = 0; });
    // Cleared so that the check below shows that ChangeDownload itself marks the document as
    // modified.
    doc_->SetModifiedFlag(0);
    ASSERT_EQ(doc_->ChangeDownload(id, settings), 1);
    EXPECT_EQ(d->Record().GetUrl(), "http://h.example/new.bin");
    // Found under its new address, no longer under the old one.
    EXPECT_EQ(doc_->FindUrl("http://h.example/new.bin"), 0);
    EXPECT_EQ(doc_->FindUrl("http://h.example/old.bin"), -1);
    EXPECT_EQ(doc_->IsModified(), 1);
    EXPECT_FALSE(d->Record().IsActive());  // AutoStart was off
    EXPECT_EQ(d->GetState(), kStatePause);

    settings.url.Url = held_.Url("/now");
    // The program-wide AutoStart is still 0 here. The download starts because Advanced lets its
    // own AutoStart of 1 decide.
    settings.url.Advanced = 1;
    settings.general.AutoStart = 1;
    ASSERT_EQ(doc_->ChangeDownload(id, settings), 1);
    EXPECT_TRUE(WaitActive(1));
    doc_->DeleteDownload(0);
    EXPECT_EQ(doc_->ChangeDownload(id, settings), 0);  // gone
}

TEST_F(DocTest, WorkersMayAddDownloadsWhileTheTickRuns) {
    // Keeps the 200 added rows from starting, so the test exercises the shared list and makes no
    // connections.
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.general.AutoStart = 0; });
    std::atomic<bool> go{false};
    std::vector<std::thread> adders;
    for (int t = 0; t < 4; ++t) {
        // The thread number t is captured by value because the loop changes it while the threads
        // run. The threads hold back until go is set, so that their adding overlaps with the ticks
        // below.
        adders.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            // Thread and loop number make each address different, so none is refused as a
            // duplicate and the total must be 4 * 50 = 200.
            for (int i = 0; i < 50; ++i)
                doc_->NewDownload(new CDownload(
                    ("http://h.example/" + std::to_string(t) + "/" + std::to_string(i)).c_str()));
        });
    }
    go = true;
    for (int i = 0; i < 50; ++i) {
        doc_->Scheduler().TimerProcess();
        doc_->GetActiveCount();
    }
    // The joins come before the count, so that every add is finished, and before the locals that
    // the threads use by reference go away.
    for (auto& a : adders) a.join();
    EXPECT_EQ(doc_->GetCount(), 200);
}

TEST_F(DocTest, OperationsTraceTheirNamesAtTheirLevels) {
    testsupport::WriteFile(home_ / "trace.log", "");
    HkeyCurrentUser().WriteString("Software\\Korvel\\Halvo\\Debug", "LogFileName",
                                  home_ / "trace.log");
    for (const char* level : {"Level  1", "Level  8", "Level  9"})
        HkeyCurrentUser().WriteDword("Software\\Korvel\\Halvo\\Debug", level, 1);
    // The log file name and the levels are stored before this call, and TraceShutdown comes before
    // the log is read back. The three levels switched on are those of the expected lines.
    TraceInit();
    AddIdle("http://h.example/a");
    doc_->Scheduler().TimerProcess();
    TraceShutdown();
    const std::string trace = testsupport::ReadFile(home_ / "trace.log");
    for (const char* line :
         {"8|-DOC|->|CHalvoDoc::NewDownload(LPCSTR)", "8|-DOC|<-|CHalvoDoc::NewDownload(LPCSTR) 1",
          "8|-DOC|<-|CHalvoDoc::FindUrl -1", "1|-DOC|  |New download http://h.example/a",
          "9|-DOC|->|CHalvoDoc::TimerProcess", "9|-DOC|<-|CHalvoDoc::TimerProcess 1",
          "9|-DOC|<-|CHalvoDoc::GetActiveCount 0", "9|-DOC|->|CHalvoDoc::GetStates"}) {
        const std::string text(line);
        // The time stands between level and tag in the log, so an expected line cannot be searched
        // for whole. "8|-DOC|->|x" is split into "8" and "|-DOC|->|x".
        const std::string level = text.substr(0, text.find('|'));
        const std::string rest = text.substr(text.find('|'));
        // level|time|tag|kind|text
        bool found = false;
        // Goes through all places where the text occurs, since the first one may belong to a line
        // of another level.
        for (std::size_t at = trace.find(rest); at != std::string::npos;
             at = trace.find(rest, at + 1)) {
            // On the first line rfind finds no line break and returns npos, and adding 1 wraps
            // that to 0, the start of the log.
            const std::size_t begin = trace.rfind('\n', at) + 1;
            // The bar is compared too, so level 1 does not match a line that begins with 10.
            if (trace.compare(begin, level.size() + 1, level + "|") == 0) found = true;
        }
        EXPECT_TRUE(found) << line << "\n" << trace;
    }
}

}  // namespace

// The look-up is the one wait of a worker that the system's resolver could not
// break off.
TEST_F(DocTest, NoWorkerThreadOutlivesTheDocumentWhileANameServerIsSilent) {
    // Local to the test, so it outlives the document, which is destroyed below while both look-ups
    // can still be without an answer.
    testsupport::TestNameServer dns;
    ASSERT_EQ(ProgramEngine().ThreadsAlive(), 0);
    CDownload* killed = AddIdle("http://never.answers.test/a.bin");
    CDownload* running = AddIdle("http://never.answers.test/b.bin");
    killed->Start();
    // Makes sure that a look-up is under way before the download is paused and killed. A kill
    // before that point would not test the wait in question.
    ASSERT_TRUE(dns.Asked());
    killed->Pause();
    killed->Kill();  // left to run out: the document still joins it
    running->Start();

    doc_.reset();
    // Read straight after the reset with no waiting, so the document's destructor must itself have
    // ended and joined both workers.
    EXPECT_EQ(ProgramEngine().ThreadsAlive(), 0);
}

}  // namespace queuetest
