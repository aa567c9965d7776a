// The worker thread of a download: its entry, the body that picks the
// procedure and follows redirects, error reporting and the attempt rules.
#include <cerrno>

#include "engine/download_document.h"
#include "engine/download_record.h"
#include "engine/file_url.h"
#include "text/format.h"
#include "platform/wait.h"
#include "platform/files.h"
#include "platform/signal_stack.h"

namespace {

constexpr int kMaxRedirects = 20;  // per run of the worker, as browsers allow

// The stop event of calls made outside a worker, which nothing stops. One for
// all records: an event holds a descriptor, and a queued download without a
// worker must hold none (a queue may have more downloads than a user may open
// files).
platform::Event& IdleStopEvent() {
    static platform::Event idle;
    return idle;
}

}  // namespace

void CDownloadRecord::ThreadProc(std::shared_ptr<CDownloadRecord> record,
                                 std::shared_ptr<WorkerRun> run) {
    // A crash report still gets written when this thread runs off its stack.
    platform::SignalStackScope signalStack;
    currentRun_ = run.get();
    record->Run(*run);
    record->EndOfWorker(run);
    // Posted once the record no longer names this worker, so whoever handles
    // it sees the download inactive; past the budget, as it is the one notice
    // that tells a waiting front end that the download has ended.
    record->UpdateView(true);
    currentRun_ = nullptr;
}

void CDownloadRecord::EndOfWorker(const std::shared_ptr<WorkerRun>& run) {
    int settle = -1;
    {
        RecordWrite write(*this);
        // A killed worker is no longer the record's: Kill already cleared it.
        if (run_ != run) return;
        killDeadline_ = Now() + kKillDeadlineNone;
        connection_ = nullptr;
        run_.reset();
        CountWorker(-1);
        // A pause that came after the worker's last check leaves Stop behind
        // with no worker to end it: keep the worker's own ending instead.
        if (state_.load() == kStateStop) {
            const int last = run->lastState.load();
            settle = (last == kStateOk || last == kStateError) ? last : kStatePause;
            state_ = settle;
            LogStateLocked(settle);
        }
    }
    if (settle == -1) return;
    UpdateView();
    if (DocumentRef doc; doc) doc->SetModifiedFlag(1);
}

void CDownloadRecord::Run(WorkerRun& run) {
    {
        RecordWrite write(*this);
        if (!write.Allowed()) return;
        transferStartTime_ = Now();
        transferStartSize_ = -1;
    }
    std::string url = GetUrl();
    int redirects = 0;
    for (;;) {
        SetAttempt(0);
        SetResumeMode(kResumeUnknown);
        if (StopRequested()) break;
        CUrl parsed;
        if (!ParseDownloadUrl(url, parsed)) {
            if (IsUnsupportedAddress(url))
                LogFormatId(1090, kindError, url.c_str());
            else
                ReportError(0, "Parse URL", EINVAL);
            // Final: left in its state, a download waiting in the queue (or in
            // Request after a redirect) would be started again and again.
            if (!StopRequested()) {
                SetState(kStateError);
                PlaySound("HalvoDlFatalError");
            }
            break;
        }
        SetParsedUrl(parsed);
        const ProxySettings proxy = GetProxy();
        if (CUrl::IsHttpScheme(parsed.scheme) || (proxy.UseFtpProxy && proxy.FtpProxyType == 0)) {
            if (parsed.scheme == CUrl::kFtp ? HasWildcards(url) : HasHttpWildcards(url)) {
                LogId(1056, kindError);
                SetState(kStateError);
                PlaySound("HalvoDlFatalError");
                break;
            }
            int restart = 0;
            DownloadHttp(run, restart, url);
            if (!restart) break;
            // A server that keeps redirecting (often to the same address)
            // would else be asked again and again without a pause.
            if (++redirects > kMaxRedirects) {
                LogId(1013, kindError);
                SetState(kStateError);
                PlaySound("HalvoDlFatalError");
                break;
            }
            continue;
        }
        if (HasWildcards(url))
            ExpandFtp(run);
        else
            DownloadFtp(run);
        break;
    }
    // Each run has a stop event of its own, so there is nothing to reset here.
}

int CDownloadRecord::ReportError(int value, const char* tag, int error) {
    const int err = error == -1 ? errno : error;
    if (value != 0) return value;
    if (StopRequested()) return 0;  // the failure came from a stop request
    std::string text = err != 0 ? platform::LastErrorText(err) : std::string();
    if (text.size() > 1023) text.resize(1023);
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    LogFormatId(1002, kindError, err, tag, text.c_str());
    return 0;
}

bool CDownloadRecord::StopRequested() const { return currentRun_ && currentRun_->stop.IsSet(); }

const platform::Event* CDownloadRecord::StopEvent() const {
    return currentRun_ ? &currentRun_->stop : &IdleStopEvent();
}


int CDownloadRecord::BeginAttempt() {
    const int attempt = attempt_.load() + 1;
    SetAttempt(attempt);
    TouchActivity();
    const GeneralSettings general = GetGeneral();
    if (attempt != 1 && general.TryDelay != 0) {
        LogFormatId(1046, kindInfo, general.TryDelay);
        SetState(kStateWaiting);
        if (!WaitForDelay(static_cast<std::int64_t>(general.TryDelay) * 1000, StopEvent())) return 0;
    }
    LogFormatId(1016, kindInfo, GetUrl().c_str(), attempt);
    return 1;
}

void CDownloadRecord::BeginRequest() {
    TouchActivity();
    SetState(kStateRequest);
    PlaySound("HalvoDlStart");
}

int CDownloadRecord::NextAttemptAllowed() {
    const GeneralSettings general = GetGeneral();
    if (general.AutoRestart && (general.TryCount == 0 || attempt_.load() < general.TryCount)) {
        PlaySound("HalvoDlError");
        return 1;
    }
    LogId(1026, kindError);
    return 0;
}

void CDownloadRecord::EndStopped() {
    LocalFileClose(false);
    LogId(1024, kindInfo);
    SetState(kStatePause);
    PlaySound("HalvoDlPause");
}

void CDownloadRecord::EndFatal() {
    LocalFileClose(false);
    SetState(kStateError);
    PlaySound("HalvoDlFatalError");
}
