/*
 * Drives the queue document one scheduler tick at a time and checks what a tick does: it starts
 * waiting downloads, refills the traffic allowance, asks for the program's exit, drops finished
 * rows, updates the tray, plays the completion sound and saves the queue. The tests call
 * TimerProcess themselves and move clock_ by hand, so intervals pass without real waiting.
 * Downloads from held_ stay active until ReleaseOne, and WaitActive lets the workers reach the
 * expected number before the next tick looks at them. What a tick asks of the window is recorded
 * in view_.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/download_state.h"
#include "engine/sound_event.h"
#include "tests/engine/recording_sound_player.h"
#include "platform/registry.h"
#include "platform/files.h"
#include "tests/queue/doc_fixture.h"
#include "tests/support/test_files.h"

namespace queuetest {
namespace {

// With a limit of 2 the first tick starts rows 0 and 1. The second tick must start nothing, since
// the limit counts the downloads that already run and not just those this tick starts.
TEST_F(DocTest, TickStartsWaitingDownloadsInListOrderUpToMaxActive) {
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 0; });  // everything waits while it is added
    for (int i = 0; i < 5; ++i) doc_->NewDownload(held_.Url("/f" + std::to_string(i)).c_str());
    ASSERT_EQ(States(), std::vector<int>(5, kStateWaitingInQueue));

    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 2; });
    doc_->Scheduler().TimerProcess();
    EXPECT_TRUE(doc_->GetDownload(0)->Record().IsActive());
    EXPECT_TRUE(doc_->GetDownload(1)->Record().IsActive());
    EXPECT_EQ(doc_->GetDownload(2)->GetState(), kStateWaitingInQueue);
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(doc_->GetDownload(2)->GetState(), kStateWaitingInQueue);

    // Either of the two active downloads may be the one that ends, so the test looks up afterwards
    // which one still runs.
    held_.ReleaseOne();
    ASSERT_TRUE(WaitActive(1));
    // A worker that has not run yet still shows "Waiting in queue": the tick
    // must neither start that download again nor count it a second time.
    CDownload* running = doc_->GetDownload(0)->Record().IsActive() ? doc_->GetDownload(0) : doc_->GetDownload(1);
    running->SetState(kStateWaitingInQueue);
    doc_->Scheduler().TimerProcess();
    EXPECT_TRUE(running->Record().IsActive());
    // One download is active and the limit is 2, so exactly one slot is free. Counting the running
    // one twice would leave row 2 waiting, and not counting it would start row 3 as well.
    EXPECT_TRUE(doc_->GetDownload(2)->Record().IsActive());
    EXPECT_EQ(doc_->GetDownload(3)->GetState(), kStateWaitingInQueue);
    EXPECT_EQ(doc_->GetDownload(4)->GetState(), kStateWaitingInQueue);
}

// A tick first caps what is left at five times the mode's limit and then adds the limit once. Mode
// 0: 5000 is cut to 5 x 200 = 1000, plus 200 gives 1200, while 300 is under the cap and becomes
// 500. Mode 1 coming from -1 starts at the full cap: 5 x 1000 + 1000 = 6000.
TEST_F(DocTest, TrafficAllowanceByMode) {
    struct Case {
        int mode;
        std::int64_t before, after;
    };
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.LimitSuspend = 200; });
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.LimitCooperative = 1000; });
    const Case cases[] = {
        {0, 5000, 1200},                    // capped to 5 x 200, then 200 added
        {0, 300, 500},                      // below the cap: only added
        {1, 100, 1100},
        {1, -1, 6000},                      // from unlimited back to a limit
        {2, 100000, kUnlimitedTraffic},     // high priority has no limit
        {7, 0, 100000},                     // an unknown mode meters at 100000
    };
    for (const Case& c : cases) {
        doc_->Scheduler().SetTrafficMode(c.mode);
        // Each case sets its own starting allowance, so none depends on what the tick of the case
        // before left.
        SetTrafficAllowance(c.before);
        doc_->Scheduler().TimerProcess();
        EXPECT_EQ(GetTrafficAllowance(), c.after) << "mode " << c.mode << " from " << c.before;
    }
}

// The comparison is strict: 10 idle seconds do not reach the limit of 10, 11 do. No download ever
// runs here, so the idle time counts from the start of the test.
TEST_F(DocTest, ExitWhenIdleCountsFromTheLastActiveTick) {
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.program.ExitNoActive = 1; });
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.program.ExitNoActiveTime = 10; });
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.program.AutoSave = 0; });
    clock_.AdvanceSeconds(10);
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(view_.exitPosts, 0);  // not more than 10 seconds yet
    clock_.AdvanceSeconds(1);
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(view_.exitPosts, 1);
    // With AutoSave off the tick does not save, so this 0 is not the result of a save.
    EXPECT_EQ(doc_->IsModified(), 0);
}

// The held download is active but receives nothing, which is what this option measures. The limit
// is strict here too: no exit at 10 seconds, exit at 11. The last check shows that the download
// was still active when the exit was posted.
TEST_F(DocTest, ExitWhenNoDataFiresEvenWithActiveDownloads) {
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.program.ExitNoData = 1; });
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.program.ExitNoDataTime = 10; });
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.program.AutoSave = 0; });
    doc_->NewDownload(held_.Url("/held").c_str());
    ASSERT_TRUE(WaitActive(1));
    clock_.AdvanceSeconds(10);
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(view_.exitPosts, 0);
    clock_.AdvanceSeconds(1);
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(view_.exitPosts, 1);
    EXPECT_EQ(doc_->GetActiveCount(), 1);
}

TEST_F(DocTest, FinishedDownloadsLeaveOnlyWhenTheyAskAndTheTrayTells) {
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(view_.icon, 154);  // empty queue

    CDownload* keep = AddIdle("http://h.example/keep");
    keep->SetState(kStateOk);
    CDownload* leave = AddIdle("http://h.example/leave");
    DownloadSettingsBlock own = leave->Record().GetSettingsBlock();
    // Set together with the option so that the download's own block applies. The other download
    // has neither, so it follows the program-wide setting and stays for now.
    own.url.Advanced = 1;
    own.general.DeleteAfterDownload = 1;
    leave->Record().SetSettingsBlock(own);
    leave->SetState(kStateOk);

    doc_->Scheduler().TimerProcess();
    ASSERT_EQ(doc_->GetCount(), 1);
    EXPECT_EQ(doc_->GetDownload(0), keep);
    EXPECT_EQ(view_.icon, 155);  // idle, not empty

    // The queue now holds one finished and one failed download, and the failed one decides the
    // icon.
    AddIdle("http://h.example/bad")->SetState(kStateError);
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(view_.icon, 156);

    // Nothing ran meanwhile: the tick still sees a change of the settings.
    doc_->Scheduler().TimerProcess();
    // The finished download has no settings of its own, so the program-wide option now removes it,
    // and keep must not be used after the next tick. The failed download stays, because only
    // finished ones leave.
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.general.DeleteAfterDownload = 1; });
    doc_->Scheduler().TimerProcess();
    ASSERT_EQ(doc_->GetCount(), 1);
    EXPECT_EQ(doc_->GetDownload(0)->GetState(), kStateError);
    EXPECT_EQ(view_.icon, 156);
}

// One download has failed and another runs: a failure must stay visible in the tray and not be
// hidden by the activity.
TEST_F(DocTest, ErrorIconWinsWhileOthersAreActive) {
    AddIdle("http://h.example/bad")->SetState(kStateError);
    doc_->NewDownload(held_.Url("/held").c_str());
    ASSERT_TRUE(WaitActive(1));
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(view_.icon, 156);
}

TEST_F(DocTest, CompletionSoundPlaysOnceWhenTheLastActiveEnds) {
    RecordingSoundPlayer player;
    SetSoundPlayer(&player);
    // Gives the completion event a sound file of its own, so that completions() can tell it from
    // other sounds the player records.
    RegWriteString(HkeyCurrentUser(), "AppEvents\\Schemes\\Apps\\Halvo\\HalvoCompleted\\.current\\",
                   home_ / "done.wav");
    const auto completions = [&] {
        int n = 0;
        for (const std::string& p : player.Played()) n += p.ends_with("done.wav");
        return n;
    };
    doc_->Scheduler().TimerProcess();  // nothing was ever active: no sound
    EXPECT_EQ(completions(), 0);

    doc_->NewDownload(held_.Url("/one").c_str());
    ASSERT_TRUE(WaitActive(1));
    // A tick while the download is active comes first, so that the tick after its end meets the
    // step from active to idle. The extra tick after that shows that the sound does not repeat
    // while the queue stays idle.
    doc_->Scheduler().TimerProcess();
    held_.ReleaseOne();
    ASSERT_TRUE(WaitActive(0));
    doc_->Scheduler().TimerProcess();
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(completions(), 1);

    // The same round with sounds off: the count stays at the 1 of the first round.
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.program.DisableSounds = 1; });
    doc_->NewDownload(held_.Url("/two").c_str());
    ASSERT_TRUE(WaitActive(1));
    doc_->Scheduler().TimerProcess();
    held_.ReleaseOne();
    ASSERT_TRUE(WaitActive(0));
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(completions(), 1);
    // The player is a local object whose address was handed out, so it is withdrawn before it goes
    // out of scope.
    SetSoundPlayer(nullptr);
}

// Every change to the rows reaches the queue file at the next tick, not only
// at the auto-save interval: a crash must not lose the downloads whose
// partial files are on disk, nor their final states.
TEST_F(DocTest, EveryChangeIsSavedAtTheNextTick) {
    const std::string path = home_ / "auto.dlq";
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.program.AutoSave = 1; });
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.program.AutoSaveInterval = 5; });
    AddIdle("http://h.example/a");
    doc_->Scheduler().TimerProcess();  // no path name: nothing written
    EXPECT_FALSE(platform::FileExists(path));

    doc_->File().SetPathName(path);
    // Applies one change, requires that it marked the queue as modified, and lets a single second
    // pass, less than the interval set above. The tick must then write the file and clear the
    // flag. Returns the file's text so that the caller can check what was written.
    const auto savedAfter = [&](const std::function<void()>& change) {
        change();
        EXPECT_EQ(doc_->IsModified(), 1);
        clock_.AdvanceSeconds(1);
        doc_->Scheduler().TimerProcess();
        EXPECT_EQ(doc_->IsModified(), 0);
        return testsupport::ReadFile(path);
    };
    // Needs no new change: the add above is still unsaved, because there was no path name to write
    // to at that tick.
    std::string text = savedAfter([] {});
    EXPECT_NE(text.find("Url=http://h.example/a"), std::string::npos) << text;
    text = savedAfter([&] { AddIdle("http://h.example/b"); });
    // Rows are written in list order, so comparing the positions of two addresses in the text
    // checks their order in the file. The swap below turns the comparison round.
    EXPECT_LT(text.find("h.example/a"), text.find("h.example/b")) << text;
    text = savedAfter([&] { doc_->SwapDownloads(0, 1); });
    EXPECT_GT(text.find("h.example/a"), text.find("h.example/b")) << text;
    // After the swap index 1 is the download of h.example/a. The expected text spans two lines,
    // which ties the finished mark to that download's entry and not to the other one.
    text = savedAfter([&] { doc_->GetDownload(1)->SetState(kStateOk); });
    EXPECT_NE(text.find("_IsOk=1\r\nUrl=http://h.example/a"), std::string::npos) << text;
    text = savedAfter([&] {
        DownloadSettingsBlock own = doc_->GetDownload(0)->Record().GetSettingsBlock();
        own.general.BlockSize = 4321;
        own.url.Advanced = 1;
        doc_->GetDownload(0)->Record().SetSettingsBlock(own);
        doc_->SetModifiedFlag(1);  // as the property sheet does
    });
    EXPECT_NE(text.find("BlockSize=4321"), std::string::npos) << text;
    text = savedAfter([&] { doc_->DeleteDownload(1); });
    EXPECT_EQ(text.find("h.example/a"), std::string::npos) << text;

    // With AutoSave off the desktop program leaves the saving to the user;
    // halvo-get saves its queue whatever the option says.
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.program.AutoSave = 0; });
    AddIdle("http://h.example/c");
    clock_.AdvanceSeconds(1);
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(doc_->IsModified(), 1);
    EXPECT_EQ(testsupport::ReadFile(path).find("h.example/c"), std::string::npos);
    // The add of h.example/c is still pending, so the next tick writes it without a further
    // change.
    doc_->File().SaveSchedule().SetAlways(true);
    clock_.AdvanceSeconds(1);
    doc_->Scheduler().TimerProcess();
    EXPECT_NE(testsupport::ReadFile(path).find("h.example/c"), std::string::npos);
}

// MaxActive 0 keeps the added downloads from starting, so no change of state by a worker adds
// saves of its own. Saves are counted as the difference from the number at the start.
TEST_F(DocTest, ABurstOfAddsIsSavedOncePerTickAtMost) {
    doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 0; });
    doc_->File().SetPathName(home_ / "burst.dlq");
    const int before = doc_->File().SaveSchedule().Count();
    // 10000 links pasted at once: one save.
    std::string links;
    for (int i = 0; i < 10000; ++i) links += "http://h.example/" + std::to_string(i) + "\n";
    ASSERT_TRUE(doc_->File().LoadQueue(links));
    for (int tick = 0; tick < 5; ++tick) {
        clock_.AdvanceSeconds(1);
        doc_->Scheduler().TimerProcess();
    }
    EXPECT_EQ(doc_->File().SaveSchedule().Count() - before, 1);
    // A stream of adds over ten ticks: one save a tick, none once it stops.
    for (int tick = 0; tick < 10; ++tick) {
        for (int i = 0; i < 100; ++i) AddIdle("http://s.example/" + std::to_string(tick * 100 + i));
        clock_.AdvanceSeconds(1);
        doc_->Scheduler().TimerProcess();
    }
    for (int tick = 0; tick < 5; ++tick) {
        clock_.AdvanceSeconds(1);
        doc_->Scheduler().TimerProcess();
    }
    // One save for the pasted links plus one for each of the ten ticks with adds. The idle ticks
    // after either part add none.
    EXPECT_EQ(doc_->File().SaveSchedule().Count() - before, 11);
    EXPECT_EQ(doc_->IsModified(), 0);
}

// A save that took long keeps the next one back ten times as long, at most a minute.
TEST(SaveSchedule, WaitsTenTimesTheLastSaveAndAtMostAMinute) {
    CSaveSchedule s;
    EXPECT_FALSE(s.Due(false, true, 0));
    EXPECT_FALSE(s.Due(true, false, 0));
    EXPECT_TRUE(s.Due(true, true, 0));
    s.Saved(1000, 1000);
    EXPECT_TRUE(s.Due(true, true, 1000));
    s.Saved(2000, 2500);
    EXPECT_FALSE(s.Due(true, true, 7499));
    EXPECT_TRUE(s.Due(true, true, 7500));
    s.Saved(10000, 30000);
    EXPECT_FALSE(s.Due(true, true, 89999));
    EXPECT_TRUE(s.Due(true, true, 90000));
    s.SetAlways(true);
    EXPECT_TRUE(s.Due(true, false, 90000));
    EXPECT_EQ(s.Count(), 3);
}

// Without a focused row the tooltip is the program's text 154 with the title filled in. Once row 0
// is selected and focused, the next tick replaces it with that download's status.
TEST_F(DocTest, TooltipShowsTheFocusedDownloadOrTheTitle) {
    doc_->File().SetTitle("Q.dlq");
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(view_.tooltip, "Open Halvo - Q.dlq");
    AddIdle("http://h.example/a.zip");
    view_.Select({0}, 0);
    doc_->Scheduler().TimerProcess();
    EXPECT_EQ(view_.tooltip, doc_->GetDownload(0)->GetStatusText());
}

}  // namespace
}  // namespace queuetest
