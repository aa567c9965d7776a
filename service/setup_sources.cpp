/*
 * Works out from the program's folder what there is to register. DataFolder looks for each data
 * folder in two places and takes the first that holds its marker file. What isn't found stays an
 * empty string, which SetupFrom tests before it registers the browsers' host.
 */
#include "service/setup_sources.h"

#include "platform/files.h"

namespace {

// folder/name, else the installed data folder's; empty when neither holds marker.
std::string DataFolder(const std::string& programFolder, const std::string& name,
                       const std::string& marker) {
    // For "/usr/bin" and "icons" this tries "/usr/bin/icons", then
    // "/usr/bin/../share/halvo/icons"; a folder without the marker is passed over.
    for (const std::string& candidate :
         {programFolder + "/" + name, programFolder + "/../share/halvo/" + name}) {
        if (platform::FileExists(candidate + "/" + marker)) return candidate;
    }
    return std::string();
}

}  // namespace

SetupSources FindSetupSources(const std::string& programFolder) {
    SetupSources sources;
    // Set without a check, unlike the host's path below.
    sources.programPath = programFolder + "/halvo";
    const std::string host = programFolder + "/ihalvo";
    if (platform::FileExists(host)) sources.hostPath = host;
    sources.extensionFolder = DataFolder(programFolder, "extension", "manifest.json");
    sources.iconsFolder = DataFolder(programFolder, "icons", "halvo.svg");
    return sources;
}
