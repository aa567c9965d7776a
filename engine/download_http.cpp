// The HTTP download procedure: attempts, the request with the resume range,
// the status rules, the body into the local file, and the login question.
#include <algorithm>
#include <strings.h>
#include <vector>

#include "engine/download_record.h"
#include "text/text.h"
#include "engine/redirect_location.h"
#include "engine/user_interface.h"
#include "engine/worker_log.h"
#include "net/http.h"
#include "net/http_chunked.h"
#include "net/http_headers.h"
#include "net/session.h"

namespace {

// How one attempt (or the body it read) ended.
enum class Outcome { NextAttempt, Retry, Stopped, Fatal, End };

// The browser's cookies for url. Linux browsers keep no store that a program
// may read, so the text is empty; an answer with Set-Cookie is then asked
// once more without cookies before its redirect is followed.
std::string GetBrowserCookies(const std::string&) { return {}; }


// text, without blanks around it, equals word (letter case aside).
bool EqualsNoCase(const std::string& text, const char* word) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const std::size_t last = text.find_last_not_of(" \t");
    const std::size_t n = std::char_traits<char>::length(word);
    return last - first + 1 == n && ::strncasecmp(text.c_str() + first, word, n) == 0;
}

// The boundary line before a part's head.
constexpr std::size_t kMaxPartLine = 1024;

}  // namespace

int CDownloadRecord::AskLogin(const std::string& resource) {
    const UrlSettings url = GetUrlSettings();
    auto question = std::make_shared<LoginQuestion>(url.Url, resource, url.UserName, url.Password);
    {
        // Let go before the wait: the interface may be replaced meanwhile.
        UserInterfaceRef ui;
        ui->AskLogin(question);
    }
    std::string user;
    std::string password;
    if (!question->Wait(StopEvent(), user, password)) return 0;
    RecordWrite write(*this);
    if (!write.Allowed()) return 0;
    url_.UserName = user;
    url_.Password = password;
    url_.Login = (!user.empty() || !password.empty()) ? 1 : 0;
    return 1;
}

void CDownloadRecord::DownloadHttp(WorkerRun& run, int& restart, std::string& url) {
    SetState(kStateRequest);
    restart = 0;
    CWorkerLog log(Log(), run);
    CHttp http(&log, &run.stop, static_cast<unsigned>(std::max(0, GetHttp().HttpTimeout)));
    SetConnection(&http);
    http.beforeBlockingWait = [this] { FlushLocalFile(); };

    const CUrl parsed = GetParsedUrl();
    const ProxySettings proxy = GetProxy();
    const HttpSettings httpStart = GetHttp();
    http.SetTlsTrust(TlsTrust{httpStart.CaFile, httpStart.CaFolder});
    // The Referer is never sent from a secure address to a plain one.
    if (currentRun_ && parsed.scheme == CUrl::kHttp) {
        if (currentRun_->lastScheme == CUrl::kHttps) LogFormatId(1671, kindInfo, url.c_str());
        if (currentRun_->secureSeen) http.referer.clear();
    }
    if (currentRun_) {
        currentRun_->lastScheme = parsed.scheme;
        currentRun_->secureSeen = currentRun_->secureSeen || parsed.scheme == CUrl::kHttps;
    }
    if (CUrl::IsHttpScheme(parsed.scheme) && proxy.UseHttpProxy) {
        LogFormatId(1007, kindInfo, proxy.HttpProxyAddress.c_str());
        http.SetProxy(proxy.HttpProxyAddress, proxy.HttpUserName, proxy.HttpPassword);
    } else if (parsed.scheme == CUrl::kFtp) {
        LogFormatId(1007, kindInfo, proxy.FtpProxyAddress.c_str());
        http.SetProxy(proxy.FtpProxyAddress, proxy.FtpUserName, proxy.FtpPassword);
    } else {
        LogId(1005, kindInfo);
    }
    LogDefaultName();
    std::string cookie;
    bool cookieFetched = false;  // the cookie text is filled at most once per call
    CHttpHeaders headers;
    std::vector<char> buffer;

    // Set once a 206 answer was not the range asked for: the server's ranges
    // cannot be trusted, so the rest of the call asks for the whole file.
    bool withoutRange = false;

    // The answer's body into the local file; status is 200 or 206. knownTotal:
    // the full length as an earlier answer of this call gave it (<= 0 unknown).
    auto body = [&](int status, std::int64_t knownTotal) -> Outcome {
        std::int64_t local = GetLocalSize();
        std::int64_t total = GetTotalSize();  // Content-Length, -1 unknown
        const std::string coding = headers.Get("Transfer-Encoding");
        const bool chunked = EqualsNoCase(coding, "chunked");
        if (!coding.empty() && !chunked && !EqualsNoCase(coding, "identity")) {
            LogFormatId(1094, kindError, coding.c_str());
            return Outcome::Retry;
        }
        if (chunked) SetTotalSize(total = -1);  // the framing tells the length
        // A 206 of no bytes from the local size on says that nothing is missing.
        const std::int64_t full = (status == 200 || total == -1) ? total : total + local;
        if (full == local) {
            LogId(1015, kindInfo);
            LocalFileClose(true);
            PlaySound("HalvoDlEnd");
            SetState(kStateOk);
            return Outcome::End;
        }
        bool whole = status == 200;
        std::int64_t bodyEnd = total;  // the local size at which this body ends, -1 unknown
        if (status == 206) {
            // The range comes from the answer, or from the head of its one part.
            const bool multipart = StartsWithNoCase(headers.Get("Content-Type"), "multipart/");
            CHttpHeaders part;
            if (multipart) {
                LogId(1023, kindInfo);
                std::string boundary;
                std::string block;
                if (!ReportError(http.ReadStrUntil("\n", boundary, kMaxPartLine), "Session.Read") ||
                    !ReportError(http.ReadStrUntil2LF(block, CHttp::kMaxResponseHead), "Session.Read"))
                    return Outcome::Retry;
                LogText(block, kindIn);
                part.Parse("\r\n" + block);  // a part has no status line
            }
            const CHttpHeaders& rangeHeaders = multipart ? part : headers;
            ContentRange range;
            // Appended only when it is the range asked for: anything else
            // would put its bytes at the wrong place of the file.
            const bool fits =
                rangeHeaders.GetContentRange(range) &&
                (range.first == local || (multipart && range.first == 0)) &&
                (multipart || chunked || total == -1 || total == range.last - range.first + 1) &&
                (knownTotal <= 0 || range.complete == -1 || range.complete == knownTotal);
            if (!fits) {
                const std::string received = rangeHeaders.Get("Content-Range");
                LogFormatId(1093, kindError, static_cast<long long>(local),
                            received.empty() ? "none" : received.c_str());
                withoutRange = true;
                SetResumeMode(kResumeNo);
                return Outcome::Retry;
            }
            if (local != 0 && range.first == local)
                LogFormatId(1021, kindInfo, static_cast<long long>(local));
            // A part from the first byte is the whole file.
            if (multipart && range.first == 0) whole = true;
            bodyEnd = range.last + 1;
            SetTotalSize(total = range.complete != -1 ? range.complete : bodyEnd);
            if (!whole) SetState(local != 0 ? kStateHalvo : kStateDownload);
        }
        if (whole) {
            if (local != 0) {
                if (GetGeneral().NoOverWrite) {
                    LogId(1019, kindError);
                    return Outcome::Fatal;
                }
                LogId(1020, kindInfo);
                LocalFileTruncate();
                local = 0;
            }
            SetState(kStateDownload);
        }
        FitReadBuffer(buffer);
        SystemTime modified;
        if (headers.GetSystemTime("Last-Modified", modified)) SetFileTime(modified);
        MarkTransferStart();
        if (StopRequested()) return Outcome::Stopped;

        http.dataLeft = GetTotalSize() == -1 ? -1 : std::max<std::int64_t>(GetTotalSize() - GetLocalSize(), 0);
        bool failed = false;
        bool badFraming = false;
        bool lastChunk = false;
        std::int64_t chunkLeft = 0;  // data bytes left in the current chunk
        for (;;) {
            local = GetLocalSize();
            if (bodyEnd != -1 && local >= bodyEnd) break;
            if (chunked && chunkLeft == 0) {
                if (!ReadChunkSize(http, chunkLeft, badFraming)) {
                    failed = !badFraming;
                    break;
                }
                if (chunkLeft == 0) {  // the last chunk; its trailer is not needed
                    lastChunk = true;
                    break;
                }
            }
            std::int64_t want = static_cast<std::int64_t>(buffer.size());
            if (bodyEnd != -1) want = std::min(want, bodyEnd - local);
            if (chunked) want = std::min(want, chunkLeft);
            int got = 0;
            if (!http.ReadData(buffer.data(), static_cast<int>(want), got)) {
                failed = true;
                break;
            }
            if (got <= 0) break;
            NoteReceive();
            if (StopRequested()) {
                LogId(1024, kindInfo);
                LogSummary();
                LocalFileClose(false);
                SetState(kStatePause);
                PlaySound("HalvoDlPause");
                return Outcome::End;
            }
            if (!WriteBlock(buffer, got)) {
                ReportError(0, "LocalFileWrite");
                return Outcome::Fatal;
            }
            if (chunked && (chunkLeft -= got) == 0 && !ReadChunkEnd(http, badFraming)) {
                failed = !badFraming;
                break;
            }
        }
        LogSummary();
        if (failed) {
            ReportError(0, "Session.Read", GetLastSocketError());
            return Outcome::Retry;
        }
        if (badFraming) {
            LogId(1095, kindError);
            return Outcome::Retry;
        }
        total = GetTotalSize();
        if ((total != -1 && total != GetLocalSize()) || (chunked && total == -1 && !lastChunk)) {
            ReportError(0, "Invalid EOF", 0);
            return Outcome::Retry;
        }
        LocalFileClose(true);
        LogId(1025, kindInfo);
        PlaySound("HalvoDlEnd");
        SetState(kStateOk);
        return Outcome::End;
    };

    // The requests of one attempt (repeated for a cookie or a 416).
    auto attempt = [&]() -> Outcome {
        bool repeated416 = false;
        for (;;) {
            BeginRequest();
            if (!LocalFileOpen()) {
                ReportError(0, "LocalFileOpen");
                return Outcome::Fatal;
            }
            http.SetRange(-1, -1);
            http.SetCookie(cookie.empty() ? nullptr : cookie.c_str());
            const HttpSettings httpSettings = GetHttp();
            http.SetUserAgent(httpSettings.UserAgent, httpSettings.UserAgentStr);
            http.SetPragma(GetProxy().ForceReload ? "no-cache" : nullptr);
            std::string user, password;
            LoginFor(GetParsedUrl(), user, password);
            if (!user.empty()) {
                LogId(1009, kindInfo);
                http.SetAuthorization(user, password);
            } else {
                http.authorization.clear();
            }
            const std::int64_t local = GetLocalSize();
            if (withoutRange) {
            } else if (local > 0) {
                LogFormatId(1017, kindInfo, static_cast<long long>(local));
                http.SetRange(local, -1);
            } else if (GetResumeMode() == kResumeUnknown) {
                http.SetRange(0, -1);
            }
            if (StopRequested()) return Outcome::Stopped;
            headers.RemoveAll();
            const int status = http.SendRequest(url, "GET", headers);
            if (!status) {
                if (StopRequested()) return Outcome::Stopped;
                // A refused certificate or a refused tunnel is final; its
                // reason is in the log already.
                if (http.tlsRefused) return Outcome::Fatal;
                if (http.tunnelStatus == 407) {
                    LogId(http.replyText.find("Basic") == std::string::npos ? 2313 : 2312, kindError);
                    return Outcome::Fatal;
                }
                if (http.tunnelStatus >= 400 && http.tunnelStatus < 500) return Outcome::Fatal;
                ReportError(0, "SendRequest(GET)", GetLastSocketError());
                return Outcome::Retry;
            }
            if (StopRequested()) return Outcome::Stopped;
            if (status == 401) {
                LogId(1011, kindError);
                if (AskLogin("")) return Outcome::NextAttempt;
                return StopRequested() ? Outcome::Stopped : Outcome::Fatal;
            }
            const std::int64_t knownTotal = GetTotalSize();
            std::int64_t length = -1;
            const int lengthValid = headers.GetContentLength(length);
            SetTotalSize(length);
            if (!lengthValid && (status == 200 || status == 206)) {
                LogFormatId(1092, kindError, headers.Get("Content-Length").c_str());
                return Outcome::Retry;
            }
            switch (status) {
            case 200:
            case 206:
                if (const int adopted = AdoptServerFileName(headers.Get("Content-Disposition"))) {
                    if (adopted > 0) continue;  // ask the new file's rest instead
                    ReportError(0, "LocalFileOpen");
                    return Outcome::Fatal;
                }
                if (status == 206) {
                    SetResumeMode(kResumeYes);
                    return body(206, knownTotal);
                }
                if (local != 0) SetResumeMode(kResumeNo);
                return body(200, knownTotal);
            case 300:
            case 301:
            case 302:
            case 303:
                if (!headers.Get("Set-Cookie").empty() && cookie.empty() && !cookieFetched) {
                    cookieFetched = true;
                    cookie = GetBrowserCookies(url);
                    continue;
                }
                url = ResolveRedirectLocation(url, headers.Get("Location"));
                LogFormatId(1012, kindInfo, url.c_str());
                restart = 1;
                SetResumeMode(kResumeUnknown);
                SetTotalSize(0);
                LocalFileClose(false);
                return Outcome::End;
            case 404:
                LogFormatId(1091, kindError, status, headers.statusText.c_str());
                return Outcome::Fatal;
            case 407:
                LogId(http.replyText.find("Basic") == std::string::npos ? 2313 : 2312, kindError);
                return Outcome::Fatal;
            case 416: {
                // Range not satisfiable. An empty file is asked again at once
                // without a range (once). A non-empty one is complete when the
                // answer's "bytes */N" names its length; otherwise the attempt
                // failed, so the retry rules bound what would else be an
                // endless repeat of the same request.
                SetResumeMode(kResumeYes);
                if (local == 0) {
                    if (repeated416) return Outcome::Retry;
                    repeated416 = true;
                    continue;
                }
                const std::int64_t length = headers.GetNumber("Content-Range", 1);
                if (length == local && headers.Get("Content-Range").find('*') != std::string::npos) {
                    LogId(1015, kindInfo);
                    LocalFileClose(true);
                    PlaySound("HalvoDlEnd");
                    SetState(kStateOk);
                    return Outcome::End;
                }
                LogId(1013, kindError);
                return Outcome::Retry;
            }
            default:
                LogId(1013, kindError);
                LogFormatId(1091, kindError, status, headers.statusText.c_str());
                return Outcome::Retry;
            }
        }
    };

    for (;;) {
        if (StopRequested()) {
            EndStopped();
            break;
        }
        if (!BeginAttempt()) {
            EndStopped();
            break;
        }
        Outcome outcome = attempt();
        if (outcome == Outcome::NextAttempt) continue;
        if (outcome == Outcome::Retry) {
            if (StopRequested()) {
                outcome = Outcome::Stopped;
            } else {
                LocalFileClose(false);
                if (NextAttemptAllowed()) continue;
                outcome = Outcome::Fatal;
            }
        }
        if (outcome == Outcome::Stopped) EndStopped();
        if (outcome == Outcome::Fatal) EndFatal();
        break;
    }
    UpdateView();
    SetConnection(nullptr);
}
