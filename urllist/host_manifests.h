#pragma once
// Registration of the native-messaging host with the browsers of the user:
// one manifest "com.korvel.halvo.json" each for Chromium, Chrome and Firefox,
// naming the host program by its absolute path and the extension allowed to
// start it.

#include <string>
#include <vector>

inline constexpr char kNativeHostName[] = "com.korvel.halvo";
// The extension's identity: Chromium derives the id from the public key in
// the extension's manifest; Firefox takes the add-on id of its manifest.
inline constexpr char kChromiumExtensionId[] = "hedhcmpofljimdcdgomecmaknmidnmhf";
inline constexpr char kFirefoxAddonId[] = "halvo@korvel.com";

struct HostManifest {
    std::string browser;  // "Chromium", "Chrome", "Firefox"
    std::string base;     // the user's folder below which the manifest's folders are made
    std::string path;     // full path of the manifest file
    std::string text;     // its JSON
};

// The three manifests for the host program at hostPath (absolute), in the
// folders of the current environment ($XDG_CONFIG_HOME, $HOME).
std::vector<HostManifest> HostManifests(const std::string& hostPath);

// Writes the three manifests (creating their folders). Each failure is
// appended to failures as "path: reason"; true when all three were written.
bool RegisterNativeHost(const std::string& hostPath, std::vector<std::string>* written = nullptr,
                        std::vector<std::string>* failures = nullptr);
// Removes the three manifests and the folders that only they kept alive
// (never the user's base folders). removed receives the files removed.
void UnregisterNativeHost(std::vector<std::string>* removed = nullptr);
