#pragma once
// A count of the changes of every download's state and of every worker coming
// or going, in the whole process. Who keeps a summary over all downloads (the
// scheduler tick, the list's enable rules) looks at them again only when it
// moved, so that an idle queue costs nothing per second however long it is.

#include <cstdint>

std::uint64_t DownloadStateChanges();
void CountDownloadStateChange();
