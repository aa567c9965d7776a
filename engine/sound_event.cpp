#include "engine/sound_event.h"

#include <unistd.h>

#include <atomic>

#include "text/format.h"
#include "platform/registry.h"
#include "platform/files.h"
#include "platform/user_dirs.h"
#include "settings/program_settings.h"

namespace {

std::atomic<ISoundPlayer*> g_player{nullptr};

std::string FindSoundsFolder() {
    const std::string exeFolder = platform::ParentFolder(platform::ExePath());
    const std::string installed = platform::ParentFolder(exeFolder) + "/share/halvo/sounds";
    if (platform::IsDirectory(installed)) return installed;
#ifdef HALVO_SOURCE_SOUNDS
    if (platform::IsDirectory(HALVO_SOURCE_SOUNDS)) return HALVO_SOURCE_SOUNDS;
#endif
    return std::string();
}

}  // namespace

void SetSoundPlayer(ISoundPlayer* player) { g_player.store(player); }
ISoundPlayer* GetSoundPlayer() { return g_player.load(); }

std::string SoundsFolder() {
    static const std::string folder = FindSoundsFolder();
    return folder;
}

std::string ResolveSoundFile(const std::string& value) {
    if (value.find('/') != std::string::npos) return value;
    const std::string folder = SoundsFolder();
    return folder.empty() ? value : folder + "/" + value;
}

bool PlaySoundEvent(const std::string& event) {
    platform::SettingsStore& user = HkeyCurrentUser();
    // "=" cannot be a file name: it tells a missing user choice from an empty one.
    std::string sound =
        RegReadString(user, FormatText("AppEvents\\Schemes\\Apps\\%s\\%s\\.current\\", "Halvo",
                                       event.c_str()),
                      "=");
    if (sound == "=")
        sound = RegReadString(user,
                              FormatText("AppEvents\\Schemes\\Apps\\%s\\%s\\.default\\", "Halvo",
                                         event.c_str()),
                              "");
    if (sound.empty()) return false;
    ISoundPlayer* player = GetSoundPlayer();
    return player && player->PlayFile(ResolveSoundFile(sound));
}

bool PlaySoundEventIfEnabled(const ProgramSettings& program, const std::string& event) {
    return program.DisableSounds == 0 && PlaySoundEvent(event);
}

bool RecordingSoundPlayer::PlayFile(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        played_.push_back(path);
    }
    return platform::FileSize(path) >= 0 && ::access(path.c_str(), R_OK) == 0;
}

std::vector<std::string> RecordingSoundPlayer::Played() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return played_;
}

void RecordingSoundPlayer::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    played_.clear();
}
