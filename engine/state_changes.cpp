#include "engine/state_changes.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> g_changes{0};
}

std::uint64_t DownloadStateChanges() { return g_changes.load(); }

void CountDownloadStateChange() { g_changes.fetch_add(1); }
