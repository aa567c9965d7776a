#pragma once
// A queue document in a private settings store, on a clock the test moves,
// with a window and user interface that record what the document asks of them.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/download.h"
#include "engine/user_interface.h"
#include "net/traffic.h"
#include "platform/clock.h"
#include "queue/halvo_doc.h"
#include "queue/queue_view.h"
#include "tests/support/scripted_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace queuetest {

class FakeView : public IQueueView {
public:
    bool IsSelectionChanged() override { return selectionChanged; }
    void ClearSelectionChanged() override { selectionChanged = false; }
    bool IsRowSelected(int row) override { return selected.count(row) != 0; }
    bool IsRowFocused(int row) override { return row == focused; }
    void DeleteRow(int row) override { deletedRows.push_back(row); }
    void SetRedraw(bool on) override { redrawCalls.push_back(on); }
    void InvalidateAll() override { ++invalidations; }
    void SetTrayTooltip(const std::string& text) override { tooltip = text; }
    void SetTrayIcon(int id) override { icon = id; }
    void PostExitCommand() override { ++exitPosts; }
    void SaveColumnWidths() override { ++columnSaves; }
    void RebuildColumns() override { ++columnRebuilds; }
    void SetClipboardMonitor(bool on) override { clipboardMonitor.push_back(on); }

    // Selects rows and marks the selection changed, as the list view does.
    void Select(std::set<int> rows, int focus = -1) {
        selected = std::move(rows);
        focused = focus;
        selectionChanged = true;
    }

    bool selectionChanged = false;
    std::set<int> selected;
    int focused = -1;
    std::vector<int> deletedRows;
    std::vector<bool> redrawCalls;
    int invalidations = 0;
    std::string tooltip;
    int icon = 0;
    int exitPosts = 0;
    int columnSaves = 0;
    int columnRebuilds = 0;
    std::vector<bool> clipboardMonitor;
};

class ScriptedUi : public IUserInterface {
public:
    ScriptedUi() { SetUserInterface(this); }
    ~ScriptedUi() override { SetUserInterface(nullptr); }
    bool PostDownloadUpdate(DownloadId, bool) override { return true; }
    bool AskYesNo(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        questions.push_back(text);
        return answer;
    }
    void ShowMessage(const std::string& text, bool) override {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(text);
    }
    void AskLogin(std::shared_ptr<LoginQuestion> q) override { q->Answer(false, "", ""); }

    std::mutex mutex;
    bool answer = false;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
};

// An HTTP server whose answers wait until the test lets them through, so a
// download stays active (connected, nothing received) as long as needed.
class HeldServer {
public:
    HeldServer() {
        server_.SetDefault(testsupport::Script()
                               .Timeout(20000)
                               .Expect("\r\n\r\n")
                               .Do([this](testsupport::ScriptIo&) { WaitReleased(); })
                               .Send("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello")
                               .Close());
    }
    ~HeldServer() { ReleaseAll(); }
    std::string Url(const std::string& path) const { return server_.Url(path); }
    void ReleaseOne() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++released_;
        cv_.notify_all();
    }
    void ReleaseAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = 1 << 20;
        cv_.notify_all();
    }
    int Connections() const { return server_.ConnectionCount(); }

private:
    void WaitReleased() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(15), [this] { return released_ > 0; });
        if (released_ > 0) --released_;
    }
    testsupport::ScriptedServer server_;
    std::mutex mutex_;
    std::condition_variable cv_;
    int released_ = 0;
};

class DocTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"config", "data", "run", "out"})
            ASSERT_EQ(::mkdir((home_ / d).c_str(), 0700), 0);
        setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        setenv("HALVO_HOME", (home_ / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home_ / "run").c_str(), 1);
        ResetTrafficTotals();
        doc_ = std::make_unique<CHalvoDoc>();
        doc_->SetSaveSettingsOnExit(false);
        doc_->ChangeSettings([&](ProgramWideSettings& s) { s.url.StoreIn = home_ / "out/"; });
        doc_->ChangeSettings([&](ProgramWideSettings& s) { s.general.TryDelay = 0; });
        doc_->SetView(&view_);
    }
    void TearDown() override {
        held_.ReleaseAll();
        doc_.reset();
    }

    // A download that stays paused (AutoStart off while it is added).
    CDownload* AddIdle(const std::string& url) {
        // Running workers read the settings meanwhile.
        const int autoStart = doc_->Settings().general.AutoStart;
        doc_->ChangeSettings([&](ProgramWideSettings& s) { s.general.AutoStart = 0; });
        EXPECT_EQ(doc_->NewDownload(url.c_str()), 1);
        doc_->ChangeSettings([&](ProgramWideSettings& s) { s.general.AutoStart = autoStart; });
        return doc_->GetDownload(doc_->GetCount() - 1);
    }

    // Waits (bounded) until the document has that many active downloads.
    bool WaitActive(int count) {
        return testsupport::WaitUntil([&] { return doc_->GetActiveCount() == count; });
    }

    std::vector<int> States() {
        std::vector<int> s;
        for (int i = 0; i < doc_->GetCount(); ++i) s.push_back(doc_->GetDownload(i)->GetState());
        return s;
    }

    // Workers that a destroyed download leaves to run out may still read the
    // clock after the test: it lives as long as the process.
    static platform::ManualClock& SharedClock() {
        static platform::ManualClock* clock = new platform::ManualClock();
        return *clock;
    }

    testsupport::TempDir home_{"halvo-doc-test"};
    platform::ManualClock& clock_ = SharedClock();
    platform::ScopedClock scopedClock_{clock_};
    ScriptedUi ui_;
    FakeView view_;
    HeldServer held_;
    std::unique_ptr<CHalvoDoc> doc_;
};

}  // namespace queuetest
