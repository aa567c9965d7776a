/*
 * Fills a list with the current sound of each event and stores an edited list again. Loading reads
 * both levels of the settings store, but saving writes only ".current", so the registered defaults
 * stay as they were.
 */
#include "engine/sound_scheme.h"

#include "engine/sound_event.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "text/format.h"

namespace {

std::string EventPath(const std::string& event, const char* level) {
    return FormatText("AppEvents\\Schemes\\Apps\\Halvo\\%s\\%s\\", event.c_str(), level);
}

}  // namespace

std::vector<SoundChoice> LoadSoundChoices() {
    platform::SettingsStore& user = HkeyCurrentUser();
    std::vector<SoundChoice> choices;
    for (const SoundEventInfo& info : kSoundEvents) {
        SoundChoice c;
        c.event = info.name;
        c.label = LoadText(info.text);
        // "=" cannot be a file name: it tells a missing value from an empty one.
        const std::string registered = RegReadString(user, EventPath(c.event, ".default"), "=");
        // The built-in default fills in only here. With neither level stored, "HalvoDlEnd" gets
        // "ding.wav" as defaultSound but an empty sound, because PlaySoundEvent would play
        // nothing.
        c.defaultSound = registered == "=" ? info.defaultSound : registered;
        // What plays now, as PlaySoundEvent finds it.
        c.sound = RegReadString(user, EventPath(c.event, ".current"), "=");
        if (c.sound == "=") c.sound = registered == "=" ? "" : registered;
        choices.push_back(std::move(c));
    }
    return choices;
}

bool SaveSoundChoices(const std::vector<SoundChoice>& choices) {
    platform::SettingsStore& user = HkeyCurrentUser();
    bool ok = true;
    // The write stands before "&& ok" so that one failure does not stop the remaining choices from
    // being written.
    for (const SoundChoice& c : choices) ok = RegWriteString(user, EventPath(c.event, ".current"), c.sound) && ok;
    return ok;
}

bool PlaySoundChoice(const SoundChoice& choice) {
    return PlaySoundValue(choice.sound);
}
