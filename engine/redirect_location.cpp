#include "engine/redirect_location.h"

std::string ResolveRedirectLocation(const std::string& base, const std::string& location) {
    if (location.empty()) return location;
    const std::size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos) return location;
    // An absolute location names its scheme before any "/", "?" or "#".
    const std::size_t colon = location.find(':');
    if (colon != std::string::npos && colon < location.find_first_of("/?#")) return location;
    if (location.rfind("//", 0) == 0) return base.substr(0, schemeEnd + 1) + location;

    const std::size_t authorityEnd = base.find_first_of("/?#", schemeEnd + 3);
    const std::string origin = base.substr(0, authorityEnd);
    if (location[0] == '/') return origin + location;
    if (authorityEnd == std::string::npos) return origin + "/" + location;
    // Relative to the folder of base's path (its query left out).
    const std::size_t pathEnd = base.find_first_of("?#", authorityEnd);
    std::string path = base.substr(authorityEnd, pathEnd == std::string::npos ? std::string::npos
                                                                            : pathEnd - authorityEnd);
    if (path.empty()) path = "/";
    if (location[0] == '?') return origin + path + location;
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}
