/*
 * Keeps the recent-file list in memory, newest first, between Load and Save. Changes by Add and
 * Remove reach the settings store only when Save is called.
 */
#include "ui/logic/recent_files.h"

#include <algorithm>

#include "platform/profile.h"

namespace {
constexpr const char* kSection = "Recent File List";
std::string Entry(int i) { return "File" + std::to_string(i + 1); }
}  // namespace

void CRecentFiles::Load() {
    entries_.clear();
    for (int i = 0; i < kMaxEntries; ++i) {
        std::string path = platform::GetProfileString(kSection, Entry(i), "");
        // Skips empty slots and repeats, so the entries close up and may number fewer than four.
        if (!path.empty() && std::find(entries_.begin(), entries_.end(), path) == entries_.end())
            entries_.push_back(std::move(path));
    }
}

void CRecentFiles::Save() const {
    platform::ProfileBatch batch;
    // All four slots are written; unused ones become empty, so a removed path does not come back
    // on the next Load.
    for (int i = 0; i < kMaxEntries; ++i)
        platform::WriteProfileString(kSection, Entry(i), i < static_cast<int>(entries_.size()) ? entries_[i] : "");
    batch.Commit();
}

void CRecentFiles::Add(const std::string& path) {
    if (path.empty()) return;
    Remove(path);
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
}

void CRecentFiles::Remove(const std::string& path) {
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
}

std::string CRecentFiles::MenuText(int index, const std::string& path) {
    std::string escaped;
    for (char c : path) {
        // A single & would mark a menu shortcut: "a&b" at index 0 becomes "&1 a&&b".
        if (c == '&') escaped += '&';
        escaped += c;
    }
    return "&" + std::to_string(index + 1) + " " + escaped;
}
