#include "engine/file_url.h"

#include <cctype>

#include "net/url.h"
#include "settings/url_settings.h"
#include "text/text.h"

bool IsFetchableScheme(int scheme) { return CUrl::IsHttpScheme(scheme) || scheme == CUrl::kFtp; }

bool HasSchemePrefix(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                               text[i] == '-' || text[i] == '.'))
        ++i;
    return i > 0 && std::isalpha(static_cast<unsigned char>(text[0])) && text.compare(i, 3, "://") == 0;
}

std::string NormalizeDownloadUrl(std::string text) {
    if (HasSchemePrefix(text)) {
        // "https://h/f" must not become "http://https://h/f".
    } else if (StartsWithNoCase(text, "ftp")) {
        text = "ftp://" + text;
    } else {
        text = "http://" + text;
    }
    // An FTP folder is fetched whole; an HTTP page without a file name is one
    // file, named by the server or by default.
    if (text.back() == '/' && StartsWithNoCase(text, "ftp://")) text += "*.*";
    return text;
}

void NormalizeAddress(UrlSettings& url) {
    url.Url = NormalizeDownloadUrl(std::move(url.Url));
    if (!url.StoreIn.empty() && url.StoreIn.back() != '/' && url.StoreIn.back() != '\\') url.StoreIn += "/";
}

int ParseDownloadUrl(const std::string& text, CUrl& out) {
    out.Parse(text, -1);
    // An address needs a host and a port: "http://" alone would otherwise
    // connect to nothing in particular, and port 0 (also a malformed one) to
    // nothing at all, attempt after attempt.
    return IsFetchableScheme(out.scheme) && !out.host.empty() && out.port != 0;
}

bool IsUnsupportedAddress(const std::string& text) {
    CUrl url;
    url.Parse(text, -1);
    if (url.scheme != CUrl::kNone) return !IsFetchableScheme(url.scheme);
    return HasSchemePrefix(text);
}

int IsFileUrl(const std::string& text) {
    CUrl url;
    url.Parse(text, -1);
    return IsFileUrl(url);
}

int IsFileUrl(const CUrl& url) {
    if (url.scheme == CUrl::kNone) return 0;
    return url.scheme == CUrl::kFtp || !url.GetFileName().empty();
}

int HasWildcards(const std::string& text) {
    CUrl url;
    url.Parse(text, -1);
    return HasWildcards(url);
}

int HasWildcards(const CUrl& url) {
    const std::string name = url.GetFileName();
    return name.empty() || name.find_first_of("?*") != std::string::npos;
}

int HasHttpWildcards(const std::string& text) {
    CUrl url;
    url.Parse(text, -1);
    return HasHttpWildcards(url);
}

int HasHttpWildcards(const CUrl& url) { return url.GetFileName().find_first_of("?*") != std::string::npos; }
