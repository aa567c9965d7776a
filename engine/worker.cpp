// The worker thread of a download: its entry, the body that picks the
// procedure and follows redirects, error reporting, the attempt rules and the
// one ending of every procedure.
#include "engine/worker.h"

#include <algorithm>
#include <cerrno>

#include "engine/download.h"
#include "engine/download_document.h"
#include "engine/download_record.h"
#include "engine/engine_context.h"
#include "engine/file_url.h"
#include "engine/ftp_expansion.h"
#include "engine/ftp_procedure.h"
#include "engine/http_procedure.h"
#include "engine/sound_event.h"
#include "engine/state_changes.h"
#include "engine/user_interface.h"
#include "engine/worker_reaper.h"
#include "platform/files.h"
#include "platform/signal_stack.h"
#include "platform/wait.h"

namespace {

constexpr int kMaxRedirects = 20;  // per run of the worker, as browsers allow


}  // namespace

void LogOperationError(CLog& log, const char* tag, int error) {
    std::string text = error != 0 ? platform::LastErrorText(error) : std::string();
    if (text.size() > 1023) text.resize(1023);
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    log.AddFormatId(1002, kindError, error, tag, text.c_str());
    if (!text.empty()) log.SetErrorReason(text);  // the row says why, not where
}

CWorker::CWorker(CDownloadRecord& record, CEngineContext& engine)
    : record_(record), engine_(engine), writes_(record, *this), log_(record.Log(), killed_) {}

SessionSettings CWorker::SessionFor(int timeoutSeconds) {
    SessionSettings settings = SessionSettingsOf(&log_, &stop_, static_cast<unsigned>(std::max(0, timeoutSeconds)));
    settings.traffic = &engine_.Traffic();
    return settings;
}

const GeneralSettings& CWorker::General() { return general_.Of(record_); }

bool CWorker::Launch(std::shared_ptr<CDownloadRecord> record) {
    return thread_.Start([record = std::move(record), self = shared_from_this()] { ThreadProc(record, self); },
                         engine_.ThreadCount());
}

void CWorker::MarkKilled() {
    std::lock_guard<std::mutex> gate(addGate_);
    killed_ = true;
}

void CWorker::ThreadProc(const std::shared_ptr<CDownloadRecord>& record, const std::shared_ptr<CWorker>& self) {
    // A crash report still gets written when this thread runs off its stack.
    platform::SignalStackScope signalStack;
    self->Run();
    record->WorkerEnded(*self);
    // Posted once the record no longer names this worker, so whoever handles
    // it sees the download inactive; past the budget, as it is the one notice
    // that tells a waiting front end that the download has ended.
    self->writes_.UpdateView(true);
}

void CWorker::Run() {
    if (!writes_.BeginRun()) return;
    std::string url;
    CUrl parsed;
    // The address the settings keep, parsed when it was set; a redirect's or
    // a mirror's is parsed as it comes.
    bool parses = record_.GetUrlAndParse(url, parsed);
    std::string parsedText = url;
    int redirects = 0;
    bool nextMirror = false;
    for (;;) {
        // The attempts go on across mirrors, so TryCount bounds them all.
        if (!nextMirror) writes_.SetAttempt(0);
        nextMirror = false;
        writes_.SetResumeMode(kResumeUnknown);
        if (StopRequested()) break;
        if (url != parsedText) {
            parses = ParseDownloadUrl(url, parsed);
            parsedText = url;
        }
        if (!parses) {
            if (IsUnsupportedAddress(url))
                log_.AddFormatId(1090, kindError, url.c_str());
            else
                ReportError(0, "Parse URL", EINVAL);
            // Final: left in its state, a download waiting in the queue (or in
            // Request after a redirect) would be started again and again.
            if (!StopRequested()) End(Ending::Fatal);
            break;
        }
        writes_.SetParsedUrl(parsed);
        const ProxySettings proxy = record_.GetProxy();
        if (CUrl::IsHttpScheme(parsed.scheme) || (proxy.UseFtpProxy && proxy.FtpProxyType == 0)) {
            if (parsed.scheme == CUrl::kFtp ? HasWildcards(parsed) : HasHttpWildcards(parsed)) {
                log_.AddTextId(1056, kindError);
                End(Ending::Fatal);
                break;
            }
            int restart = 0;
            CHttpProcedure(*this).DownloadHttp(restart, url);
            if (!restart) break;
            if (restart == CHttpProcedure::kRestartMirror) {
                nextMirror = true;
                continue;
            }
            // A server that keeps redirecting (often to the same address)
            // would else be asked again and again without a pause.
            if (++redirects > kMaxRedirects) {
                log_.AddTextId(1013, kindError);
                End(Ending::Fatal);
                break;
            }
            continue;
        }
        if (HasWildcards(parsed)) {
            CFtpExpansion(*this).ExpandFtp();
        } else if (CFtpProcedure(*this).DownloadFtp(url)) {
            nextMirror = true;
            continue;
        }
        break;
    }
    // Each run has a stop event of its own, so there is nothing to reset here.
}

int CWorker::ReportError(int value, const char* tag, int error) {
    const int err = error == -1 ? errno : error;
    if (value != 0) return value;
    if (StopRequested()) return 0;  // the failure came from a stop request
    LogOperationError(log_, tag, err);
    return 0;
}

int CWorker::BeginAttempt() {
    const int attempt = record_.GetAttempt() + 1;
    writes_.SetAttempt(attempt);
    writes_.TouchActivity();
    const GeneralSettings general = record_.GetGeneral();
    if (attempt != 1 && general.TryDelay != 0) {
        log_.AddFormatId(1046, kindInfo, general.TryDelay);
        SetState(kStateWaiting);
        if (!WaitForDelay(static_cast<std::int64_t>(general.TryDelay) * 1000, &stop_)) return 0;
    }
    log_.AddFormatId(1016, kindInfo, record_.GetUrl().c_str(), attempt);
    return 1;
}

void CWorker::BeginRequest() {
    writes_.TouchActivity();
    SetState(kStateRequest);
    PlaySound("HalvoDlStart");
}

int CWorker::NextAttemptAllowed() {
    const GeneralSettings general = record_.GetGeneral();
    if (general.AutoRestart && (general.TryCount == 0 || record_.GetAttempt() < general.TryCount)) {
        PlaySound("HalvoDlError");
        return 1;
    }
    // The row keeps saying why the last attempt failed.
    const std::string reason = log_.ErrorReason();
    log_.AddTextId(1026, kindError);
    if (!reason.empty()) log_.SetErrorReason(reason);
    return 0;
}

void CWorker::End(Ending ending, unsigned message) {
    // A file that came whole but without its sum is an error, kept as it came.
    const bool received = ending == Ending::Ok;
    if (received && !writes_.VerifyChecksum()) {
        ending = Ending::Fatal;
        message = 0;
    }
    writes_.LocalFileClose(received);
    if (ending == Ending::Stopped) message = 1024;
    if (message != 0) log_.AddTextId(message, kindInfo);
    switch (ending) {
    case Ending::Ok:
        PlaySound("HalvoDlEnd");
        SetState(kStateOk);
        NotifyEnded(kStateOk);
        break;
    case Ending::Stopped:
        PlaySound("HalvoDlPause");
        SetState(kStatePause);
        break;
    case Ending::Fatal:
        PlaySound("HalvoDlFatalError");
        SetState(kStateError);
        NotifyEnded(kStateError);
        break;
    }
}

void CWorker::NotifyEnded(int state) {
    if (Killed()) return;
    UserInterfaceRef ui(engine_);
    ui->DownloadEnded(record_.GetId(), state);
}

void CWorker::SetState(int state) {
    lastState_ = state;
    writes_.SetState(state);
}

void CWorker::PlaySound(const char* event) {
    if (Killed()) return;
    PlaySoundEventIfEnabled(engine_, ProgramWideProgram(engine_), event);
}

bool CWorker::NextMirror(std::string& url) {
    const std::vector<std::string> mirrors = record_.MirrorUrls();
    if (mirrors.size() < 2) return false;
    trail.mirror = (trail.mirror + 1) % static_cast<int>(mirrors.size());
    url = mirrors[static_cast<std::size_t>(trail.mirror)];
    log_.AddFormatId(1805, kindInfo, url.c_str());
    // Each server names its versions its own way; the file's sums tell
    // whether the parts are of one file.
    const UrlSettings settings = record_.GetUrlSettings();
    if (!settings.Checksum.empty() || !settings.Pieces.empty()) writes_.SetValidator(std::string());
    return true;
}

bool CWorker::AddToQueue(IDownloadDocument& doc, std::unique_ptr<CDownload> download) {
    std::lock_guard<std::mutex> gate(addGate_);
    if (Killed()) return false;
    doc.NewDownload(download.release());
    return true;
}
