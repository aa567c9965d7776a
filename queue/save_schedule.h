#pragma once
// When the queue document writes itself to its file after a change, so that
// a crash loses at most the last second: at the first tick that sees a change
// (rows added, deleted, moved, their settings, a state), all changes between
// two ticks making one save. A save is not started sooner after the previous
// one than ten times that save took (at most a minute), so a very long queue
// that changes all the time is not written over and over.

#include <cstdint>

class CSaveSchedule {
public:
    // halvo-get saves its queue on every change; the desktop program only
    // while the AutoSave option is on.
    void SetAlways(bool on) { always_ = on; }
    // True when a tick at nowMs (monotonic) should save.
    bool Due(bool modified, bool autoSaveOn, std::int64_t nowMs) const {
        return modified && (always_ || autoSaveOn) && nowMs >= notBeforeMs_;
    }
    // A save ran from startMs to endMs.
    void Saved(std::int64_t startMs, std::int64_t endMs);
    // Saves recorded so far.
    int Count() const { return count_; }

    static constexpr std::int64_t kMaxPauseMs = 60000;

private:
    bool always_ = false;
    std::int64_t notBeforeMs_ = 0;
    int count_ = 0;
};
