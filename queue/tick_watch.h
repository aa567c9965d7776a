#pragma once
// What the scheduler tick found at its last look over every download. It looks
// over all of them again only when something could have changed what it found:
// a download's state or worker (DownloadStateChanges), the number of downloads,
// or the settings, program-wide or a download's own (SettingsGeneration). In between it visits only the downloads that run,
// and those that wait only while a slot is free, so the tick of an idle queue
// costs the same at any length.

#include <cstdint>
#include <vector>

#include "engine/download_id.h"

struct TickWatch {
    bool Stale(std::uint64_t stateChanges, std::uint64_t settings, int count) const {
        return lookAgain || stateChanges != seenChanges || settings != seenSettings || count != seenCount;
    }
    void LookAgain() { lookAgain = true; }

    std::uint64_t seenChanges = 0;
    std::uint64_t seenSettings = 0;
    int seenCount = -1;
    bool lookAgain = true;
    // With a worker, and waiting for a slot, in the order of the queue.
    std::vector<DownloadId> running;
    std::vector<DownloadId> waiting;
    // Some download ended in Error (the tray icon's colour).
    bool error = false;
};
