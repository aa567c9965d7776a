/*
 * Splits an address into scheme, credentials, host, port and path, and writes those fields back as
 * a server address, a Host header, a request path or file name parts. Parse works by cutting each
 * finished piece off the front of one string, so what is left at the end is the path. The path is
 * stored still encoded; the file name, extension and directory getters decode it on each call.
 */
#include "net/url.h"

#include <cstring>

#include "text/text.h"
#include "text/paths.h"
#include "text/tokens.h"

namespace {

struct SchemeRow {
    const char* prefix;
    int defaultPort;
};

// The row index is the scheme number, so the order must match the constants in CUrl.
constexpr SchemeRow kSchemes[CUrl::kSchemeCount] = {
    {"ftp://", 21},   {"http://", 80}, {"gopher://", 70}, {"mailto:", 0}, {"news:", 0},
    {"nntp://", 119}, {"telnet://", 23}, {"wais://", 210}, {"file://", 0}, {"prospero://", 1525},
    {"https://", 443},
};

// Leading digits as a port. Anything that is not a TCP port is malformed and
// gives 0, so an oversized number can neither overflow nor wrap round to a
// different port when it is put on the wire.
int ParsePort(const std::string& text, std::size_t from) {
    long value = 0;
    for (std::size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value stays below 655360 and cannot overflow: 65535 passes,
        // 65536 gives 0. No digits at all also give 0.
        if (value > 65535) return 0;
    }
    return static_cast<int>(value);
}

}  // namespace

const char* CUrl::SchemePrefix(int s) { return (s >= 0 && s < kSchemeCount) ? kSchemes[s].prefix : ""; }

int CUrl::DefaultPort(int s) { return (s >= 0 && s < kSchemeCount) ? kSchemes[s].defaultPort : 0; }

void CUrl::Reset() {
    scheme = kNone;
    port = 0;
    host.clear();
    user.clear();
    password.clear();
    path.clear();
    type = '?';
}

int CUrl::Parse(std::string text, int defaultScheme) {
    Reset();
    // Leaves before defaultScheme is applied, so an empty text keeps kNone.
    if (text.empty()) return 1;

    text = std::string(Trim(text));

    scheme = (defaultScheme >= 0 && defaultScheme < kSchemeCount) ? defaultScheme : kNone;
    for (int s = 0; s < kSchemeCount; ++s) {
        if (StartsWithNoCase(text, kSchemes[s].prefix)) {
            scheme = s;
            break;
        }
    }
    // Guesses from the first letters when neither a prefix nor a default settled the scheme; these
    // letters stay in the text as part of the host.
    if (scheme == kNone && StartsWithNoCase(text, "www")) scheme = kHttp;
    if (scheme == kNone && StartsWithNoCase(text, "ftp")) scheme = kFtp;
    if (scheme == kNone) return 1;

    port = kSchemes[scheme].defaultPort;
    // Tested again because the scheme may come from the default or a guess, with no prefix to
    // remove.
    if (StartsWithNoCase(text, kSchemes[scheme].prefix)) text.erase(0, std::strlen(kSchemes[scheme].prefix));
    // These two have no server part: host and path stay empty.
    if (scheme == kMailto || scheme == kNews) return 1;

    // Everything before end is credentials, host and port; an "@" or ":" in the path must not be
    // taken for theirs.
    std::size_t end = text.find('/');
    if (end == std::string::npos) end = text.size();

    std::size_t at = text.find('@');
    if (at != std::string::npos && at < end) {
        // A colon behind the "@" introduces the port, not a password.
        std::size_t colon = text.find(':');
        if (colon != std::string::npos && colon < at) {
            user = text.substr(0, colon);
            password = text.substr(colon + 1, at - colon - 1);
        } else {
            user = text.substr(0, at);
        }
        text.erase(0, at + 1);
        // Keeps end on the same slash in the shortened text: "u:p@h:81/x" has end 8, and after the
        // cut "h:81/x" has end 4.
        end -= at + 1;
    }

    // An IPv6 literal stands in brackets, its colons not a port's. Blanks
    // before the bracket are skipped as around any host, so that a host
    // written without them never turns into a bracketed one.
    std::size_t open = 0;
    while (open < end && IsBlank(text[open])) ++open;
    const std::size_t close = text.find(']', open);
    if (open < end && text[open] == '[' && close != std::string::npos && close < end) {
        host = std::string(Trim(text.substr(open + 1, close - open - 1)));
        // For "[::1]:8080/x" close is 4, so the port's digits start at 6. Without a colon after
        // the bracket the scheme's default port stays.
        if (close + 1 < end && text[close + 1] == ':') port = ParsePort(text, close + 2);
    } else if (std::size_t colon = text.find(':'); colon != std::string::npos && colon < end) {
        host = std::string(Trim(text.substr(0, colon)));
        port = ParsePort(text, colon + 1);
    } else {
        host = std::string(Trim(text.substr(0, end)));
    }
    for (char& c : host) c = LowerAscii(c);

    text.erase(0, end);
    // Without a slash the path stays empty; no "/" is put in.
    if (text.empty()) return 1;

    if (scheme == kFtp) {
        std::size_t suffix = text.find(";type=");
        if (suffix != std::string::npos) {
            // "/pub/a.bin;type=i" gives type 'i' and path "/pub/a.bin"; with no letter after the
            // suffix type stays '?'.
            std::size_t letter = suffix + std::strlen(";type=");
            if (letter < text.size() && !IsBlank(text[letter])) type = text[letter];
            // Blanks before the suffix would be lost at the end of a written address.
            text = std::string(Trim(text.substr(0, suffix)));
        }
    }
    path = text;
    return 1;
}

// An "@" in the host with no credentials gives ":@a@b", whose first "@" Parse takes as the end of
// empty credentials. A port of 0 from a malformed number is written as ":0" and so reads back as
// 0.
std::string CUrl::GetServerUrl() const {
    if (scheme < 0 || scheme >= kSchemeCount) return "Invalid";
    std::string url = kSchemes[scheme].prefix;
    // Credentials are written whenever parsing took any, and also when the host
    // holds an "@", which would otherwise be read as the end of credentials.
    if (!user.empty() || !password.empty() || host.find('@') != std::string::npos)
        url += user + ":" + password + "@";
    url += GetHostForUrl();
    if (port != kSchemes[scheme].defaultPort) url += ":" + std::to_string(port);
    return url;
}

std::string CUrl::GetHostForUrl() const {
    // Parse cuts an unbracketed host at its first colon, so a colon left in host marks a literal
    // that came in brackets.
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

std::string CUrl::GetHostHeader() const {
    std::string value = GetHostForUrl();
    if (scheme >= 0 && scheme < kSchemeCount && port != kSchemes[scheme].defaultPort)
        value += ":" + std::to_string(port);
    return value;
}

std::string CUrl::GetRequestPath() const {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        // Existing "%XY" sequences pass through untouched, so they are not encoded twice.
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

std::string CUrl::GetDecodedPath() const {
    // The cut comes before decoding, so a "%3F" in the path becomes a "?" in the result instead of
    // ending it.
    std::size_t end = path.find_first_of("?#");
    if (end == std::string::npos) end = path.size();
    std::string out;
    out.reserve(end);
    for (std::size_t i = 0; i < end; ++i) {
        // Both digits must lie before end: "%41" at the very end has end - i equal to 3 and is
        // decoded.
        if (path[i] == '%' && end - i > 2) {
            int high = HexDigitValue(path[i + 1]);
            int low = HexDigitValue(path[i + 2]);
            int byte = (high < 0 || low < 0) ? -1 : high * 16 + low;
            // Rejects both -1 (not hex) and 0 (NUL). Decoded output is not scanned again, so
            // "%2541" becomes "%41".
            if (byte > 0) {
                out += static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        out += path[i];
    }
    return out;
}

std::string CUrl::GetFileName() const {
    std::string drive, folder, name, ext;
    SplitPath(GetDecodedPath(), drive, folder, name, ext);
    // "." stands for no extension and must not end up on the name.
    return ext == "." ? name : name + ext;
}

std::string CUrl::GetFileExt() const { return PathExt(GetDecodedPath()); }

std::string CUrl::GetDirectory(int withSlash) const {
    std::string directory = PathFolder(GetDecodedPath());
    // The empty check is needed because pop_back on an empty string is undefined.
    if (!withSlash && !directory.empty()) directory.pop_back();
    return directory;
}
