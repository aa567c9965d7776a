/*
 * Spreads connections over a list of addresses by number, leaving out those marked failed until
 * none is left, then clearing all marks.
 */
#include "engine/pieces/piece_mirrors.h"

#include <algorithm>

CPieceMirrors::CPieceMirrors(std::vector<std::string> urls) : urls_(std::move(urls)), failed_(urls_.size(), false) {}

int CPieceMirrors::Choose(int conn) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(failed_.begin(), failed_.end(), false) == failed_.end()) std::fill(failed_.begin(), failed_.end(), false);
    // With three mirrors and mirror 1 failed, live is {0, 2}: connections 0 and 2 get mirror 0,
    // connection 1 gets mirror 2.
    std::vector<int> live;
    for (std::size_t m = 0; m < failed_.size(); ++m)
        if (!failed_[m]) live.push_back(static_cast<int>(m));
    if (live.empty()) return 0;
    return live[static_cast<std::size_t>(std::max(conn, 0)) % live.size()];
}

void CPieceMirrors::Failed(int mirror) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mirror >= 0 && static_cast<std::size_t>(mirror) < failed_.size()) failed_[static_cast<std::size_t>(mirror)] = true;
}
