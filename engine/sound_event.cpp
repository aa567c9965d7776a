/*
 * Finds the sound file for an event or a stored value and hands it to an engine's player.
 * PlaySoundEvent reads the value from the settings and passes it to PlaySoundValue, which resolves
 * it to a path and starts it. The overloads without an engine use the program's own. The player
 * sits in the engine's service slot, and each use takes a reference to it there.
 */
#include "engine/sound_event.h"

#include <unistd.h>

#include <atomic>

#include "engine/engine_context.h"
#include "text/format.h"
#include "platform/registry.h"
#include "platform/service_slot.h"
#include "platform/files.h"
#include "platform/user_dirs.h"
#include "settings/program_settings.h"

namespace {

std::string FindSoundsFolder() {
    const std::string exeFolder = platform::ParentFolder(platform::ExePath());
    // Two folders up from the program file: /usr/bin/halvo gives /usr/share/halvo/sounds.
    const std::string installed = platform::ParentFolder(exeFolder) + "/share/halvo/sounds";
    if (platform::IsDirectory(installed)) return installed;
#ifdef HALVO_SOURCE_SOUNDS
    if (platform::IsDirectory(HALVO_SOURCE_SOUNDS)) return HALVO_SOURCE_SOUNDS;
#endif
    return std::string();
}

}  // namespace

void SetSoundPlayer(ISoundPlayer* player) { SetSoundPlayer(ProgramEngine(), player); }

void SetSoundPlayer(CEngineContext& engine, ISoundPlayer* player) { engine.SoundSlot().Set(player); }

std::string SoundsFolder() {
    // Looked up once, on the first call, and kept for the life of the process: a folder that
    // appears later is not noticed, even when none was found.
    static const std::string folder = FindSoundsFolder();
    return folder;
}

std::string ResolveSoundFile(const std::string& value) {
    if (value.find('/') != std::string::npos) return value;
    const std::string folder = SoundsFolder();
    // Without a sounds folder the bare name goes to the player as it is.
    return folder.empty() ? value : folder + "/" + value;
}

bool PlaySoundValue(const std::string& value) { return PlaySoundValue(ProgramEngine(), value); }

bool PlaySoundValue(CEngineContext& engine, const std::string& value) {
    if (value.empty()) return false;
    // Held while it plays: the player's owner waits for the call to return.
    platform::ServiceSlot<ISoundPlayer>::Ref player(engine.SoundSlot());
    return player.Get() && player.Get()->PlayFile(ResolveSoundFile(value));
}

bool PlaySoundEvent(const std::string& event) { return PlaySoundEvent(ProgramEngine(), event); }

bool PlaySoundEvent(CEngineContext& engine, const std::string& event) {
    // Without a player (the console program) the settings are not read:
    // every download plays a few events.
    if (!platform::ServiceSlot<ISoundPlayer>::Ref(engine.SoundSlot()).Get()) return false;
    // The reference taken for the check above is already let go, so the player may be gone by now;
    // PlaySoundValue takes its own and checks again.
    platform::SettingsStore& user = HkeyCurrentUser();
    // "=" cannot be a file name: it tells a missing user choice from an empty one.
    std::string sound =
        RegReadString(user, FormatText("AppEvents\\Schemes\\Apps\\%s\\%s\\.current\\", "Halvo",
                                       event.c_str()),
                      "=");
    // An empty user choice does not come here: it stays empty and silences the event, whatever the
    // default is.
    if (sound == "=")
        sound = RegReadString(user,
                              FormatText("AppEvents\\Schemes\\Apps\\%s\\%s\\.default\\", "Halvo",
                                         event.c_str()),
                              "");
    return PlaySoundValue(engine, sound);
}

bool PlaySoundEventIfEnabled(const ProgramSettings& program, const std::string& event) {
    return PlaySoundEventIfEnabled(ProgramEngine(), program, event);
}

bool PlaySoundEventIfEnabled(CEngineContext& engine, const ProgramSettings& program, const std::string& event) {
    // With sounds disabled neither the player nor the settings store is touched.
    return program.DisableSounds == 0 && PlaySoundEvent(engine, event);
}
