/*
 * Works out which queue rows the list shows and in what order, without touching the queue. Compute
 * makes one pass that counts the views and picks the rows, then sorts the picked indexes if a
 * column is set, and last builds the reverse map that RowOf reads. For the whole queue both
 * vectors stay empty and row equals index. Filter and sort texts go through Fold once, ahead of
 * the comparing.
 */
#include "ui/logic/row_order.h"

#include <algorithm>
#include <numeric>

#include "engine/download_state.h"

namespace {

// Folds the capitals of ASCII, Latin-1 and the basic Cyrillic block (the
// languages the program ships in) to small letters; other bytes stay.
std::string Fold(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + 32);
            continue;
        }
        // Both lead bytes start a two-byte UTF-8 character. A lead byte at the very end of the
        // text has no partner and is copied as it is.
        if (i + 1 < text.size() && (c == 0xC3 || c == 0xD0)) {
            // Joins the two bytes into a code point: "É" is C3 89, code 0xC9, folded to 0xE9 and
            // written as C3 A9. "Я" (D0 AF) becomes D1 8F, so the lead byte can change as well.
            // 0xD7 is the multiplication sign, which has no small letter.
            unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (code >= 0xC0 && code <= 0xDE && code != 0xD7) code += 0x20;      // À..Þ
            else if (code >= 0x410 && code <= 0x42F) code += 0x20;              // А..Я
            else if (code >= 0x400 && code <= 0x40F) code += 0x50;              // Ѐ..Џ
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
            ++i;
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Texts with their digit runs compared as numbers, letters case aside.
int CompareNatural(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            std::size_t ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei])) ++ei;
            while (ej < b.size() && IsDigit(b[ej])) ++ej;
            // With leading zeros skipped, the longer run is the larger number: "file9" comes
            // before "file10". Nothing is converted, so long runs cannot overflow.
            if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
            // Runs of equal length compare as text just as they would as numbers. "007" and "7"
            // count as equal, and the comparison goes on behind them.
            const int digits = a.compare(i, ei - i, b, j, ej - j);
            if (digits != 0) return digits;
            i = ei;
            j = ej;
            continue;
        }
        // Unsigned, so that the bytes of non-ASCII letters sort after ASCII instead of as negative
        // values.
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up: the one with something left comes later.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// The filter must be folded already; Compute does that once instead of for each row.
bool MatchesFolded(const std::string& filter, const std::string& name, const std::string& url) {
    return filter.empty() || Fold(name).find(filter) != std::string::npos || Fold(url).find(filter) != std::string::npos;
}

}  // namespace

bool InView(RowView view, int state, bool active) {
    switch (view) {
    // Active wins over the state: a running download is in kAll and kActive and in no other view,
    // whatever its state says.
    case RowView::kAll: return true;
    case RowView::kActive: return active;
    case RowView::kWaiting: return !active && state == kStateWaitingInQueue;
    case RowView::kFinished: return !active && state == kStateOk;
    case RowView::kFailed: return !active && state == kStateError;
    case RowView::kPaused: return !active && (state == kStatePause || state == kStateStop);
    }
    return false;
}

bool FilterMatches(const std::string& filter, const std::string& name, const std::string& url) {
    return MatchesFolded(Fold(filter), name, url);
}

int CompareSortKeys(const RowSortKey& a, const RowSortKey& b) {
    // A text key leaves number at 0 and a numeric key leaves text empty, so one comparison serves
    // both kinds. Texts are compared as they come; Compute has folded them before.
    if (a.number != b.number) return a.number < b.number ? -1 : 1;
    return CompareNatural(a.text, b.text);
}

// Leaves the shown rows and the whole-queue flag alone, so it fits when only states have changed
// and the list shows the whole queue.
void CRowOrder::Count(int count, const std::function<RowState(int)>& state) {
    counts_.fill(0);
    for (int i = 0; i < count; ++i) {
        const RowState s = state(i);
        for (int v = 0; v < kRowViews; ++v)
            if (InView(static_cast<RowView>(v), s.state, s.active)) ++counts_[static_cast<std::size_t>(v)];
    }
}

void CRowOrder::Compute(const RowOrderSpec& spec, int count, const RowReader& reader) {
    whole_ = spec.IsWholeQueue();
    shown_.clear();
    rowOf_.clear();
    counts_.fill(0);
    const std::string filter = Fold(spec.filter);
    std::string name, url;
    for (int i = 0; i < count; ++i) {
        const RowState s = reader.state(i);
        for (int v = 0; v < kRowViews; ++v)
            if (InView(static_cast<RowView>(v), s.state, s.active)) ++counts_[static_cast<std::size_t>(v)];
        // The counting above comes first, so the view counts ignore the chosen view and the
        // filter.
        if (whole_ || !InView(spec.view, s.state, s.active)) continue;
        if (!filter.empty()) {
            reader.texts(i, name, url);
            if (!MatchesFolded(filter, name, url)) continue;
        }
        shown_.push_back(i);
    }
    if (whole_) return;
    if (!spec.IsQueueOrder()) {
        // Keys are read once per row, because the sort compares each row several times and reading
        // a key may build a text.
        std::vector<RowSortKey> keys(shown_.size());
        for (std::size_t k = 0; k < shown_.size(); ++k) {
            keys[k] = reader.key(shown_[k], spec.column);
            keys[k].text = Fold(keys[k].text);
        }
        // Positions are sorted instead of the rows, so keys and shown_ stay parallel while the
        // comparison reads them.
        std::vector<std::size_t> at(shown_.size());
        std::iota(at.begin(), at.end(), std::size_t{0});
        // Equal keys keep the queue's order, either way round.
        std::stable_sort(at.begin(), at.end(), [&](std::size_t x, std::size_t y) {
            const int c = CompareSortKeys(keys[x], keys[y]);
            // Descending tests c > 0, not the opposite of c < 0: equal keys would then each come
            // before the other, which std::stable_sort does not allow.
            return spec.descending ? c > 0 : c < 0;
        });
        std::vector<int> sorted(shown_.size());
        // With shown_ {2, 5, 7} and keys 30, 10, 20, at becomes {1, 2, 0} and the rows {5, 7, 2}.
        for (std::size_t k = 0; k < at.size(); ++k) sorted[k] = shown_[at[k]];
        shown_.swap(sorted);
    }
    // Reverse of shown_: for rows {5, 7, 2}, index 5 maps to row 0 and a hidden index keeps -1.
    rowOf_.assign(static_cast<std::size_t>(count), -1);
    for (std::size_t row = 0; row < shown_.size(); ++row) rowOf_[static_cast<std::size_t>(shown_[row])] = static_cast<int>(row);
}

int CRowOrder::RowOf(int index) const {
    // The index comes back without a range check here, since rowOf_ is empty for the whole queue.
    if (whole_) return index;
    if (index < 0 || static_cast<std::size_t>(index) >= rowOf_.size()) return -1;
    return rowOf_[static_cast<std::size_t>(index)];
}
