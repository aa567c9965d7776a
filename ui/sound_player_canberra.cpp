#include "ui/sound_player_canberra.h"

#include <canberra.h>
#include <unistd.h>

#include <cstdint>

#include "platform/files.h"

namespace {

// All sounds share one id, so a new one cancels the one still playing.
constexpr std::uint32_t kSoundId = 1;

}  // namespace

CanberraSoundPlayer::~CanberraSoundPlayer() {
    if (context_) ca_context_destroy(context_);
}

bool CanberraSoundPlayer::Open() {
    if (context_) return true;
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) return false;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Halvo", nullptr);
    // Without a sound server this fails; the next sound tries again.
    if (ca_context_open(context) != CA_SUCCESS) {
        ca_context_destroy(context);
        return false;
    }
    context_ = context;
    return true;
}

bool CanberraSoundPlayer::PlayFile(const std::string& path) {
    if (platform::FileSize(path) < 0 || ::access(path.c_str(), R_OK) != 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Open()) return false;
    ca_context_cancel(context_, kSoundId);
    return ca_context_play(context_, kSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(),
                           CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr) == CA_SUCCESS;
}
