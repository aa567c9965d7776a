#pragma once
// Which downloads the list shows and in what order: the queue's own order
// unless the user sorts by a column, narrowed to one view (Active, Failed ...)
// and to a filter text, with the count of every view. The queue's order is
// never changed here: a sorted list is only another way to look at it.
//
// Reading a row costs: its state always (for the counts), its name and
// address only while a filter is set, its sort key only while sorted, so the
// plain list of a long queue costs one pass over the states when they change.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class RowView { kAll, kActive, kWaiting, kFinished, kFailed, kPaused };
inline constexpr int kRowViews = 6;

// Whether a download in state (engine/download_state.h), running or not, is in the view.
bool InView(RowView view, int state, bool active);

// A filter matches when its text is in the name or the address, case aside.
bool FilterMatches(const std::string& filter, const std::string& name, const std::string& url);

// What a column sorts by: a number (sizes, percent), else a text whose runs
// of digits compare as numbers ("9" before "10", "0:09" before "0:10").
struct RowSortKey {
    std::int64_t number = 0;
    std::string text;
};
// <0, 0, >0; texts compare case aside.
int CompareSortKeys(const RowSortKey& a, const RowSortKey& b);

struct RowOrderSpec {
    int column = -1;  // a DisplayColumn; -1 the queue's order
    bool descending = false;
    RowView view = RowView::kAll;
    std::string filter;
    bool IsQueueOrder() const { return column < 0; }
    // Every download, in the queue's order: the list is the queue itself.
    bool IsWholeQueue() const { return column < 0 && view == RowView::kAll && filter.empty(); }
    bool operator==(const RowOrderSpec&) const = default;
};

struct RowState {
    int state = 0;
    bool active = false;
};

// How the order reads the rows 0..count-1 of the queue.
struct RowReader {
    std::function<RowState(int)> state;
    // The name and the address (for the filter).
    std::function<void(int, std::string& name, std::string& url)> texts;
    std::function<RowSortKey(int, int column)> key;
};

class CRowOrder {
public:
    // Computes the rows shown and the counts of every view over all count rows.
    void Compute(const RowOrderSpec& spec, int count, const RowReader& reader);
    // Only the counts (the shown rows are the whole queue).
    void Count(int count, const std::function<RowState(int)>& state);

    // Queue indexes of the shown rows, top to bottom; empty for the whole queue.
    const std::vector<int>& Shown() const { return shown_; }
    // The row that shows queue index, -1 when none does (whole queue: the index).
    int RowOf(int index) const;
    int ViewCount(RowView view) const { return counts_[static_cast<std::size_t>(view)]; }
    bool IsWholeQueue() const { return whole_; }

private:
    std::vector<int> shown_;
    std::vector<int> rowOf_;
    std::array<int, kRowViews> counts_{};
    bool whole_ = true;
};
