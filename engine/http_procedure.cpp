#include "engine/http_procedure.h"

#include <algorithm>
#include <cstdint>

#include "engine/download.h"
#include "engine/download_document.h"
#include "engine/download_record.h"
#include "engine/piece_sums.h"
#include "engine/pieces/piece_download.h"
#include "engine/redirect_location.h"
#include "engine/server_digest.h"
#include "engine/user_interface.h"
#include "engine/validator.h"
#include "engine/worker.h"
#include "net/http_chunked.h"
#include "text/format.h"
#include "net/http_date.h"
#include "net/session.h"
#include "platform/files.h"
#include "text/text.h"

namespace {

// The browser's cookies for url. Linux browsers keep no store that a program
// may read, so the text is empty; an answer with Set-Cookie is then asked
// once more without cookies before its redirect is followed.
std::string GetBrowserCookies(const std::string&) { return {}; }

// The boundary line before a part's head.
constexpr std::size_t kMaxPartLine = 1024;

// The text of a header value, without blanks around it, is word (letter case aside).
bool ValueIs(const std::string& value, const char* word) { return EqualsNoCase(Trim(value), word); }

// The text of the reason a proxy refused to tunnel or to serve the request.
unsigned ProxyRefusal(const std::string& replyText) {
    // The match is case-sensitive and may lie anywhere in the reply: text with "Basic" gives 2312,
    // any other gives 2313.
    return replyText.find("Basic") == std::string::npos ? 2313 : 2312;
}

}  // namespace

CHttpProcedure::CHttpProcedure(CWorker& run)
    : run_(run),
      record_(run.Record()),
      writes_(run.Writes()),
      log_(run.Log()),
      http_(run.SessionFor(run.Record().GetHttp().HttpTimeout)) {
    writes_.SetConnection(&http_);
    http_.SetBeforeBlockingWait([this] { writes_.FlushLocalFile(); });
}

CHttpProcedure::~CHttpProcedure() { writes_.SetConnection(nullptr); }

int CHttpProcedure::AskLogin(const std::string& resource) {
    const UrlSettings url = record_.GetUrlSettings();
    auto question = std::make_shared<LoginQuestion>(url.Url, resource, url.UserName, url.Password);
    {
        // Let go before the wait: the interface may be replaced meanwhile.
        UserInterfaceRef ui(run_.Engine());
        ui->AskLogin(question);
    }
    std::string user;
    std::string password;
    if (!question->Wait(&run_.StopEvent(), user, password)) return 0;
    return writes_.SetLogin(user, password);
}

void CHttpProcedure::ChooseProxy(const std::string& url) {
    const CUrl parsed = record_.GetParsedUrl();
    const ProxySettings proxy = record_.GetProxy();
    const HttpSettings httpStart = record_.GetHttp();
    http_.SetTlsTrust(TlsTrust{httpStart.CaFile, httpStart.CaFolder});
    // The Referer is never sent from a secure address to a plain one.
    if (parsed.scheme == CUrl::kHttp) {
        if (run_.trail.lastScheme == CUrl::kHttps) log_.AddFormatId(1671, kindInfo, url.c_str());
        if (run_.trail.secureSeen) http_.referer.clear();
    }
    run_.trail.lastScheme = parsed.scheme;
    run_.trail.secureSeen = run_.trail.secureSeen || parsed.scheme == CUrl::kHttps;
    if (CUrl::IsHttpScheme(parsed.scheme) && proxy.UseHttpProxy) {
        log_.AddFormatId(1007, kindInfo, proxy.HttpProxyAddress.c_str());
        http_.SetProxy(proxy.HttpProxyAddress, proxy.HttpUserName, proxy.HttpPassword);
    } else if (parsed.scheme == CUrl::kFtp) {
        log_.AddFormatId(1007, kindInfo, proxy.FtpProxyAddress.c_str());
        http_.SetProxy(proxy.FtpProxyAddress, proxy.FtpUserName, proxy.FtpPassword);
    } else {
        log_.AddTextId(1005, kindInfo);
    }
}

void CHttpProcedure::DownloadHttp(int& restart, std::string& url) {
    run_.SetState(kStateRequest);
    restart = 0;
    ChooseProxy(url);
    record_.LocalFile().Names().LogDefaultName(log_);
    for (;;) {
        if (run_.StopRequested() || !run_.BeginAttempt()) {
            run_.End(CWorker::Ending::Stopped);
            break;
        }
        Outcome outcome = Attempt(url, restart);
        if (outcome == Outcome::NextAttempt) continue;
        if (outcome == Outcome::Retry) {
            if (run_.StopRequested()) {
                outcome = Outcome::Stopped;
            } else {
                writes_.LocalFileClose(false);
                if (run_.NextAttemptAllowed()) {
                    if (!run_.NextMirror(url)) continue;
                    // Another server: the worker takes its address as a new one.
                    restart = kRestartMirror;
                    break;
                }
                outcome = Outcome::Fatal;
            }
        }
        if (outcome == Outcome::Stopped) run_.End(CWorker::Ending::Stopped);
        if (outcome == Outcome::Fatal) run_.End(CWorker::Ending::Fatal);
        break;
    }
    writes_.UpdateView();
}

void CHttpProcedure::LogServerAnswer(int status) {
    log_.AddFormatId(1091, kindError, status, headers_.statusText.c_str());
    // The row says "404 Not Found".
    log_.SetErrorReason(FormatText("%d %s", status, headers_.statusText.c_str()));
}

CHttpProcedure::Outcome CHttpProcedure::Body(int status, std::int64_t knownTotal) {
    std::int64_t local = record_.GetLocalSize();
    std::int64_t total = record_.GetTotalSize();  // Content-Length, -1 unknown
    const std::string coding = headers_.Get("Transfer-Encoding");
    const bool chunked = ValueIs(coding, "chunked");
    if (!coding.empty() && !chunked && !ValueIs(coding, "identity")) {
        log_.AddFormatId(1094, kindError, coding.c_str());
        return Outcome::Retry;
    }
    if (chunked) writes_.SetTotalSize(total = -1);  // the framing tells the length
    // A 206 of no bytes from the local size on says that nothing is missing.
    // (A length that no file has cannot overflow here: it is kept as it is.)
    const std::int64_t full =
        (status == 200 || total == -1 || total > INT64_MAX - local) ? total : total + local;
    // A Metalink instead of the file: read at the end, its files become
    // downloads (not for a download that a Metalink made, which is its file).
    metalink_ = (status == 200 || status == 206) && record_.GetUrlSettings().Size.empty() &&
                IsMetalinkMediaType(headers_.Get("Content-Type"));
    if (full == local && !(status == 200 && otherVersion_)) {
        run_.End(CWorker::Ending::Ok, 1015);
        return Outcome::End;
    }
    bool whole = status == 200;
    bool multipart = false;  // its closing boundary stays unread
    bool wholeFile = whole;  // the body is the file from its first byte to its last
    bool pieces = false;     // the rest comes over several connections
    std::int64_t bodyEnd = total;  // the local size at which this body ends, -1 unknown
    if (status == 206) {
        // The range comes from the answer, or from the head of its one part.
        multipart = StartsWithNoCase(headers_.Get("Content-Type"), "multipart/");
        CHttpHeaders part;
        if (multipart) {
            log_.AddTextId(1023, kindInfo);
            std::string boundary;
            std::string block;
            if (!run_.ReportError(http_.ReadStrUntil("\n", boundary, kMaxPartLine), "Session.Read") ||
                !run_.ReportError(http_.ReadStrUntil2LF(block, CHttp::kMaxResponseHead), "Session.Read"))
                return Outcome::Retry;
            log_.AddText(block, kindIn);
            part.Parse("\r\n" + block);  // a part has no status line
        }
        const CHttpHeaders& rangeHeaders = multipart ? part : headers_;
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
            log_.AddFormatId(1093, kindError, static_cast<long long>(local),
                             received.empty() ? "none" : received.c_str());
            withoutRange_ = true;
            writes_.SetResumeMode(kResumeNo);
            return Outcome::Retry;
        }
        if (local != 0 && range.first == local)
            log_.AddFormatId(1021, kindInfo, static_cast<long long>(local));
        // A part from the first byte is the whole file.
        if (multipart && range.first == 0) whole = true;
        bodyEnd = range.last + 1;
        wholeFile = range.first == 0 && range.complete == bodyEnd;
        writes_.SetTotalSize(total = range.complete != -1 ? range.complete : bodyEnd);
        // The whole file in one answer that gives its length: the rest may
        // come over several connections.
        const GeneralSettings& general = run_.General();
        const std::int64_t minPiece = CPieceDownload::SmallestPiece(general);
        pieces = general.Connections > 1 && !multipart && !chunked && local == 0 && wholeFile &&
                 total >= 2 * minPiece;
        if (!whole) run_.SetState(local != 0 ? kStateHalvo : kStateDownload);
    }
    // A mirror with a file of another size has another file.
    if (const std::int64_t expected = record_.ExpectedSize(); expected >= 0 && total >= 0 && total != expected) {
        log_.AddFormatId(1807, kindError, static_cast<long long>(total), static_cast<long long>(expected));
        return Outcome::Retry;
    }
    if (whole) {
        if (local != 0) {
            if (!StartFromTheBeginning()) return Outcome::Fatal;
            local = 0;
        }
        run_.SetState(kStateDownload);
    }
    // The version of the bytes the file now starts with; a part of the
    // version already known leaves it as it is.
    if (local == 0 || record_.GetValidator().empty()) writes_.SetValidator(ReplyValidator(headers_));
    Checksum announced;
    if (record_.GetHttp().VerifyDigest && AnnouncedChecksum(headers_, wholeFile, announced))
        writes_.AnnounceChecksum(announced);
    record_.FitReadBuffer(buffer_);
    SystemTime modified;
    if (headers_.GetSystemTime("Last-Modified", modified)) writes_.SetFileTime(modified);
    writes_.MarkTransferStart();
    if (run_.StopRequested()) return Outcome::Stopped;
    if (pieces) return Pieces(total);

    const std::int64_t expectedTotal = record_.GetTotalSize();
    http_.SetDataLeft(expectedTotal == -1 ? -1 : std::max<std::int64_t>(expectedTotal - record_.GetLocalSize(), 0));
    bool failed = false;
    bool badFraming = false;
    bool lastChunk = false;
    std::int64_t chunkLeft = 0;  // data bytes left in the current chunk
    for (;;) {
        local = record_.GetLocalSize();
        if (bodyEnd != -1 && local >= bodyEnd) break;
        if (chunked && chunkLeft == 0) {
            if (!ReadChunkSize(http_, chunkLeft, badFraming)) {
                failed = !badFraming;
                break;
            }
            if (chunkLeft == 0) {  // the last chunk; its trailer is not needed
                lastChunk = true;
                break;
            }
        }
        std::int64_t want = static_cast<std::int64_t>(buffer_.size());
        if (bodyEnd != -1) want = std::min(want, bodyEnd - local);
        if (chunked) want = std::min(want, chunkLeft);
        int got = 0;
        if (!http_.ReadData(buffer_.data(), static_cast<int>(want), got)) {
            failed = true;
            break;
        }
        if (got <= 0) break;
        writes_.NoteReceive();
        if (run_.StopRequested()) {
            record_.LogSummary(log_);
            return Outcome::Stopped;
        }
        if (!writes_.WriteBlock(buffer_, got)) {
            run_.ReportError(0, "LocalFileWrite");
            return Outcome::Fatal;
        }
        if (CDownloadChecksum::BadPiece bad; writes_.TakeBadPiece(bad)) {
            // The piece goes, and whatever came after it; another mirror sends it again.
            log_.AddFormatId(1806, kindError, static_cast<long long>(bad.index), static_cast<long long>(bad.start),
                             static_cast<long long>(bad.end - 1), bad.sum);
            record_.LogSummary(log_);
            writes_.LocalFileCut(bad.start);
            return Outcome::Retry;
        }
        if (chunked && (chunkLeft -= got) == 0 && !ReadChunkEnd(http_, badFraming)) {
            failed = !badFraming;
            break;
        }
    }
    record_.LogSummary(log_);
    // Gathered bytes that cannot reach the disk must not end as Ok.
    if (!writes_.FlushLocalFile()) {
        run_.ReportError(0, "LocalFileWrite");
        return Outcome::Fatal;
    }
    if (failed) {
        // After a time-out the session's own line says why; an error line
        // without a reason would only hide it.
        if (http_.StopReason() != 1) run_.ReportError(0, "Session.Read", GetLastSocketError());
        return Outcome::Retry;
    }
    if (badFraming) {
        log_.AddTextId(1095, kindError);
        return Outcome::Retry;
    }
    total = record_.GetTotalSize();
    if ((total != -1 && total != record_.GetLocalSize()) || (chunked && total == -1 && !lastChunk)) {
        run_.ReportError(0, "Invalid EOF", 0);
        return Outcome::Retry;
    }
    // A body that ended by its framing leaves the connection at the next answer.
    if (http_.keepAlive && !multipart && (chunked ? lastChunk && ReadChunkTrailerIfThere(http_) : bodyEnd != -1))
        http_.KeepConnection(headers_);
    if (metalink_) {
        TakeMetalink();
        return Outcome::End;
    }
    run_.End(CWorker::Ending::Ok, 1025);
    return Outcome::End;
}

void CHttpProcedure::TakeMetalink() {
    // A document too large for a Metalink is kept as the file it is.
    constexpr std::int64_t kMaxMetalink = 64 * 1024 * 1024;
    const std::string path = record_.LocalFile().LocalFileName();
    std::string text;
    const bool read = record_.GetLocalSize() <= kMaxMetalink && platform::ReadWholeFile(path, text);
    run_.End(CWorker::Ending::Ok, 1025);
    if (!read || run_.Killed()) return;
    log_.AddTextId(1804, kindInfo);
    int added = 0;
    if (DocumentRef doc(run_.Engine()); doc) {
        for (auto& download : doc->MetalinkDownloads(text, record_, log_)) {
            if (doc->FindUrl(download->Record().GetUrl()) != -1) continue;
            added += run_.AddToQueue(*doc.Get(), std::move(download)) ? 1 : 0;
        }
    }
    log_.AddFormatId(1803, kindInfo, path.c_str(), added);
    // Read instead of kept: the files it names are the downloads.
    if (added > 0) platform::RemoveFile(path);
}

CHttpProcedure::Outcome CHttpProcedure::Pieces(std::int64_t total) {
    const GeneralSettings& general = run_.General();
    const int connections = std::clamp(general.Connections, 1, GeneralSettings::kMaxConnections);
    CPieceDownload download(run_, url_, [this](CHttp& http) { PrepareConnection(http); });
    const CPieceDownload::Result result =
        download.Run(http_, total, record_.GetValidator(), connections, CPieceDownload::SmallestPiece(general));
    record_.LogSummary(log_);
    switch (result) {
    case CPieceDownload::Result::Ok:
        run_.End(CWorker::Ending::Ok, 1025);
        return Outcome::End;
    case CPieceDownload::Result::Stopped:
        return Outcome::Stopped;
    case CPieceDownload::Result::OtherVersion:
        writes_.SetValidator({});
        return Outcome::Retry;
    case CPieceDownload::Result::Fatal:
        break;
    }
    return Outcome::Fatal;
}

void CHttpProcedure::PrepareConnection(CHttp& http) const {
    const HttpSettings settings = record_.GetHttp();
    http.SetTlsTrust(TlsTrust{settings.CaFile, settings.CaFolder});
    http.proxy = http_.proxy;
    http.proxyAuthorization = http_.proxyAuthorization;
    http.authorization = http_.authorization;
    http.userAgent = http_.userAgent;
    http.accept = http_.accept;
    http.cookie = http_.cookie;
    http.pragma = http_.pragma;
    http.referer = http_.referer;
    http.version = http_.version;
}

bool CHttpProcedure::StartFromTheBeginning() {
    if (record_.GetGeneral().NoOverWrite) {
        log_.AddTextId(1019, kindError);
        return false;
    }
    log_.AddTextId(1020, kindInfo);
    writes_.LocalFileTruncate();
    return true;
}

CHttpProcedure::Outcome CHttpProcedure::Attempt(std::string& url, int& restart) {
    bool repeated416 = false;
    for (;;) {
        url_ = url;
        run_.BeginRequest();
        if (!writes_.LocalFileOpen()) {
            run_.ReportError(0, "LocalFileOpen");
            return Outcome::Fatal;
        }
        http_.SetRange(-1, -1);
        http_.SetCookie(cookie_.empty() ? nullptr : cookie_.c_str());
        const HttpSettings httpSettings = record_.GetHttp();
        http_.SetUserAgent(httpSettings.UserAgent, httpSettings.UserAgentStr);
        http_.keepAlive = httpSettings.KeepAlive != 0;
        http_.SetPragma(record_.GetProxy().ForceReload ? "no-cache" : nullptr);
        std::string user, password;
        record_.LoginFor(record_.GetParsedUrl(), user, password);
        if (!user.empty()) {
            log_.AddTextId(1009, kindInfo);
            http_.SetAuthorization(user, password);
        } else {
            http_.authorization.clear();
        }
        const std::int64_t local = record_.GetLocalSize();
        const std::string validator = record_.GetValidator();
        http_.ifRange.clear();
        if (withoutRange_) {
        } else if (local > 0) {
            log_.AddFormatId(1017, kindInfo, static_cast<long long>(local));
            http_.SetRange(record_.LocalFile().RangeStart(), -1);
            http_.ifRange = validator;
        } else if (record_.GetResumeMode() == kResumeUnknown || run_.General().Connections > 1) {
            // A range answer shows that the server cuts the file into pieces.
            http_.SetRange(0, -1);
        }
        if (run_.StopRequested()) return Outcome::Stopped;
        headers_.RemoveAll();
        const int status = http_.SendRequest(url, "GET", headers_);
        if (!status) {
            if (run_.StopRequested()) return Outcome::Stopped;
            // A refused certificate or a refused tunnel is final; its
            // reason is in the log already.
            if (http_.TlsRefused()) return Outcome::Fatal;
            if (http_.tunnelStatus == 407) {
                log_.AddTextId(ProxyRefusal(http_.ReplyText()), kindError);
                return Outcome::Fatal;
            }
            if (http_.tunnelStatus >= 400 && http_.tunnelStatus < 500) return Outcome::Fatal;
            if (http_.StopReason() != 1) run_.ReportError(0, "SendRequest(GET)", GetLastSocketError());
            return Outcome::Retry;
        }
        if (run_.StopRequested()) return Outcome::Stopped;
        // An existing file not known to be this download's is left as it is
        // unless the answer shows it to be this address's partial file.
        if (writes_.SettleLocalFile(status, headers_)) continue;
        if (status == 401) {
            log_.AddTextId(1011, kindError);
            if (AskLogin("")) return Outcome::NextAttempt;
            return run_.StopRequested() ? Outcome::Stopped : Outcome::Fatal;
        }
        const std::int64_t knownTotal = record_.GetTotalSize();
        std::int64_t length = -1;
        const int lengthValid = headers_.GetContentLength(length);
        // Only an answer with the file's data tells its size: the length of
        // an error page or a redirect is not the file's.
        if (status == 200 || status == 206) writes_.SetTotalSize(length);
        if (!lengthValid && (status == 200 || status == 206)) {
            log_.AddFormatId(1092, kindError, headers_.Get("Content-Length").c_str());
            return Outcome::Retry;
        }
        switch (status) {
        case 200:
        case 206:
            if (const int adopted = writes_.AdoptServerFileName(headers_.Get("Content-Disposition"))) {
                if (adopted > 0) continue;  // ask the new file's rest instead
                run_.ReportError(0, "LocalFileOpen");
                return Outcome::Fatal;
            }
            if (status == 206) {
                // A server that ignores If-Range may send a part of another
                // version: appended, it would make a file of two versions.
                if (local > 0 && !PartIsSameVersion(validator, headers_)) {
                    const std::string part = PartValidator(validator, headers_);
                    log_.AddFormatId(1701, kindError, part.c_str(), validator.c_str());
                    if (!StartFromTheBeginning()) return Outcome::Fatal;
                    writes_.SetValidator({});
                    return Outcome::Retry;
                }
                writes_.SetResumeMode(kResumeYes);
                return Body(206, knownTotal);
            }
            otherVersion_ = local != 0 && !http_.ifRange.empty();
            if (otherVersion_) log_.AddFormatId(1700, kindInfo, validator.c_str());
            // A whole answer to a known version's If-Range says nothing of ranges.
            if (local != 0 && !otherVersion_) writes_.SetResumeMode(kResumeNo);
            return Body(200, knownTotal);
        case 300:
        case 301:
        case 302:
        case 303:
            if (!headers_.Get("Set-Cookie").empty() && cookie_.empty() && !cookieFetched_) {
                cookieFetched_ = true;
                cookie_ = GetBrowserCookies(url);
                continue;
            }
            url = ResolveRedirectLocation(url, headers_.Get("Location"));
            log_.AddFormatId(1012, kindInfo, url.c_str());
            restart = 1;
            writes_.SetResumeMode(kResumeUnknown);
            writes_.SetTotalSize(0);
            writes_.LocalFileClose(false);
            return Outcome::End;
        case 404:
            LogServerAnswer(status);
            return Outcome::Fatal;
        case 407:
            log_.AddTextId(ProxyRefusal(http_.ReplyText()), kindError);
            return Outcome::Fatal;
        case 416: {
            // Range not satisfiable. An empty file is asked again at once
            // without a range (once). A non-empty one is complete when the
            // answer's "bytes */N" names its length; otherwise the attempt
            // failed, so the retry rules bound what would else be an
            // endless repeat of the same request.
            writes_.SetResumeMode(kResumeYes);
            if (local == 0) {
                if (repeated416) return Outcome::Retry;
                repeated416 = true;
                continue;
            }
            const std::int64_t complete = headers_.GetNumber("Content-Range", 1);
            if (complete == local && headers_.Get("Content-Range").find('*') != std::string::npos) {
                run_.End(CWorker::Ending::Ok, 1015);
                return Outcome::End;
            }
            if (complete > 0 && complete < local)  // the file changed there: the row says so
                log_.AddFormatId(1845, kindError, static_cast<long long>(local), static_cast<long long>(complete));
            else
                log_.AddTextId(1013, kindError);
            return Outcome::Retry;
        }
        default:
            log_.AddTextId(1013, kindError);
            LogServerAnswer(status);
            return Outcome::Retry;
        }
    }
}
