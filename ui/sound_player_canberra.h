#pragma once
// Event sounds through the desktop's sound service (libcanberra).

#include <mutex>
#include <string>

#include "engine/sound_event.h"

struct ca_context;

class CanberraSoundPlayer : public ISoundPlayer {
public:
    CanberraSoundPlayer() = default;
    ~CanberraSoundPlayer() override;
    CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
    CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

    // Plays only the file itself: no event id is given, so the desktop's
    // sound theme is never asked for a replacement.
    bool PlayFile(const std::string& path) override;

private:
    bool Open();

    std::mutex mutex_;
    ca_context* context_ = nullptr;
};
