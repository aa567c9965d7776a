/*
 * Builds the JSON manifests through which three browsers find the host program, and writes them to
 * or deletes them from the user's folders. Registering and unregistering both take their paths
 * from HostManifests, so removal looks where registration wrote only while the environment still
 * gives the same folders. The browsers are handled one after another, and a failure for one does
 * not stop the rest.
 */
#include "urllist/host_manifests.h"

#include <cerrno>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/user_dirs.h"

namespace {

constexpr char kDescription[] = "Halvo URL list: hands links to the Halvo download manager";

std::string ManifestFileName() { return std::string(kNativeHostName) + ".json"; }

HostManifest Make(const std::string& browser, const std::string& base, const std::string& folder,
                  nlohmann::json json) {
    return {browser, base, base + "/" + folder + "/" + ManifestFileName(), json.dump(2) + "\n"};
}

nlohmann::json ChromiumManifest(const std::string& hostPath) {
    // A list of pairs that each begin with a string becomes a JSON object. The inner braces around
    // the origin make it an array of one entry.
    return {{"name", kNativeHostName},
            {"description", kDescription},
            {"path", hostPath},
            {"type", "stdio"},
            {"allowed_origins", {std::string("chrome-extension://") + kChromiumExtensionId + "/"}}};
}

}  // namespace

std::vector<HostManifest> HostManifests(const std::string& hostPath) {
    const std::string config = platform::XdgConfigHome();
    nlohmann::json firefox = {{"name", kNativeHostName},
                              {"description", kDescription},
                              {"path", hostPath},
                              {"type", "stdio"},
                              {"allowed_extensions", {kFirefoxAddonId}}};
    // Firefox's folder hangs off the home folder itself, not the configuration folder, so its base
    // differs.
    return {Make("Chromium", config, "chromium/NativeMessagingHosts", ChromiumManifest(hostPath)),
            Make("Chrome", config, "google-chrome/NativeMessagingHosts", ChromiumManifest(hostPath)),
            Make("Firefox", platform::HomeDir(), ".mozilla/native-messaging-hosts", std::move(firefox))};
}

bool RegisterNativeHost(const std::string& hostPath, std::vector<std::string>* written,
                        std::vector<std::string>* failures) {
    bool all = true;
    for (const HostManifest& m : HostManifests(hostPath)) {
        // The browsers read the manifest as the user; nothing in it is secret.
        if (platform::CreateFolders(platform::ParentFolder(m.path), 0755) &&
            platform::WriteFileAtomically(m.path, m.text, 0644)) {
            if (written) written->push_back(m.path);
            continue;
        }
        all = false;
        // errno belongs to whichever step failed, as a failed folder creation skips the write.
        if (failures) failures->push_back(m.path + ": " + platform::LastErrorText(errno));
    }
    return all;
}

void UnregisterNativeHost(std::vector<std::string>* removed) {
    // The host path goes only into the JSON text, which removal does not use, so an empty one will
    // do.
    for (const HostManifest& m : HostManifests(std::string())) {
        if (!platform::RemoveFile(m.path)) continue;
        if (removed) removed->push_back(m.path);
        // Reached only after a file was removed, so folders of a browser without a manifest are
        // left alone.
        platform::RemoveEmptyFolders(platform::ParentFolder(m.path), m.base);
    }
}
