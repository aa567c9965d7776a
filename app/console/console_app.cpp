#include "app/console/console_app.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/console/command_line.h"
#include "app/console/console_ui.h"
#include "app/console/console_view.h"
#include "app/console/download_report.h"
#include "app/console/progress_printer.h"
#include "app/console/setting_override.h"
#include "engine/download.h"
#include "engine/file_url.h"
#include "log/trace.h"
#include "text/format.h"
#include "text/paths.h"
#include "net/traffic.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "queue/halvo_doc.h"
#include "resources/strings.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void Error(const std::string& text) { std::fprintf(stderr, "halvo-get: %s\n", text.c_str()); }

// Empty when the current folder cannot be read.
std::string AbsoluteFolder(const std::string& dir) {
    std::string path = FullPath(dir.empty() ? "." : dir);
    if (path.empty() || path[0] != '/') return std::string();
    if (path.back() != '/') path += '/';
    return path;
}

// SIGINT and SIGTERM are taken by one thread with sigwait, so the handler is
// ordinary code that may wake the main loop. They must be blocked before any
// other thread starts, so that every thread inherits the mask.
class SignalWatcher {
public:
    explicit SignalWatcher(ConsoleView& view) : view_(view) {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        sigaddset(&set_, SIGUSR1);  // our own wake-up to end the thread
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
        thread_ = std::thread([this] { Run(); });
    }
    ~SignalWatcher() {
        stopping_ = true;
        pthread_kill(thread_.native_handle(), SIGUSR1);
        thread_.join();
    }
    // 0, or the first signal received.
    int Received() const { return received_.load(); }

private:
    void Run() {
        for (;;) {
            int sig = 0;
            if (sigwait(&set_, &sig) != 0) continue;
            if (sig == SIGUSR1 && stopping_) return;
            if (sig == SIGUSR1) continue;
            int none = 0;
            if (received_.compare_exchange_strong(none, sig)) {
                view_.Wake();
            } else {
                // A second interrupt while pausing: stop at once.
                std::_Exit(128 + sig);
            }
        }
    }

    ConsoleView& view_;
    sigset_t set_;
    std::thread thread_;
    std::atomic<int> received_{0};
    std::atomic<bool> stopping_{false};
};

// "Q.dlq" -> "Q-1.dlq", or the first of "Q-2.dlq" ... that does not exist.
std::string UnusedQueueName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExt ? path.substr(0, dot) : path;
    const std::string ext = hasExt ? path.substr(dot) : std::string();
    for (int n = 1;; ++n) {
        const std::string candidate = stem + "-" + std::to_string(n) + ext;
        if (!platform::FileExists(candidate)) return candidate;
    }
}

std::vector<ProgressRow> Rows(const CHalvoDoc& doc) {
    std::vector<ProgressRow> rows;
    for (int i = 0, n = doc.GetCount(); i < n; ++i) {
        CDownload* d = doc.GetDownload(i);
        if (!d) break;
        ProgressRow r;
        r.id = d;
        const std::string file = d->GetLocalFileName();
        const std::size_t slash = file.find_last_of('/');
        r.name = slash == std::string::npos ? file : file.substr(slash + 1);
        if (r.name.empty()) r.name = d->Record().GetUrl();
        r.state = d->GetState();
        r.active = d->Record().IsActive();
        r.local = d->Record().GetLocalSize();
        r.total = d->Record().GetTotalSize();
        if (r.state == kStateError) r.reason = FailureReason(d->Record().Log());
        rows.push_back(std::move(r));
    }
    return rows;
}

// As the list view does for the rows it shows: every running download (the
// ones the progress lines show) may post a few row updates until the next tick.
void GiveUpdateBudgets(CHalvoDoc& doc) {
    constexpr int kUpdatesPerTick = 10;
    for (int i = 0, n = doc.GetCount(); i < n; ++i) {
        CDownload* d = doc.GetDownload(i);
        if (d && d->Record().IsActive()) doc.Rows().SetBudget(d->GetId(), kUpdatesPerTick);
    }
}

bool QueueIdle(const CHalvoDoc& doc) {
    if (doc.GetActiveCount() != 0) return false;
    for (int i = 0, n = doc.GetCount(); i < n; ++i) {
        CDownload* d = doc.GetDownload(i);
        if (d && d->GetState() == kStateWaitingInQueue) return false;
    }
    return true;
}

class Session {
public:
    Session(const ConsoleOptions& options) : options_(options) {}

    int Run() {
        ConsoleView view;
        SignalWatcher signals(view);
        const bool interactive = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
        ConsoleUserInterface ui(interactive, [&view] { view.Wake(); });
        ResetTrafficTotals();
        TraceInit();

        CHalvoDoc doc;
        ui.SetRows(&doc.Rows());
        // Before the document goes, so that no late notice reaches its rows.
        struct RowsOff {
            ConsoleUserInterface& ui;
            ~RowsOff() { ui.SetRows(nullptr); }
        } rowsOff{ui};
        doc.SetSaveSettingsOnExit(false);
        // The queue of -q is saved at every change, whatever AutoSave says.
        doc.File().SaveSchedule().SetAlways(true);
        doc.SetView(&view);
        int status = Prepare(doc);
        if (status != kExitOk) {
            doc.SetView(nullptr);
            TraceShutdown();
            return status;
        }
        if (!doc.File().GetPathName().empty()) doc.File().OnSaveDocument(doc.File().GetPathName());

        const bool terminal = isatty(STDERR_FILENO) != 0;
        winsize size{};
        const int rows = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 2
                             ? size.ws_row - 2
                             : 20;
        ProgressPrinter printer(terminal, rows);
        LogEcho echo([&view] { view.Wake(); });
        const auto echoLogs = [&] {
            if (!options_.verbose) return;
            const std::string lines = echo.Collect(doc);
            if (lines.empty()) return;
            std::fputs((printer.Clear() + lines).c_str(), stderr);
            std::fflush(stderr);
        };
        const auto show = [&](std::int64_t elapsedMs) {
            echoLogs();
            if (options_.quiet) return;
            std::string text = printer.Render(Rows(doc), elapsedMs);
            if (!text.empty()) {
                std::fputs(text.c_str(), stderr);
                std::fflush(stderr);
            }
        };

        auto& clock = platform::GetClock();
        std::int64_t lastTick = clock.MonotonicMs();
        GiveUpdateBudgets(doc);
        show(0);
        // Woken by row updates, by a worker's end (after it has let go of its
        // download) and by signals; otherwise asleep until the tick.
        while (!QueueIdle(doc) && !view.ExitPosted() && !signals.Received()) {
            const std::int64_t wait = lastTick + 1000 - clock.MonotonicMs();
            if (wait > 0) view.WaitFor(std::chrono::milliseconds(wait));
            doc.Scheduler().StartWaiting();  // a worker that ended frees its slot at once
            echoLogs();
            const std::int64_t now = clock.MonotonicMs();
            if (now - lastTick >= 1000) {
                doc.Scheduler().TimerProcess();  // saves what changed since the last tick
                GiveUpdateBudgets(doc);
                show(now - lastTick);
                lastTick = now;
            }
        }

        const int sig = signals.Received();
        if (sig) Interrupt(doc, view);
        echoLogs();
        echo.UnbindAll(doc);
        if (!options_.quiet) {
            // On a terminal the redrawn block gives way to the outcome of each download.
            std::string text = printer.Clear();
            text += terminal ? ProgressPrinter(false).Render(Rows(doc), 0)
                             : printer.Render(Rows(doc), 0);
            std::fputs(text.c_str(), stderr);
        }
        if (!doc.File().GetPathName().empty() && doc.IsModified()) doc.File().OnSaveDocument(doc.File().GetPathName());

        status = sig ? 128 + sig : Outcome(doc);
        doc.SetView(nullptr);
        doc.DeleteContents();
        TraceShutdown();
        return status;
    }

private:
    int Prepare(CHalvoDoc& doc) {
        // Before any download exists, so no worker reads them yet.
        const std::string storeIn = AbsoluteFolder(options_.storeIn);
        if (storeIn.empty() || !platform::CreateFolders(storeIn, 0755)) {
            Error("cannot use the folder " + (options_.storeIn.empty() ? "." : options_.storeIn));
            return kExitUsage;
        }
        bool known = true;
        doc.ChangeSettings([&](ProgramWideSettings& s) {
            s.url.StoreIn = storeIn;
            const SettingsGroups groups{s.general, s.url,    s.ftp,     s.proxy, s.program,
                                        s.log,     s.limits, s.monitor, s.http,  s.columns};
            for (const auto& [name, value] : options_.settings) {
                if (!ApplySetting(groups, name, value)) {
                    Error("no settings value is named " + name);
                    known = false;
                    return;
                }
            }
        });
        if (!known) return kExitUsage;
        doc.Scheduler().SetTrafficMode(options_.trafficMode);

        if (!options_.queueFile.empty()) {
            std::string queue = options_.queueFile;
            if (platform::FileExists(queue)) {
                if (!doc.File().OnOpenDocument(queue)) {
                    Error("cannot read the queue " + queue);
                    return kExitUsage;
                }
                if (doc.File().LastLoadLeftSomethingOut()) {
                    // Never saved over: what was left out would be lost.
                    const std::string other = UnusedQueueName(queue);
                    Error("the queue " + queue + " could not be read whole and is left as it is; " +
                          "this run's queue is saved as " + other);
                    queue = other;
                }
            }
            doc.File().SetPathName(queue);
            // A queue that cannot be written could not be resumed.
            if (!doc.File().OnSaveDocument(queue)) {
                Error("cannot write the queue " + queue + ": " + platform::LastErrorText(errno));
                return kExitUsage;
            }
        }

        for (const ConsoleInput& in : options_.inputs) {
            switch (in.kind) {
            case ConsoleInput::kUrl: {
                if (doc.FindUrl(in.text) >= 0) break;  // resumed with its queue
                if (!Fetchable(in.text)) {
                    Error("unsupported address " + in.text);
                    if (options_.inputs.size() == 1 && options_.queueFile.empty()) return kExitUsage;
                    rejected_ = true;
                    break;
                }
                // The name of -o and the sum of --checksum are this download's own.
                DownloadSettingsBlock settings = doc.ProgramWideBlock();
                settings.url.Url = in.text;
                settings.url.SaveAs = options_.saveAs;
                if (!options_.checksum.empty()) settings.url.Checksum = options_.checksum;
                doc.AddDownload(settings);
                break;
            }
            case ConsoleInput::kList:
                if (!doc.File().ImportList(in.text)) {
                    Error("cannot read the list " + in.text);
                    return kExitUsage;
                }
                break;
            case ConsoleInput::kQueue:
                if (!doc.File().MergeFile(in.text)) {
                    Error("cannot read the queue " + in.text);
                    return kExitUsage;
                }
                break;
            }
        }
        return kExitOk;
    }

    // Pauses every download, waits for the workers to close their files
    // (the tick kills one that does not stop in time) and leaves the partial
    // files for the next run.
    void Interrupt(CHalvoDoc& doc, ConsoleView& view) {
        for (int i = 0, n = doc.GetCount(); i < n; ++i) {
            CDownload* d = doc.GetDownload(i);
            if (d && (d->Record().IsActive() || d->GetState() == kStateWaitingInQueue)) d->Pause();
        }
        auto& clock = platform::GetClock();
        const std::int64_t deadline = clock.MonotonicMs() + 35000;
        std::int64_t lastTick = clock.MonotonicMs();
        while (doc.GetActiveCount() != 0 && clock.MonotonicMs() < deadline) {
            view.WaitFor(std::chrono::milliseconds(50));
            if (clock.MonotonicMs() - lastTick >= 1000) {
                for (int i = 0, n = doc.GetCount(); i < n; ++i)
                    if (CDownload* d = doc.GetDownload(i)) d->Kill();
                lastTick = clock.MonotonicMs();
            }
        }
    }

    // An address the engine would fetch, in the form a new download gives it.
    static bool Fetchable(const std::string& text) {
        CUrl url;
        return ParseDownloadUrl(NormalizeDownloadUrl(text), url) != 0;
    }

    int Outcome(const CHalvoDoc& doc) const {
        if (rejected_) return kExitFailed;
        for (int i = 0, n = doc.GetCount(); i < n; ++i) {
            CDownload* d = doc.GetDownload(i);
            if (d && d->GetState() != kStateOk) return kExitFailed;
        }
        return kExitOk;
    }

    const ConsoleOptions& options_;
    bool rejected_ = false;  // an address of the command line was refused
};

}  // namespace

int RunHalvoGet(const std::vector<std::string>& args) {
    ConsoleOptions options;
    std::string error;
    if (!ParseCommandLine(args, options, error)) {
        Error(error);
        std::fputs("Try 'halvo-get --help' for more information.\n", stderr);
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(ConsoleUsage().c_str(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("%s\n", VersionText().c_str());
        return kExitOk;
    }
    return Session(options).Run();
}
