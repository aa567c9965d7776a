/*
 * Owns the downloads in queue order and finds them by position, id or address. downloads_ holds
 * the order and the ownership; byId_ and byUrl_ are look-up tables that Append, Take and Reindex
 * keep in step through Index and Unindex. Swap leaves the tables alone, as they store no
 * positions. The mutex is recursive because FindUrl calls IndexOf while holding it.
 */
#include "queue/download_list.h"

#include <string>

#include "engine/download.h"

CDownloadList::CDownloadList() = default;
CDownloadList::~CDownloadList() = default;

int CDownloadList::GetCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<int>(downloads_.size());
}

CDownload* CDownloadList::At(int index) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (index < 0 || index >= static_cast<int>(downloads_.size())) return nullptr;
    return downloads_[static_cast<std::size_t>(index)].get();
}

CDownload* CDownloadList::FindById(DownloadId id) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second.download;
}

int CDownloadList::IndexOf(DownloadId id, int hint) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int n = static_cast<int>(downloads_.size());
    // The id is checked too, so an outdated hint costs a walk but never gives a wrong index.
    if (hint >= 0 && hint < n && downloads_[static_cast<std::size_t>(hint)]->GetId() == id) return hint;
    if (!byId_.count(id)) return -1;
    for (int i = 0; i < n; ++i)
        if (downloads_[static_cast<std::size_t>(i)]->GetId() == id) return i;
    return -1;
}

void CDownloadList::Index(CDownload* download) {
    // FindUrl hashes a string_view instead; the standard guarantees the same hash for the same
    // text.
    const std::size_t hash = std::hash<std::string>{}(download->Record().GetUrl());
    byId_[download->GetId()] = {download, hash};
    byUrl_.emplace(hash, download->GetId());
}

void CDownloadList::Unindex(DownloadId id) {
    const auto it = byId_.find(id);
    if (it == byId_.end()) return;
    // Uses the stored hash because the address may have changed since. Hashing the new one could
    // miss the old entry, and a leftover id would make byId_.at throw in FindUrl.
    auto [first, last] = byUrl_.equal_range(it->second.urlHash);
    for (; first != last; ++first) {
        if (first->second == id) {
            byUrl_.erase(first);
            break;
        }
    }
    byId_.erase(it);
}

int CDownloadList::FindUrl(std::string_view url) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Only a download indexed under the same hash can have this address; its
    // position is then looked for (rare: most look-ups find nothing).
    auto [first, last] = byUrl_.equal_range(std::hash<std::string_view>{}(url));
    int found = -1;
    for (; first != last; ++first) {
        const Indexed& entry = byId_.at(first->second);
        // Different addresses can share a hash, so the text decides.
        if (entry.download->Record().GetUrl() != url) continue;
        const int index = IndexOf(first->second);
        // Entries of one hash come in no list order: matches at 7 and 3 must give 3.
        if (index >= 0 && (found < 0 || index < found)) found = index;
    }
    return found;
}

void CDownloadList::Append(CDownload* download) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    downloads_.emplace_back(download);
    Index(download);
}

std::unique_ptr<CDownload> CDownloadList::Take(int index) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (index < 0 || index >= static_cast<int>(downloads_.size())) return nullptr;
    auto it = downloads_.begin() + index;
    // Moved out first, since erase would otherwise destroy the download; the caller now decides
    // when it dies.
    std::unique_ptr<CDownload> d = std::move(*it);
    downloads_.erase(it);
    Unindex(d->GetId());
    return d;
}

bool CDownloadList::Swap(int index, int other) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int n = static_cast<int>(downloads_.size());
    if (index < 0 || other < 0 || index >= n || other >= n || (index - other != 1 && other - index != 1))
        return false;
    std::swap(downloads_[static_cast<std::size_t>(index)], downloads_[static_cast<std::size_t>(other)]);
    return true;
}

void CDownloadList::Reindex(CDownload* download) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Must come before Index, which overwrites the old hash needed here.
    Unindex(download->GetId());
    Index(download);
}

void CDownloadList::ForEach(const std::function<void(CDownload&)>& fn) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // fn must not append or take downloads: the recursive lock would let it, and the loop's
    // iterators would become invalid.
    for (const auto& download : downloads_) fn(*download);
}
