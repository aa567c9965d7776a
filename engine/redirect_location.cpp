#include "engine/redirect_location.h"

namespace {

// RFC 3986 5.2.4: "." and ".." segments of a path are taken out ("/a/../b/./c"
// gives "/b/c"); ".." never climbs above the root.
std::string RemoveDotSegments(std::string input) {
    std::string output;
    // Each round shortens input or turns it into "/", which the last branch then moves to output,
    // so the loop ends.
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.erase(0, 3);
        } else if (input.starts_with("./")) {
            input.erase(0, 2);
        } else if (input.starts_with("/./")) {
            input.erase(0, 2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // Keeps the slash that starts the next segment and drops the last one already in
            // output: with "/a" written and "/../b" left, output becomes empty and input "/b".
            input = input == "/.." ? "/" : input.substr(3);
            const std::size_t slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            // The search skips a leading slash so that it moves along with its segment: "/a/b"
            // gives "/a" to output and leaves "/b".
            const std::size_t next = input.find('/', input[0] == '/' ? 1 : 0);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

// url with the dot segments of its path (after the authority, before any
// "?" or "#") removed.
std::string WithoutDotSegments(const std::string& url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return url;
    const std::size_t pathStart = url.find_first_of("/?#", schemeEnd + 3);
    // When a query or fragment follows the authority directly, there is no path, and dots inside
    // it must stay.
    if (pathStart == std::string::npos || url[pathStart] != '/') return url;
    const std::size_t pathEnd = url.find_first_of("?#", pathStart);
    const std::string path = url.substr(pathStart, pathEnd == std::string::npos ? std::string::npos
                                                                              : pathEnd - pathStart);
    return url.substr(0, pathStart) + RemoveDotSegments(path) +
           (pathEnd == std::string::npos ? std::string() : url.substr(pathEnd));
}

std::string Resolve(const std::string& base, const std::string& location) {
    if (location.empty()) return location;
    const std::size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos) return location;
    // An absolute location names its scheme before any "/", "?" or "#".
    const std::size_t colon = location.find(':');
    if (colon != std::string::npos && colon < location.find_first_of("/?#")) return location;
    if (location.rfind("//", 0) == 0) return base.substr(0, schemeEnd + 1) + location;

    // The server part ends where the address parser ends it: past a "user@"
    // before the first "/" (which may hold "?" or "#"), then at the first
    // "/", "?" or "#". A relative location then leads to the server that sent it.
    std::size_t hostStart = schemeEnd + 3;
    const std::size_t slash = base.find('/', hostStart);
    const std::size_t at = base.find_last_of('@', slash == std::string::npos ? slash : slash - 1);
    if (at != std::string::npos && at >= hostStart) hostStart = at + 1;
    const std::size_t authorityEnd = base.find_first_of("/?#", hostStart);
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

}  // namespace

std::string ResolveRedirectLocation(const std::string& base, const std::string& location) {
    return WithoutDotSegments(Resolve(base, location));
}
