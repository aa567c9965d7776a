#pragma once
// One run of a download's worker thread: the thread itself, its stop event
// and killed flag, the body that picks the procedure and follows redirects,
// the attempt rules that the procedures share and the one ending they all
// come to. A worker is the explicit context of everything it does: the
// procedures and sessions get it (its stop event, its gated log), and every
// write into the record names it, so that the record can drop the writes of a
// worker that was killed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/general_of_the_moment.h"
#include "engine/worker_log.h"
#include "engine/worker_thread.h"
#include "engine/worker_writes.h"
#include "net/session.h"
#include "platform/event.h"
#include "settings/general_settings.h"

class CDownload;
class CEngineContext;
class CDownloadRecord;
class CSession;
class IDownloadDocument;

// Logs text 1002 with error (an errno value), its text and tag into log.
void LogOperationError(CLog& log, const char* tag, int error);

class CWorker : public std::enable_shared_from_this<CWorker> {
public:
    // How a procedure ends: complete, stopped by the user, failed for good.
    enum class Ending { Ok, Stopped, Fatal };

    // engine: what the run shares with the other downloads of its engine.
    CWorker(CDownloadRecord& record, CEngineContext& engine);
    CWorker(const CWorker&) = delete;
    CWorker& operator=(const CWorker&) = delete;

    // ---- the thread (user-interface thread)
    // Starts the thread; it holds record until it ends. False when no thread
    // could be made.
    bool Launch(std::shared_ptr<CDownloadRecord> record);
    // Its join, its detach and whether it ended (engine/worker_thread.h).
    CWorkerThread& Thread() { return thread_; }
    const CWorkerThread& Thread() const { return thread_; }
    // Sets the stop event that every wait of the run watches.
    void Stop() { stop_.Set(); }
    // From now on the run writes nothing: not into the record, the queue, the
    // log, the file nor the sounds. Taken under the add gate, so a child is
    // added before the kill or not at all.
    void MarkKilled();
    bool Killed() const { return killed_.load(); }
    const std::atomic<bool>& KilledFlag() const { return killed_; }
    // The state this run set last (a Stop that came after its last check
    // settles to it).
    int LastState() const { return lastState_.load(); }

    // ---- the run (worker thread)
    // The record as the run reads it; it writes through Writes().
    const CDownloadRecord& Record() const { return record_; }
    CWorkerWrites& Writes() { return writes_; }
    CEngineContext& Engine() const { return engine_; }
    // The settings of a session of this run: its gated log, its stop event,
    // the time-out, the engine's traffic limiter.
    SessionSettings SessionFor(int timeoutSeconds);
    // The download's log for as long as the run is not killed.
    CLog& Log() { return log_; }
    bool StopRequested() const { return stop_.IsSet(); }
    platform::Event& StopEvent() { return stop_; }
    // The record's effective general settings, as the read loops use them for
    // every block: read anew only after settings changed (SettingsGeneration),
    // so a change still takes effect from the next block.
    const GeneralSettings& General();

    // value when not 0; else logs 1002 with the error number (errno when
    // error is -1) and its text unless a stop was requested; returns 0.
    int ReportError(int value, const char* tag, int error = -1);
    // Raises the attempt counter, waits TryDelay before every attempt but the
    // first (state Waiting), logs 1016. 0 when a stop ended the wait.
    int BeginAttempt();
    // After a failed attempt (stop already checked by the caller): 1 when
    // another attempt follows, within TryCount and with AutoRestart on
    // ("HalvoDlError"); else logs 1026 and gives 0 (the caller ends Fatal).
    int NextAttemptAllowed();
    // Each request of an attempt: activity, state Request, "HalvoDlStart".
    void BeginRequest();
    // The ending of every procedure: the local file closed (complete when
    // Ok), message logged when given (a stop always logs 1024), the ending's
    // sound, then its state (Ok, Pause, Error).
    void End(Ending ending, unsigned message = 0);

    // The record's state, set as this run's (nothing once killed).
    void SetState(int state);
    // Sound unless DisableSounds; nothing once killed.
    void PlaySound(const char* event);
    // After a failed attempt: the next of the download's mirrors into url
    // (logged); false when it has none.
    bool NextMirror(std::string& url);
    // Tells the user interface that the run ended Ok or in Error; nothing once killed.
    void NotifyEnded(int state);
    // Adds a download to doc's queue unless the run is killed; false when not added.
    bool AddToQueue(IDownloadDocument& doc, std::unique_ptr<CDownload> download);

    // Touched by the run alone: where its requests went so far.
    struct Trail {
        int lastScheme = -1;      // the scheme of the address fetched before (a redirect)
        bool secureSeen = false;  // the run went through an HTTPS address
        int mirror = 0;           // the mirror of the download's addresses fetched now (0: its Url)
    };
    Trail trail;

private:
    static void ThreadProc(const std::shared_ptr<CDownloadRecord>& record, const std::shared_ptr<CWorker>& self);
    void Run();

    const CDownloadRecord& record_;
    CEngineContext& engine_;
    CWorkerWrites writes_;
    platform::Event stop_;
    std::atomic<bool> killed_{false};
    std::atomic<int> lastState_{-1};
    std::mutex addGate_;
    CWorkerLog log_;
    // General(): the copy and the settings generation it was read at.
    CGeneralOfTheMoment general_;
    // Last: it is joined before anything else of the run goes.
    CWorkerThread thread_;
};
