#pragma once
// Shared pieces of the download engine tests: a private home for the settings
// store, a queue document with settings the test sets, a user interface that
// answers logins as told, and recorded event sounds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/download.h"
#include "engine/download_document.h"
#include "engine/sound_event.h"
#include "tests/engine/recording_sound_player.h"
#include "engine/user_interface.h"
#include "platform/registry.h"
#include "net/traffic.h"
#include "tests/platform/temp_env.h"
#include "tests/support/wait_until.h"

namespace enginetest {

inline const char* const kDownloadEvents[] = {"HalvoDlStart", "HalvoDlEnd", "HalvoDlError",
                                              "HalvoDlPause", "HalvoDlFatalError"};

class TestDocument : public IDownloadDocument {
public:
    TestDocument() {
        log.MaxLogLines = 100000;
        general.TryDelay = 0;
    }
    GeneralSettings GetGeneralSettings() const override { return Locked(general); }
    UrlSettings GetUrlSettings() const override { return Locked(url); }
    FtpSettings GetFtpSettings() const override { return Locked(ftp); }
    ProxySettings GetProxySettings() const override { return Locked(proxy); }
    HttpSettings GetHttpSettings() const override { return Locked(http); }
    ProgramSettings GetProgramSettings() const override { return Locked(program); }
    LogSettings GetLogSettings() const override { return Locked(log); }
    ColumnSettings GetColumnSettings() const override { return Locked(columns); }
    bool CanStart() const override { return canStart.load(); }
    int GetActiveCount() const override { return 0; }
    void SetModifiedFlag(int m) override { modified = m; }
    int NewDownload(CDownload* d) override {
        std::lock_guard<std::mutex> lock(mutex);
        added.emplace_back(d);
        return static_cast<int>(added.size()) - 1;
    }
    // Changes a group while workers may read it.
    template <class F>
    void Change(F f) {
        std::lock_guard<std::mutex> lock(mutex);
        f(*this);
        NoteSettingsChanged();
    }

    mutable std::mutex mutex;
    GeneralSettings general;
    UrlSettings url;
    FtpSettings ftp;
    ProxySettings proxy;
    HttpSettings http;
    ProgramSettings program;
    LogSettings log;
    ColumnSettings columns;
    std::atomic<bool> canStart{true};
    std::atomic<int> modified{0};
    std::vector<std::unique_ptr<CDownload>> added;

private:
    template <class T>
    T Locked(const T& value) const {
        std::lock_guard<std::mutex> lock(mutex);
        return value;
    }
};

// Answers logins as told: OK with the given credentials, Cancel, or never.
class TestUi : public IUserInterface {
public:
    enum class Login { Cancel, Ok, Never };
    bool PostDownloadUpdate(DownloadId, bool) override {
        ++posts;
        return true;
    }
    bool AskYesNo(const std::string&) override { return false; }
    void ShowMessage(const std::string&, bool) override {}
    void AskLogin(std::shared_ptr<LoginQuestion> q) override {
        ++logins;
        {
            std::lock_guard<std::mutex> lock(mutex);
            asked.push_back(q);
        }
        if (login == Login::Ok) q->Answer(true, user, password);
        if (login == Login::Cancel) q->Answer(false, {}, {});
    }
    std::atomic<int> posts{0};
    std::atomic<int> logins{0};
    Login login = Login::Cancel;
    std::string user;
    std::string password;
    std::mutex mutex;
    std::vector<std::shared_ptr<LoginQuestion>> asked;
};

// A sound player that records each event by its file name.
class EventPlayer : public RecordingSoundPlayer {
public:
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const std::string& path : Played()) {
            const std::size_t slash = path.find_last_of('/');
            std::string name = path.substr(slash + 1);
            out.push_back(name.substr(0, name.size() - 4));  // without ".wav"
        }
        return out;
    }
};

class EngineTest : public TempEnvTest {
protected:
    void SetUp() override {
        TempEnvTest::SetUp();
        setenv("HALVO_HOME", (root_ + "/home").c_str(), 1);
        SetTrafficAllowance(-1);
        for (const char* event : kDownloadEvents) {
            const std::string file = root_ + "/" + event + ".wav";
            std::ofstream(file) << "RIFF";
            RegWriteString(HkeyCurrentUser(),
                           std::string("AppEvents\\Schemes\\Apps\\Halvo\\") + event + "\\.current\\",
                           file);
        }
        SetSoundPlayer(&player);
        SetDownloadDocument(&doc);
        SetUserInterface(&ui);
        doc.url.StoreIn = Folder();
    }
    void TearDown() override {
        SetUserInterface(nullptr);
        SetDownloadDocument(nullptr);
        SetSoundPlayer(nullptr);
        TempEnvTest::TearDown();
    }

    std::string Folder() const { return root_ + "/files/"; }
    std::string PathOf(const std::string& name) const { return Folder() + name; }
    // How often pattern (a regular expression) matches in text.
    static int CountMatches(const std::string& text, const std::string& pattern) {
        const std::regex re(pattern);
        return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
    }

    // Starts d and waits (bounded) until its worker has ended.
    static bool RunToEnd(CDownload& d, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        if (!d.Start()) return false;
        return WaitEnded(d, limit);
    }
    static bool WaitEnded(CDownload& d, std::chrono::milliseconds limit = testsupport::kWaitTimeout) {
        return testsupport::WaitUntil([&] { return !d.Record().IsActive(); }, limit);
    }
    template <class Pred>
    static bool WaitFor(Pred pred, std::chrono::milliseconds limit = testsupport::kWaitTimeout) {
        return testsupport::WaitUntil(pred, limit);
    }
    // Waits until no worker holds d's record any more: a worker that was
    // killed has then run out, and whatever it could still write is written.
    static bool WaitWorkerGone(CDownload& d) {
        std::weak_ptr<CDownloadRecord> record = d.Record().weak_from_this();
        return testsupport::WaitUntil([&] { return record.use_count() == 1; });
    }

    // Starts d with the traffic allowance at `allowance` bytes, pauses it once
    // `atLeast` arrived, and waits until the worker ended (in Pause).
    static void StopHalfway(CDownload& d, std::int64_t allowance = 60000, std::int64_t atLeast = 40000) {
        SetTrafficAllowance(allowance);
        ASSERT_TRUE(d.Start());
        ASSERT_TRUE(WaitFor([&] { return d.Record().GetLocalSize() >= atLeast; })) << LogOf(d);
        d.Pause();
        ASSERT_TRUE(WaitEnded(d));
        SetTrafficAllowance(-1);
        EXPECT_EQ(d.GetState(), kStatePause) << LogOf(d);
    }

    // Makes name (in d's folder) d's own file, as a queue file that names it
    // does: only then is a partial file found there resumed.
    static void Own(CDownload& d, const std::string& name) { d.Record().LocalFile().SetOwnLocalFile(name); }

    // Every line of the download's log, one per line.
    static std::string LogOf(CDownload& d) {
        CDownloadLog& log = d.Record().Log();
        std::lock_guard<CLog> lock(log);
        std::string out;
        for (int i = 0; i < log.GetCount(); ++i) out += log.GetLine(i)->text + "\n";
        return out;
    }
    // The newest error line of the log, the attempt limit's aside (it only
    // says that the download gave up): what the user is told as the reason.
    static std::string LastError(CDownload& d) {
        CDownloadLog& log = d.Record().Log();
        std::lock_guard<CLog> lock(log);
        for (int i = log.GetCount() - 1; i >= 0; --i) {
            const CLogLine* line = log.GetLine(i);
            if (line->kind == kindError && line->text != "Number of attempts excided limit") return line->text;
        }
        return {};
    }
    static int CountOf(const std::string& text, const std::string& piece) {
        int n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
        return n;
    }
    int CountEvent(const std::string& event) const {
        int n = 0;
        for (const std::string& e : player.Events()) n += e == event;
        return n;
    }

    TestDocument doc;
    TestUi ui;
    EventPlayer player;
};

}  // namespace enginetest
