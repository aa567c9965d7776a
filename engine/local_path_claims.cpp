#include "engine/local_path_claims.h"

#include <limits.h>
#include <stdlib.h>

#include <map>
#include <mutex>

#include "platform/user_dirs.h"
#include "text/paths.h"
#include "text/text.h"

namespace {

struct Claims {
    std::mutex mutex;
    std::map<std::string, DownloadId> owners;  // canonical path -> its download
    std::string queueFile;                     // canonical
};

Claims& TheClaims() {
    static Claims claims;
    return claims;
}

std::string CanonicalFolder(const std::string& folder) {
    char resolved[PATH_MAX];
    if (::realpath(folder.empty() ? "." : folder.c_str(), resolved)) return resolved;
    std::string full = FullPath(folder.empty() ? "." : folder);
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    return full;
}

// The canonical form of one of the program's folders. Every claim compares
// with both, so a form found is kept for as long as the folder's name stays
// (the settings may move it); one not found yet is looked for again.
class ProgramFolder {
public:
    explicit ProgramFolder(std::string (*name)()) : name_(name) {}
    std::string Canonical() {
        const std::string name = name_();
        std::lock_guard<std::mutex> lock(mutex_);
        if (!found_ || name != named_) {
            char resolved[PATH_MAX];
            found_ = ::realpath(name.c_str(), resolved) != nullptr;
            named_ = name;
            canonical_ = found_ ? std::string(resolved) : CanonicalFolder(name);
        }
        return canonical_;
    }

private:
    std::string (*name_)();
    std::mutex mutex_;
    bool found_ = false;
    std::string named_;
    std::string canonical_;
};

// The program's own files: the settings store and its key and lock (the
// whole configuration folder), the trace, the crash report and the default
// queue of the data folder, and the description file of
// any folder, which the program writes itself.
bool IsProgramFile(const std::string& canonical) {
    static ProgramFolder config(platform::ConfigDirPath);
    static ProgramFolder data(platform::DataDirPath);
    const std::string folder = PathFolder(canonical);
    const std::string name = canonical.substr(folder.size());
    if (EqualsNoCase(name, "descript.ion")) return true;
    // The folder of a canonical path is canonical itself.
    const std::string parent = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    if (parent == config.Canonical()) return true;
    if (parent == data.Canonical())
        for (const char* own : {"Halvo.log", "Halvo.RPT", "Default.dlq"})
            if (EqualsNoCase(name, own)) return true;
    return false;
}

}  // namespace

std::string CanonicalLocalPath(const std::string& path) {
    if (path.empty()) return {};
    const std::string folder = PathFolder(path);
    const std::string name = path.substr(folder.size());
    std::string canonical = CanonicalFolder(folder);
    if (canonical != "/") canonical += "/";
    return canonical + name;
}

bool ClaimLocalPath(DownloadId owner, const std::string& path) {
    const std::string canonical = CanonicalLocalPath(path);
    if (IsProgramFile(canonical)) return false;
    Claims& claims = TheClaims();
    std::lock_guard<std::mutex> lock(claims.mutex);
    if (canonical == claims.queueFile) return false;
    const auto [at, added] = claims.owners.emplace(canonical, owner);
    return added || at->second == owner;
}

void ReleaseLocalPath(DownloadId owner, const std::string& path) {
    const std::string canonical = CanonicalLocalPath(path);
    Claims& claims = TheClaims();
    std::lock_guard<std::mutex> lock(claims.mutex);
    const auto at = claims.owners.find(canonical);
    if (at != claims.owners.end() && at->second == owner) claims.owners.erase(at);
}

bool LocalPathTaken(DownloadId owner, const std::string& path) {
    const std::string canonical = CanonicalLocalPath(path);
    if (IsProgramFile(canonical)) return true;
    Claims& claims = TheClaims();
    std::lock_guard<std::mutex> lock(claims.mutex);
    if (canonical == claims.queueFile) return true;
    const auto at = claims.owners.find(canonical);
    return at != claims.owners.end() && at->second != owner;
}

void SetQueueFilePath(const std::string& path) {
    std::string canonical = CanonicalLocalPath(path);
    Claims& claims = TheClaims();
    std::lock_guard<std::mutex> lock(claims.mutex);
    claims.queueFile = std::move(canonical);
}
