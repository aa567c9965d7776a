/*
 * Keeps what the view last showed for each download, so that a repaint can tell which rows and
 * texts really changed. Text and Texts build strings from a download's snapshot and compare them
 * with the cached ones, while the flag methods handle painting and selection. Worker threads reach
 * the same map through TakeNotice, so public methods take mutex_ around it. The private helpers
 * At, Find and KeepLocked do not lock and rely on their caller for that.
 */
#include "queue/row_model.h"

#include "engine/download.h"
#include "engine/engine_context.h"
#include "engine/user_interface.h"

#include <vector>

// Creates the entry when the id is new, with every text stale, so the first text computed for it
// counts as changed.
CRowModel::Row& CRowModel::At(DownloadId id) { return rows_[id]; }

// Unlike At, this never adds an entry, so mere questions about a download leave the map as it is.
const CRowModel::Row* CRowModel::Find(DownloadId id) const {
    const auto it = rows_.find(id);
    return it == rows_.end() ? nullptr : &it->second;
}

bool CRowModel::KeepLocked(Row& row, int column, const std::string& text) {
    std::string& cached = row.cache[static_cast<std::size_t>(column)];
    if (cached == text) return false;
    cached = text;
    return true;
}

void CRowModel::SetFormat(const RowFormat& format) {
    std::lock_guard<std::mutex> lock(mutex_);
    format_ = format;
}

RowFormat CRowModel::Format() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return format_;
}

bool CRowModel::Text(const CDownload& download, int column, std::string& out, const std::string& empty) {
    // Format locks mutex_ itself, and the mutex is not recursive, so the text must be built before
    // the lock below is taken.
    out = RowColumnText(download.Snapshot(), column, Format(), empty);
    // A column outside the cache still gets its text in out, but it is never reported as changed.
    if (column < 0 || column >= kDisplayColumns) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return KeepLocked(At(download.GetId()), column, out);
}

bool CRowModel::Texts(const CDownload& download, std::span<const int> columns, const std::string& empty) {
    const DownloadSnapshot snapshot = download.Snapshot();
    const RowFormat format = Format();
    // All strings are built before the lock, so a worker in TakeNotice does not wait for the
    // formatting.
    std::vector<std::string> texts;
    texts.reserve(columns.size());
    for (int column : columns) texts.push_back(RowColumnText(snapshot, column, format, empty));
    std::lock_guard<std::mutex> lock(mutex_);
    Row& row = At(download.GetId());
    bool changed = false;
    // The |= does not short-circuit: the remaining columns are still cached after the first change
    // is found.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] >= 0 && columns[i] < kDisplayColumns) changed |= KeepLocked(row, columns[i], texts[i]);
    return changed;
}

// The reference outlives the lock. Adding rows does not move existing entries of an unordered_map,
// but the next Text for this column overwrites the string and Forget destroys it.
const std::string& CRowModel::CachedText(DownloadId id, int column) const {
    static const std::string kNone;
    std::lock_guard<std::mutex> lock(mutex_);
    const Row* row = Find(id);
    if (!row || column < 0 || column >= kDisplayColumns) return kNone;
    // Entries are only removed on the view's thread, which is the caller.
    const std::string& text = row->cache[static_cast<std::size_t>(column)];
    return text == kStale ? kNone : text;
}

void CRowModel::ResetTexts(DownloadId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = rows_.find(id); it != rows_.end()) {
        it->second.cache.fill(kStale);
        // Rounds start at 1 and only go up, so 0 never matches the current one.
        it->second.paintedIn = 0;
    }
}

bool CRowModel::IsPainted(DownloadId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Row* row = Find(id);
    return row && row->paintedIn == paintRound_;
}

void CRowModel::SetPainted(DownloadId id, bool painted) {
    if (!painted) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = rows_.find(id); it != rows_.end()) it->second.paintedIn = 0;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        At(id).paintedIn = paintRound_;
    }
    // A change from now on must mark the row again.
    ProgramEngine().BeginNoticeRound();
}

void CRowModel::UnpaintAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Moving to the next round unpaints all rows without visiting them: a row painted in round 4
    // no longer matches once the round is 5.
    ++paintRound_;
}

int CRowModel::RowHint(DownloadId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Row* row = Find(id);
    return row ? row->hint : 0;
}

void CRowModel::SetRowHint(DownloadId id, int row) {
    std::lock_guard<std::mutex> lock(mutex_);
    At(id).hint = row;
}

bool CRowModel::IsSelected(DownloadId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Row* row = Find(id);
    return row && row->selected;
}

void CRowModel::SetSelected(DownloadId id, bool selected) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!selected) {
        if (auto it = rows_.find(id); it != rows_.end()) it->second.selected = false;
        return;
    }
    At(id).selected = true;
}

void CRowModel::SetBudget(DownloadId id, int budget) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        At(id).budget = budget;
    }
    ProgramEngine().BeginNoticeRound();
}

// With a budget of 2 and pastBudget false, two calls return true and the third returns false. The
// budget is used up even when pastBudget is true. A download without an entry has no budget, so
// pastBudget alone decides.
bool CRowModel::TakeNotice(DownloadId id, bool pastBudget) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = rows_.find(id);
    if (it == rows_.end()) return pastBudget;
    Row& row = it->second;
    row.paintedIn = 0;
    if (row.budget > 0) {
        --row.budget;
        return true;
    }
    return pastBudget;
}

void CRowModel::Forget(DownloadId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    rows_.erase(id);
}

std::size_t CRowModel::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_.size();
}
