#pragma once
// The rows of a download list as a view shows them, apart from the engine
// and from any toolkit: each shown download's column texts as last computed
// (the display cache), its selected and painted flags, its update budget and
// its row hint. A download has an entry only once a view showed it, selected
// it or gave it a budget, so a long queue that nobody looks at costs nothing
// here. The console front end and the desktop list view both use it.
//
// Threads: the view's thread for everything but TakeNotice, which workers call.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include <span>

#include "engine/download_id.h"
#include "queue/row_texts.h"

class CDownload;

class CRowModel {
public:
    // Computes a column's text (a DisplayColumn) into out; true when it
    // differs from the cached one, which it replaces.
    bool Text(const CDownload& download, int column, std::string& out, const std::string& empty);
    // The same for every column of columns from one snapshot of the
    // download; true when any text changed.
    bool Texts(const CDownload& download, std::span<const int> columns, const std::string& empty);
    // How sizes and times are written (the document's column settings).
    void SetFormat(const RowFormat& format);
    RowFormat Format() const;
    // The text last computed for a column; "" before any.
    const std::string& CachedText(DownloadId id, int column) const;
    // Every text counts as changed at the next Text.
    void ResetTexts(DownloadId id);

    bool IsPainted(DownloadId id) const;
    void SetPainted(DownloadId id, bool painted);
    // Every row needs repainting (the tick: the time columns move on).
    void UnpaintAll();
    int RowHint(DownloadId id) const;
    void SetRowHint(DownloadId id, int row);
    bool IsSelected(DownloadId id) const;
    void SetSelected(DownloadId id, bool selected);
    // How many more notices the row may post until the view gives it more.
    void SetBudget(DownloadId id, int budget);

    // A download's row changed (any thread): it is no longer painted. True
    // when a notice is to be posted: pastBudget, or one of its budget is left
    // (and used).
    bool TakeNotice(DownloadId id, bool pastBudget);
    // The download is gone.
    void Forget(DownloadId id);
    // Rows with an entry (for tests and measurements).
    std::size_t Size() const;

private:
    // Marks a cached text to be recomputed; it never equals a computed text.
    static constexpr const char* kStale = "$$$";
    struct Row {
        Row() { cache.fill(kStale); }
        std::array<std::string, kDisplayColumns> cache;
        // Painted in this paint round (UnpaintAll begins the next).
        std::uint64_t paintedIn = 0;
        bool selected = false;
        int budget = 0;
        int hint = 0;
    };
    Row& At(DownloadId id);
    // Caches text for column; true when it changed (lock held).
    bool KeepLocked(Row& row, int column, const std::string& text);
    RowFormat format_;
    const Row* Find(DownloadId id) const;

    std::uint64_t paintRound_ = 1;
    mutable std::mutex mutex_;
    std::unordered_map<DownloadId, Row> rows_;
};
