/*
 * Sends one HTTP request at a time over a session and reads the head of its answer. The setters
 * only fill header fields; SendRequest turns them into text through BuildRequest, takes an idle
 * connection from the shared pool or has Open make one, writes the request and parses the reply
 * into the caller's headers. The body is left to the caller, who may call KeepConnection once it
 * is read to its end. That call uses the key SendRequest stored, so it belongs to the request just
 * made.
 */
#include "net/http.h"

#include <strings.h>

#include <cerrno>

#include "text/text.h"
#include "log/log.h"
#include "text/base64.h"
#include "text/format.h"
#include "net/url.h"
#include "platform/version.h"

namespace {

std::string BasicCredentials(const std::string& user, const std::string& password) {
    return "Basic " + EncodeBase64(user + ":" + password);
}

// An empty value leaves the whole header out, so clearing a field is enough to stop sending it.
void AddHeader(std::string& out, const char* name, const std::string& value) {
    if (value.empty()) return;
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
}


}  // namespace

std::string MaskRequestForLog(const std::string& request) {
    std::string out;
    std::size_t i = 0;
    while (i < request.size()) {
        std::size_t end = request.find('\n', i);
        // end is one past the line feed, so each piece keeps its own line end; the last piece may
        // have none.
        end = end == std::string::npos ? request.size() : end + 1;
        std::string line = request.substr(i, end - i);
        if (StartsWithNoCase(line, "Authorization:") ||
            StartsWithNoCase(line, "Proxy-Authorization:")) {
            // Keep the name and the scheme word, hide the credentials.
            std::size_t value = line.find(':') + 1;
            while (value < line.size() && line[value] == ' ') ++value;
            std::size_t scheme = line.find(' ', value);
            // For "Authorization: Basic abc" the cut falls after "Basic ", which gives
            // "Authorization: Basic ********". Without a scheme word everything after the name is
            // starred.
            std::size_t cut = scheme == std::string::npos ? value : scheme + 1;
            // The line end goes away with the credentials, so it is put back in the form it had.
            std::string ending = line.ends_with("\r\n") ? "\r\n" : line.ends_with("\n") ? "\n" : "";
            line = line.substr(0, cut) + "********" + ending;
        }
        out += line;
        i = end;
    }
    return out;
}

CHttp::CHttp(CLog* logTo, platform::Event* stop, unsigned timeoutSeconds)
    : CHttp(SessionSettingsOf(logTo, stop, timeoutSeconds)) {}

CHttp::CHttp(SessionSettings settings)
    : CSession(std::move(settings)),
      userAgent(VersionText()),
      accept("*/*"),
      referer(FormatText("%s/%d.%d.%d.%d", kProductName, kVersionMajor, kVersionMinor,
                         kVersionRelease, kVersionBuild)) {}

void CHttp::SetProxy(const std::string& proxyAddress, const std::string& user,
                     const std::string& password) {
    // The credentials go with the address: BuildRequest adds them whenever they are set, even on a
    // direct connection.
    if (proxyAddress.empty()) {
        proxy.clear();
        proxyAuthorization.clear();
        return;
    }
    proxy = proxyAddress;
    // Credentials of an earlier proxy must not be sent to a new one that was given without a user.
    if (user.empty()) {
        proxyAuthorization.clear();
    } else {
        proxyAuthorization = BasicCredentials(user, password);
    }
}

void CHttp::SetAuthorization(const std::string& user, const std::string& password) {
    authorization = BasicCredentials(user, password);
}

// 500 and 999 give "bytes=500-999", 500 and -1 give "bytes=500-", and -1 and 500 give
// "bytes=-500", which in HTTP means the last 500 bytes.
void CHttp::SetRange(std::int64_t first, std::int64_t last) {
    // The format's %lld needs long long, and std::int64_t may be a different type of the same
    // size.
    const long long f = first, l = last;
    if (first == -1 && last == -1) {
        range.clear();
    } else if (last == -1) {
        range = FormatText("bytes=%lld-", f);
    } else if (first == -1) {
        range = FormatText("bytes=-%lld", l);
    } else {
        range = FormatText("bytes=%lld-%lld", f, l);
    }
}

void CHttp::SetCookie(const char* text) {
    if (text) cookie = text; else cookie.clear();
}

void CHttp::SetPragma(const char* text) {
    if (text) pragma = text; else pragma.clear();
}

void CHttp::SetUserAgent(int choice, const std::string& customText) {
    switch (choice) {
        case 0: userAgent = VersionText(); break;
        case 1: userAgent.clear(); break;
        case 2: userAgent = "Mozilla/2.0 (compatible; MSIE 3.02; Windows 95)"; break;
        case 3: userAgent = "Mozilla/4.0 (compatible; MSIE 4.01; Windows 95)"; break;
        case 4: userAgent = "Mozilla/3.04 (Win95; I)"; break;
        case 5: userAgent = "Mozilla/4.05 [en] (Win95; I)"; break;
        case 6: userAgent = customText; break;
        default: break;
    }
}

// Version 1001 is written as "HTTP/1.1" and 1000 as "HTTP/1.0". Host is sent with both.
std::string CHttp::BuildRequest(const std::string& target, const std::string& host,
                                const std::string& method) {
    // Plain concatenation: a long URL must not be cut by a formatting buffer.
    std::string out = method + " " + target + " HTTP/" + std::to_string(version / 1000) + "." +
                      std::to_string(version % 1000) + "\r\n";
    AddHeader(out, "Authorization", authorization);
    AddHeader(out, "User-Agent", userAgent);
    AddHeader(out, "Accept", accept);
    AddHeader(out, "Proxy-Authorization", proxyAuthorization);
    AddHeader(out, "Pragma", pragma);
    AddHeader(out, "Range", range);
    // If-Range has a meaning only beside Range, so a validator left in the field is not sent
    // alone.
    if (!range.empty()) AddHeader(out, "If-Range", ifRange);
    AddHeader(out, "Cookie", cookie);
    AddHeader(out, "Referer", referer);
    out += "Host: " + host + "\r\n";
    out += "\r\n";
    return out;
}

std::string ConnectionKey(const CUrl& target, const std::string& proxy, const TlsTrust& trust) {
    std::string key = std::to_string(target.scheme) + " " + target.host + " " + std::to_string(target.port) +
                      " " + proxy;
    // A pooled connection does not go through StartTls again, so one checked against other trust
    // files must not match.
    if (target.scheme == CUrl::kHttps) key += " " + trust.caFile + " " + trust.caFolder;
    return key;
}

int CHttp::Open(const CUrl& target, bool secure) {
    int connected;
    if (proxy.empty()) {
        connected = Connect(target.host, target.port);
    } else {
        CUrl server;
        server.Parse(proxy, CUrl::kHttp);
        connected = Connect(server.host, server.port);
        // HTTPS goes through a tunnel, the server's own form of the request
        // inside it.
        if (connected && secure) connected = OpenTunnel(target);
    }
    if (!connected) return 0;
    // The || binds before the ?:, so plain HTTP succeeds here at once. StartTls gets the target's
    // host even behind a proxy, as the tunnel ends at the target.
    return !secure || StartTls(target.host) ? 1 : 0;
}

int CHttp::SendRequest(const std::string& url, const std::string& method, CHttpHeaders& headers) {
    // Set anew for each request, so a value stored in version by a caller does not last.
    version = keepAlive ? 1001 : 1000;
    Reset();
    tunnelStatus = 0;
    reused = false;
    CUrl target;
    target.Parse(url, -1);
    const bool secure = target.scheme == CUrl::kHttps;
    // The origin form of the target; an address without a path asks for the
    // server's root. Plain HTTP asks a proxy for the whole URL.
    std::string requestTarget = target.GetRequestPath();
    if (requestTarget.empty()) requestTarget = "/";
    if (!proxy.empty() && !secure) requestTarget = url;
    // An empty key marks a connection that is not to be pooled; KeepConnection refuses it.
    key_ = keepAlive ? ConnectionKey(target, proxy, GetTlsTrust()) : std::string();
    const std::string authority = target.GetHostForUrl() + ":" + std::to_string(target.port);

    // The proxy's credentials are for the proxy alone: inside a tunnel they
    // would reach the server.
    const std::string proxyCredentials = proxyAuthorization;
    if (secure) proxyAuthorization.clear();
    const std::string request = BuildRequest(requestTarget, target.GetHostHeader(), method);
    // Restored before connecting, because OpenTunnel sends these credentials with its CONNECT.
    proxyAuthorization = proxyCredentials;

    bool retried = false;
    // Runs at most twice: the second pass has retried set, so reused is false and a failure there
    // returns 0.
    for (;;) {
        IdleConnection kept;
        reused = keepAlive && !retried && CConnectionPool::Shared().Take(key_, kept);
        if (reused) {
            AdoptConnection(std::move(kept));
            if (settings_.log) settings_.log->AddFormatId(1730, kindInfo, authority.c_str());
        } else if (!Open(target, secure)) {
            return 0;
        }
        if (settings_.log) settings_.log->AddText(MaskRequestForLog(request), kindOut);
        // The whole head, from the request on, within one time-out.
        settings_.deadlineMs = settings_.timeout != 0 ? MonotonicMs() + static_cast<std::int64_t>(settings_.timeout) : 0;
        const int code = WriteStr(request) ? ReadResponseHeader() : 0;
        // The deadline covers the head alone; it must not cut off a long body read later.
        settings_.deadlineMs = 0;
        if (code == 0) {
            // A kept connection the server gave up while it was idle fails
            // before a byte of the answer: once more on a new one.
            if (reused && bytesReceived_ == 0 && stopReason_ == 0 && CanContinue()) {
                if (settings_.log) settings_.log->AddFormatId(1731, kindInfo, authority.c_str());
                Reset();
                retried = true;
                continue;
            }
            return 0;
        }
        // Parse adds to the map, so headers of an earlier answer would be joined with the new
        // ones.
        headers.RemoveAll();
        headers.Parse(replyText_);
        if (settings_.log) settings_.log->AddText(replyText_, kindIn);
        return code;
    }
}

bool CHttp::KeepConnection(const CHttpHeaders& headers) {
    if (!keepAlive || socket_ <= 0 || key_.empty() || stopReason_ != 0) return false;
    bool close = false, keep = false;
    const std::string connection = headers.Get("Connection");
    // Walks the comma-separated tokens. After the last one at becomes size + 1, which ends the
    // loop; an empty value gives one empty token that matches neither word.
    for (std::size_t at = 0; at <= connection.size();) {
        std::size_t comma = connection.find(',', at);
        if (comma == std::string::npos) comma = connection.size();
        const std::string_view token = Trim(std::string_view(connection).substr(at, comma - at));
        close = close || EqualsNoCase(token, "close");
        keep = keep || EqualsNoCase(token, "keep-alive");
        at = comma + 1;
    }
    // "close" wins when both words are present. Version 1001 stays open by default, while 1000
    // needs "keep-alive".
    if (close || (headers.version < 1001 && !keep)) return false;
    // Bytes past the answer would be taken for the next one's.
    if (IsReadyToRead(socket_)) return false;
    CConnectionPool::Shared().Put(key_, ReleaseConnection());
    return true;
}

int CHttp::OpenTunnel(const CUrl& target) {
    const std::string authority = target.GetHostForUrl() + ":" + std::to_string(target.port);
    if (settings_.log) settings_.log->AddFormatId(1673, kindInfo, authority.c_str());
    std::string request = "CONNECT " + authority + " HTTP/1.1\r\n";
    request += "Host: " + authority + "\r\n";
    // Only what the proxy needs is sent here; cookie, server authorization and the rest travel
    // inside the tunnel.
    AddHeader(request, "User-Agent", userAgent);
    AddHeader(request, "Proxy-Authorization", proxyAuthorization);
    request += "\r\n";
    if (settings_.log) settings_.log->AddText(MaskRequestForLog(request), kindOut);
    if (!WriteStr(request)) return 0;
    const int code = ReadResponseHeader();
    if (code == 0) return 0;
    if (settings_.log) settings_.log->AddText(replyText_, kindIn);
    if (code >= 200 && code < 300) return 1;
    // Set only when the proxy did answer, so 0 after a failure means there was no refusal to
    // report.
    tunnelStatus = code;
    const std::string statusLine = replyText_.substr(0, replyText_.find_first_of("\r\n"));
    if (settings_.log) settings_.log->AddFormatId(1672, kindError, authority.c_str(), statusLine.c_str());
    SetLastSocketError(ECONNREFUSED);
    return 0;
}

// From "HTTP/1.1 206 Partial Content" the three characters after the first blank give 2, 20, 206.
// Without a digit right after that blank the code is 0, which the callers treat like a failed
// read.
int CHttp::ReadResponseHeader() {
    if (!ReadStrUntil2LF(replyText_, kMaxResponseHead)) return 0;
    int code = 0;
    const std::size_t blank = replyText_.find(' ');
    if (blank != std::string::npos) {
        for (std::size_t i = blank + 1; i < blank + 4 && i < replyText_.size(); ++i) {
            const char c = replyText_[i];
            if (c < '0' || c > '9') break;
            code = code * 10 + (c - '0');
        }
    }
    replyCode_ = code;
    return code;
}
