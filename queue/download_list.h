#pragma once
// The document's downloads in their order, with the look-ups by id and by
// address, behind one lock: workers append (FTP expansion) and count while
// the owning thread reads, reorders and removes.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/download_id.h"

class CDownload;

class CDownloadList {
public:
    CDownloadList();
    ~CDownloadList();
    CDownloadList(const CDownloadList&) = delete;
    CDownloadList& operator=(const CDownloadList&) = delete;

    int GetCount() const;
    // The download at index, or nullptr past the end.
    CDownload* At(int index) const;
    // The download with this id, or nullptr when it is gone.
    CDownload* FindById(DownloadId id) const;
    // Its index, or -1 when gone; hint is tried first.
    int IndexOf(DownloadId id, int hint = -1) const;
    // The first index holding this address, or -1.
    int FindUrl(std::string_view url) const;

    // Appends and indexes (takes ownership).
    void Append(CDownload* download);
    // Removes the download at index from the list and its indexes; nullptr
    // past the end.
    std::unique_ptr<CDownload> Take(int index);
    // Swaps two neighbouring downloads; false when they are not.
    bool Swap(int index, int other);
    // Indexes the download anew under its current address.
    void Reindex(CDownload* download);
    // Calls fn for each download in order, the list locked throughout.
    void ForEach(const std::function<void(CDownload&)>& fn) const;

private:
    void Index(CDownload* download);
    void Unindex(DownloadId id);

    mutable std::recursive_mutex mutex_;
    std::vector<std::unique_ptr<CDownload>> downloads_;
    // The downloads by id, and by the hash of their address as it was when
    // indexed, so FindUrl does not walk the list.
    struct Indexed {
        CDownload* download;
        std::size_t urlHash;
    };
    std::unordered_map<DownloadId, Indexed> byId_;
    std::unordered_multimap<std::size_t, DownloadId> byUrl_;
};
