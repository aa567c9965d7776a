#pragma once
// A player that only records what it was asked. It answers as a real player
// would: started only when the file can be read.

#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/sound_event.h"
#include "platform/files.h"

class RecordingSoundPlayer : public ISoundPlayer {
public:
    bool PlayFile(const std::string& path) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            played_.push_back(path);
        }
        return platform::FileSize(path) >= 0 && ::access(path.c_str(), R_OK) == 0;
    }
    std::vector<std::string> Played() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return played_;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        played_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> played_;
};
