/*
 * Keeps a process-wide count of state changes and one listener for freed slots, the count atomic
 * and the listener under a mutex.
 */
#include "engine/state_changes.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<std::uint64_t> g_changes{0};
std::mutex g_listenerMutex;
const void* g_listenerOwner = nullptr;
std::function<void()> g_listener;
}

std::uint64_t DownloadStateChanges() { return g_changes.load(); }

void CountDownloadStateChange() { g_changes.fetch_add(1); }

void SetSlotFreedListener(const void* owner, std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(g_listenerMutex);
    g_listenerOwner = owner;
    g_listener = std::move(listener);
}

void ClearSlotFreedListener(const void* owner) {
    std::lock_guard<std::mutex> lock(g_listenerMutex);
    // A late clear by a former owner must not remove its successor's listener.
    if (g_listenerOwner != owner) return;
    g_listenerOwner = nullptr;
    g_listener = nullptr;
}

void NotifySlotFreed() {
    // Held during the call, so the listener must not set or clear listeners itself.
    std::lock_guard<std::mutex> lock(g_listenerMutex);
    if (g_listener) g_listener();
}
