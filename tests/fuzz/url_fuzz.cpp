// Addresses as typed, pasted, listed or sent in a redirect: CUrl::Parse and
// what is derived from it. Composition must give back what parsing took: the
// server part, the path and the FTP type letter, parsed again, give the same
// fields. A resolved redirect keeps the server of its base unless the
// location names one, and its path holds no "." or ".." segment.
#include <string>

#include "engine/file_url.h"
#include "engine/redirect_location.h"
#include "net/url.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::string Composed(const CUrl& url) {
    std::string text = url.GetServerUrl() + url.path;
    if (url.scheme == CUrl::kFtp && url.type != '?') text += std::string(";type=") + url.type;
    return text;
}

void CheckFields(const CUrl& url) {
    FUZZ_CHECK(url.scheme >= CUrl::kNone && url.scheme < CUrl::kSchemeCount);
    FUZZ_CHECK(url.port >= 0 && url.port <= 65535);
    FUZZ_CHECK(url.path.empty() || url.path[0] == '/');
    for (char c : url.host) FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
    FUZZ_CHECK(url.GetRequestPath().find(' ') == std::string::npos);
    const std::string decoded = url.GetDecodedPath();
    FUZZ_CHECK(decoded.size() <= url.path.size());
    // The folder and the name make up the decoded path (a bare trailing dot
    // is no extension and is not part of the name).
    if (decoded.empty() || decoded.back() != '.')
        FUZZ_CHECK(url.GetDirectory(1) + url.GetFileName() == decoded);
    const std::string folder = url.GetDirectory(0);
    FUZZ_CHECK(folder.size() + 1 == url.GetDirectory(1).size() || folder.empty());
    const std::string ext = url.GetFileExt();
    FUZZ_CHECK(!ext.empty() && ext[0] == '.');
}

// The path of an absolute address (after its authority, before "?" or "#")
// has no "." or ".." segment.
void CheckNoDotSegments(const std::string& address) {
    const std::size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string::npos) return;
    const std::size_t pathStart = address.find_first_of("/?#", schemeEnd + 3);
    if (pathStart == std::string::npos || address[pathStart] != '/') return;
    const std::string path = address.substr(pathStart, address.find_first_of("?#", pathStart) - pathStart);
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t next = std::min(path.find('/', at + 1), path.size());
        const std::string segment = path.substr(at + 1, next - at - 1);
        FUZZ_CHECK(segment != "." && segment != "..");
        at = next;
    }
}

// A location that names neither a scheme nor a server ("/b", "c?x", "../d")
// leads to the server of the base.
bool NamesNoServer(const std::string& location) {
    const std::size_t colon = location.find(':');
    if (colon != std::string::npos && colon < location.find_first_of("/?#")) return false;
    return location.rfind("//", 0) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const int defaultScheme = static_cast<int>(input.Byte() % (CUrl::kSchemeCount + 2)) - 1;
    const std::string text(input.Part());
    const std::string location(input.Rest());

    CUrl url;
    FUZZ_CHECK(url.Parse(text, defaultScheme) == 1);
    CheckFields(url);
    url.GetServerUrl();

    // mailto: and news: keep nothing past their prefix.
    if (url.scheme != CUrl::kNone && url.scheme != CUrl::kMailto && url.scheme != CUrl::kNews) {
        const std::string composed = Composed(url);
        CUrl again;
        again.Parse(composed, -1);
        FUZZ_CHECK(again.scheme == url.scheme);
        FUZZ_CHECK(again.user == url.user);
        FUZZ_CHECK(again.password == url.password);
        FUZZ_CHECK(again.host == url.host);
        FUZZ_CHECK(again.port == url.port);
        FUZZ_CHECK(again.path == url.path);
        FUZZ_CHECK(again.type == url.type);
        FUZZ_CHECK(Composed(again) == composed);
    }

    CUrl download;
    if (ParseDownloadUrl(text, download))
        FUZZ_CHECK(!download.host.empty() && (CUrl::IsHttpScheme(download.scheme) || download.scheme == CUrl::kFtp));
    IsFileUrl(text);
    HasWildcards(text);
    HasHttpWildcards(text);
    IsUnsupportedAddress(text);
    // A new download's form of the address names its scheme and is kept as
    // it is when it is normalized again.
    const std::string normalized = NormalizeDownloadUrl(text);
    FUZZ_CHECK(HasSchemePrefix(normalized));
    FUZZ_CHECK(NormalizeDownloadUrl(normalized) == normalized);

    // A redirect from text to location.
    const std::string target = ResolveRedirectLocation(text, location);
    FUZZ_CHECK(location.empty() == target.empty());
    CUrl next;
    next.Parse(target, -1);
    CheckFields(next);
    CheckNoDotSegments(target);
    CUrl base;
    base.Parse(text, -1);
    // (A host with "?" or "#" in it cannot be reached, so no redirect comes from it.)
    if (!location.empty() && NamesNoServer(location) && !base.host.empty() &&
        base.host.find_first_of("?#") == std::string::npos && text.find("://") != std::string::npos &&
        (CUrl::IsHttpScheme(base.scheme) || base.scheme == CUrl::kFtp)) {
        FUZZ_CHECK(next.scheme == base.scheme && next.host == base.host && next.port == base.port);
        FUZZ_CHECK(next.user == base.user && next.password == base.password);
    }
    return 0;
}
