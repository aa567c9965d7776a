// Restart, Start all and Pause all, and the commands for the rows a view
// shows, over a real queue document; the tray's error icon ends once the
// failed downloads are restarted or removed.

#include <gtest/gtest.h>

#include "engine/download_state.h"
#include "tests/queue/doc_fixture.h"
#include "ui/logic/queue_commands.h"

namespace {

class QueueCommandsTest : public queuetest::DocTest {
protected:
    // Downloads in the states given; none may start (no free slot), so a
    // queued one waits.
    void Queue(const std::vector<int>& states) {
        doc_->ChangeSettings([&](ProgramWideSettings& s) { s.limits.MaxActive = 0; });
        for (std::size_t i = 0; i < states.size(); ++i) {
            CDownload* d = AddIdle("http://127.0.0.1:9/f" + std::to_string(i) + ".bin");
            d->SetState(states[i]);
        }
    }
    int TrayIcon() {
        doc_->Scheduler().TimerProcess();
        return view_.icon;
    }
};

TEST_F(QueueCommandsTest, EachCommandPicksItsDownloadsAndCountsThemFirst) {
    const std::vector<int> start = {kStateError, kStateOk, kStatePause, kStateStop, kStateWaitingInQueue, kStateError};
    const struct {
        const char* name;
        std::function<int(CHalvoDoc&, int)> command;
        int count;
        std::vector<int> after;
    } cases[] = {
        {"restart failed", [](CHalvoDoc& doc, int flag) { return RestartDownloads(doc, flag, IsFailed); }, 2,
         {kStateWaitingInQueue, kStateOk, kStatePause, kStateStop, kStateWaitingInQueue, kStateWaitingInQueue}},
        {"restart every download", [](CHalvoDoc& doc, int flag) { return RestartDownloads(doc, flag, [](const CDownload&) { return true; }); },
         5,  // the waiting one is left as it is
         {kStateWaitingInQueue, kStateWaitingInQueue, kStateWaitingInQueue, kStateWaitingInQueue, kStateWaitingInQueue,
          kStateWaitingInQueue}},
        {"start all", StartAll, 4,  // a finished file is not fetched again
         {kStateWaitingInQueue, kStateOk, kStateWaitingInQueue, kStateWaitingInQueue, kStateWaitingInQueue,
          kStateWaitingInQueue}},
        {"pause all", PauseAll, 1, {kStateError, kStateOk, kStatePause, kStateStop, kStatePause, kStateError}},
    };
    for (const auto& c : cases) {
        doc_->DeleteContents();
        Queue(start);
        EXPECT_EQ(c.command(*doc_, 0), c.count) << c.name;
        EXPECT_EQ(States(), start) << c.name << ": counting changed a state";
        EXPECT_EQ(c.command(*doc_, 1), c.count) << c.name;
        EXPECT_EQ(States(), c.after) << c.name;
    }
}

TEST_F(QueueCommandsTest, TheErrorIconEndsWhenTheFailedAreRestartedOrRemoved) {
    Queue({kStateError, kStateOk, kStateError});
    EXPECT_EQ(TrayIcon(), 156);
    RestartDownloads(*doc_, 1, IsFailed);
    EXPECT_EQ(TrayIcon(), 155);

    doc_->GetDownload(0)->SetState(kStateError);
    EXPECT_EQ(TrayIcon(), 156);
    // Removing only the failed ones that a view shows, without asking.
    const DownloadId shown = doc_->GetDownload(0)->GetId();
    EXPECT_EQ(doc_->Commands().DeleteWhere(1, true, [&](const CDownload& d) { return d.GetId() == shown && IsFailed(d); }), 1);
    EXPECT_EQ(doc_->GetCount(), 2);
    EXPECT_EQ(TrayIcon(), 155);
    EXPECT_TRUE(ui_.questions.empty());
    // Remove finished asks first, unless Shift is held; No keeps the rows.
    ui_.answer = false;
    EXPECT_EQ(doc_->Commands().DeleteWhere(1, false, IsFinished), 0);
    EXPECT_EQ(ui_.questions.size(), 1u);
    EXPECT_EQ(doc_->GetCount(), 2);
}

}  // namespace
