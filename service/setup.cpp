/*
 * Sets up and takes down the program's registration by calling the sound, browser and desktop
 * parts in a fixed order. Sound events and settings share the current user's store, while the
 * other parts write files of their own. Removal empties the store first and only then decides
 * whether its files can go.
 */
#include "service/setup.h"

#include "platform/registry.h"
#include "platform/files.h"
#include "platform/user_dirs.h"
#include "service/desktop_integration.h"
#include "service/sound_registration.h"
#include "urllist/host_manifests.h"

namespace {

// A single remaining value keeps the store and its files. Otherwise the settings file and the lock
// file both go before the folder is tried, as a folder still holding either would not be empty.
void RemoveStoreWhenEmpty(platform::SettingsStore& store) {
    if (store.HoldsValues()) return;
    platform::RemoveFile(store.FilePath());
    platform::RemoveFile(store.LockPath());
    platform::RemoveEmptyFolders(platform::ParentFolder(store.FilePath()),
                                 platform::ParentFolder(platform::ParentFolder(store.FilePath())));
}

}  // namespace

// The sound events come before the early return because they live in the user's own store, which
// system folders cannot supply. The desktop files further down do not depend on the browser part:
// they are written even when the extension or the host is absent.
void SetupFrom(const SetupSources& sources) {
    RegisterSoundEvents(HkeyCurrentUser());
    if (sources.systemIntegration) return;
    // The browsers' entries need the extension that offers them and the host it talks to.
    if (!sources.extensionFolder.empty() && !sources.hostPath.empty())
        RegisterNativeHost(sources.hostPath);
    WriteDesktopIntegration(sources);
}

// Takes no sources, so every part is tried whatever was installed. The store is checked only after
// the sound events and the settings tree are deleted; checked earlier, it would still hold their
// values and be kept.
void UnSetupAll() {
    platform::SettingsStore& store = HkeyCurrentUser();
    RemoveSoundEvents(store);
    UnregisterNativeHost();
    RegDeleteTree(store, "Software\\Korvel\\Halvo");
    RemoveStoreWhenEmpty(store);
    RemoveDesktopIntegration();
}
