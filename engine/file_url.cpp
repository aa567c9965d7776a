#include "engine/file_url.h"

#include "net/url.h"

int ParseDownloadUrl(const std::string& text, CUrl& out) {
    out.Parse(text, -1);
    // Only the two schemes the engine can fetch count, and an address needs a
    // host: "http://" alone would otherwise connect to nothing in particular.
    return (CUrl::IsHttpScheme(out.scheme) || out.scheme == CUrl::kFtp) && !out.host.empty();
}

int IsFileUrl(const std::string& text) {
    CUrl url;
    url.Parse(text, -1);
    if (url.scheme == CUrl::kNone) return 0;
    return url.scheme == CUrl::kFtp || !url.GetFileName().empty();
}

int HasWildcards(const std::string& text) {
    CUrl url;
    url.Parse(text, -1);
    const std::string name = url.GetFileName();
    return name.empty() || name.find_first_of("?*") != std::string::npos;
}

int HasHttpWildcards(const std::string& text) {
    CUrl url;
    url.Parse(text, -1);
    return url.GetFileName().find_first_of("?*") != std::string::npos;
}
