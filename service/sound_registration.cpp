/*
 * Writes and removes the store entries of the events in kSoundEvents. Each event has a label under
 * kLabels and a default sound under kScheme, and both functions walk the same table inside one
 * batch.
 */
#include "service/sound_registration.h"

#include <string>

#include "engine/sound_event.h"
#include "platform/registry.h"

namespace {

// Ends with a backslash as only keys below it are touched; kScheme has none, being deleted as a
// key itself.
const std::string kLabels = "AppEvents\\EventLabels\\";
const std::string kScheme = "AppEvents\\Schemes\\Apps\\Halvo";

}  // namespace

void RegisterSoundEvents(platform::SettingsStore& store) {
    platform::SettingsStore::Batch batch(store);
    for (const SoundEventInfo& event : kSoundEvents) {
        // The label alone decides: an event with a label but no sound doesn't get its sound
        // written.
        if (!RegReadString(store, kLabels + event.name + "\\", "").empty()) continue;
        RegWriteString(store, kLabels + event.name + "\\", event.label);
        RegWriteString(store, kScheme + "\\" + event.name + "\\.default\\", event.defaultSound);
    }
}

void RemoveSoundEvents(platform::SettingsStore& store) {
    platform::SettingsStore::Batch batch(store);
    for (const SoundEventInfo& event : kSoundEvents) {
        RegDeleteTree(store, kLabels + event.name);
        RegDeleteTree(store, kScheme + "\\" + event.name);
    }
    RegDeleteTree(store, kScheme);
}
