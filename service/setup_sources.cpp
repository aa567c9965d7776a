/*
 * Probes the disk for what Setup registers and returns the paths in one record. Each optional part
 * counts as present when one known file exists, and its string stays empty otherwise, so a caller
 * tests for empty. The program's own path is filled in without a probe.
 */
#include "service/setup_sources.h"

#include <climits>
#include <cstdlib>

#include "platform/files.h"
#include "platform/user_dirs.h"

namespace {

// folder/name, else the installed data folder's; empty when neither holds marker.
std::string DataFolder(const std::string& programFolder, const std::string& name,
                       const std::string& marker) {
    for (const std::string& candidate :
         {programFolder + "/" + name, programFolder + "/../share/halvo/" + name}) {
        if (platform::FileExists(candidate + "/" + marker)) return candidate;
    }
    return std::string();
}

// Both exist and are the same folder.
bool SameFolder(const std::string& a, const std::string& b) {
    char ra[PATH_MAX], rb[PATH_MAX];
    // realpath resolves links and "..", so /usr/bin/../share compares as /usr/share. The && order
    // matters: ra and rb are compared once both calls have filled them.
    return realpath(a.c_str(), ra) && realpath(b.c_str(), rb) && std::string(ra) == rb;
}

}  // namespace

SetupSources FindSetupSources(const std::string& programFolder) {
    SetupSources sources;
    sources.programPath = programFolder + "/halvo";
    const std::string host = programFolder + "/ihalvo";
    if (platform::FileExists(host)) sources.hostPath = host;
    sources.extensionFolder = DataFolder(programFolder, "extension", "manifest.json");
    sources.iconsFolder = DataFolder(programFolder, "icons", "halvo.svg");
    const std::string share = programFolder + "/../share";
    // With the program in ~/.local/bin, ../share is normally the user's own data folder, so a
    // desktop entry there does not count as the system's.
    sources.systemIntegration = platform::FileExists(share + "/applications/halvo.desktop") &&
                                !SameFolder(share, platform::XdgDataHome());
    return sources;
}
