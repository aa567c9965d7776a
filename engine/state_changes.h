#pragma once
// A count of the changes of every download's state and of every worker coming
// or going, in the whole process. Who keeps a summary over all downloads (the
// scheduler tick, the list's enable rules) looks at them again only when it
// moved, so that an idle queue costs nothing per second however long it is.

#include <cstdint>
#include <functional>

std::uint64_t DownloadStateChanges();
void CountDownloadStateChange();

// Told on a worker's thread each time a worker has let go of its download:
// a slot is free, and whoever starts waiting downloads may do so at once
// instead of at its next tick. One listener, named by its owner; setting or
// clearing it waits for a call in progress, so none comes after a clear.
void SetSlotFreedListener(const void* owner, std::function<void()> listener);
void ClearSlotFreedListener(const void* owner);
void NotifySlotFreed();
