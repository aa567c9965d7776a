/*
 * Keeps which bytes of a file are done and which connection fetches the rest, as pieces whose
 * bytes from begin to next are done and from next to end are missing. A connection takes a piece,
 * then reserves and advances block by block, and releases it at a failure or stop. Pieces are only
 * appended, never removed or reordered, so an index from Take stays valid while others split or
 * forget. Nothing here locks: the callers hold their own mutex.
 */
#include "engine/pieces/piece_plan.h"

#include <algorithm>

CPiecePlan::CPiecePlan(std::int64_t total, std::int64_t minPiece, const std::vector<ByteRange>& done)
    : total_(std::max<std::int64_t>(total, 0)), minPiece_(std::max<std::int64_t>(minPiece, 1)) {
    // Each done range is the done prefix of a piece that runs to the next one.
    std::vector<ByteRange> kept;
    for (const ByteRange& r : done) {
        // Clamping to the end of the range before drops overlaps and whatever lies past total_.
        const std::int64_t from = kept.empty() ? 0 : kept.back().end;
        const std::int64_t begin = std::clamp(r.begin, from, total_);
        const std::int64_t end = std::clamp(r.end, begin, total_);
        if (end == begin) continue;
        if (!kept.empty() && kept.back().end == begin)
            kept.back().end = end;
        else
            kept.push_back({begin, end});
    }
    const std::int64_t first = kept.empty() ? total_ : kept.front().begin;
    if (first > 0) pieces_.push_back({0, 0, first, -1});
    // With total 100, done [0,20) and [50,60) give pieces 0-50 with next at 20 and 50-100 with
    // next at 60.
    for (std::size_t i = 0; i < kept.size(); ++i)
        pieces_.push_back({kept[i].begin, kept[i].end, i + 1 < kept.size() ? kept[i + 1].begin : total_, -1});
}

void CPiecePlan::Split(int n) {
    std::int64_t missing = 0;
    for (const Piece& p : pieces_)
        if (p.owner < 0) missing += p.Rest();
    if (n <= 1 || missing <= 0) return;
    const std::int64_t target = std::max(minPiece_, missing / n);
    const std::size_t made = pieces_.size();
    for (std::size_t i = 0; i < made; ++i) {
        const Piece p = pieces_[i];
        if (p.owner >= 0 || p.Rest() < 2 * minPiece_) continue;
        // 100 missing bytes for n = 3 with minPiece_ 10 give target 33 and three parts: 0-33,
        // 33-66 and 66-100, the last taking the remainder.
        const std::int64_t parts = std::max<std::int64_t>(1, std::min(p.Rest() / target, p.Rest() / minPiece_));
        if (parts == 1) continue;
        const std::int64_t size = p.Rest() / parts;
        pieces_[i].end = p.next + size;
        for (std::int64_t k = 1; k < parts; ++k) {
            const std::int64_t from = p.next + k * size;
            pieces_.push_back({from, from, k + 1 == parts ? p.end : from + size, -1});
        }
    }
}

int CPiecePlan::Take(int conn) {
    // A connection that finished its piece comes back without Release, so its old ownership ends
    // here.
    for (Piece& p : pieces_)
        if (p.owner == conn) p.owner = -1;
    std::size_t pick = pieces_.size();
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        if (pieces_[i].owner < 0 && pieces_[i].Rest() > 0 && (pick == pieces_.size() || pieces_[i].begin < pieces_[pick].begin))
            pick = i;
    // Nothing is unowned, so the piece with the largest FreeRest gives up its second half. A
    // FreeRest of 100 up to byte 100 is cut at 50; below 2 * minPiece_ it is left whole, so
    // neither half gets smaller than minPiece_.
    if (pick == pieces_.size()) {
        for (std::size_t i = 0; i < pieces_.size(); ++i)
            if (pieces_[i].owner >= 0 && (pick == pieces_.size() || pieces_[i].FreeRest() > pieces_[pick].FreeRest()))
                pick = i;
        if (pick == pieces_.size() || pieces_[pick].FreeRest() < 2 * minPiece_) return -1;
        Piece& old = pieces_[pick];
        const std::int64_t middle = old.end - old.FreeRest() / 2;
        const Piece taken{middle, middle, old.end, -1};
        old.end = middle;
        pieces_.push_back(taken);
        pick = pieces_.size() - 1;
    }
    pieces_[pick].owner = conn;
    return static_cast<int>(pick);
}

void CPiecePlan::Release(int piece) {
    pieces_[static_cast<std::size_t>(piece)].owner = -1;
    pieces_[static_cast<std::size_t>(piece)].writing = 0;
}

// Take may have lowered the end while the block was being read, so a block of 64 with 40 left is
// cut to 40. Advance or Release clears the mark set here.
std::int64_t CPiecePlan::Reserve(int piece, std::int64_t bytes) {
    Piece& p = pieces_[static_cast<std::size_t>(piece)];
    bytes = std::clamp<std::int64_t>(bytes, 0, p.Rest());
    p.writing = p.next + bytes;
    return bytes;
}

void CPiecePlan::Advance(int piece, std::int64_t bytes) {
    Piece& p = pieces_[static_cast<std::size_t>(piece)];
    p.next += std::clamp<std::int64_t>(bytes, 0, p.Rest());
    p.writing = 0;
}

void CPiecePlan::Retreat(int piece, std::int64_t bytes) {
    Piece& p = pieces_[static_cast<std::size_t>(piece)];
    // The bytes stay in the file but count as missing again, never further back than begin.
    p.next -= std::clamp<std::int64_t>(bytes, 0, p.next - p.begin);
}

std::int64_t CPiecePlan::DoneBytes() const {
    std::int64_t done = 0;
    for (const Piece& p : pieces_) done += p.next - p.begin;
    return done;
}

std::vector<ByteRange> CPiecePlan::Done(std::int64_t holdBack) const {
    std::vector<ByteRange> fetched;
    for (const Piece& p : pieces_) {
        // An owned piece may still lose its last bytes to Retreat, so they are not reported: next
        // at 50 with holdBack 8 counts as done to 42.
        const std::int64_t next = p.owner >= 0 ? std::max(p.begin, p.next - std::max<std::int64_t>(holdBack, 0)) : p.next;
        if (next > p.begin) fetched.push_back({p.begin, next});
    }
    // Split-off pieces are appended, so pieces_ is not in file order; adjacent ranges merge only
    // once sorted.
    std::sort(fetched.begin(), fetched.end(), [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    std::vector<ByteRange> done;
    for (const ByteRange& r : fetched) {
        if (!done.empty() && done.back().end == r.begin)
            done.back().end = r.end;
        else
            done.push_back(r);
    }
    return done;
}

std::int64_t CPiecePlan::DoneFrom(std::int64_t at, std::int64_t holdBack) const {
    for (const ByteRange& r : Done(holdBack)) {
        if (r.end <= at) continue;
        // When at itself is not done it comes back unchanged, which means an empty run.
        return r.begin <= at ? r.end : at;
    }
    return at;
}

void CPiecePlan::Forget(ByteRange range) {
    range.begin = std::clamp<std::int64_t>(range.begin, 0, total_);
    range.end = std::clamp<std::int64_t>(range.end, range.begin, total_);
    // Only bytes that are all done: a connection may be writing past them.
    if (range.Size() == 0 || DoneFrom(range.begin) < range.end) return;
    const std::size_t made = pieces_.size();
    // With a piece 0-100 done to 60, forgetting [20,40) leaves 0-20 done, 40-100 still at 60 with
    // its owner, and a new unowned piece 20-40.
    for (std::size_t i = 0; i < made; ++i) {
        Piece& p = pieces_[i];
        const std::int64_t from = std::max(p.begin, range.begin);
        const std::int64_t to = std::min(p.next, range.end);
        if (from >= to) continue;
        if (from > p.begin) {
            // The done bytes before the range stay done, as a piece of their own.
            pieces_.push_back({p.begin, from, from, -1});
        }
        Piece& q = pieces_[i];  // the push may have moved it
        if (to == q.end) {
            q.begin = q.next = q.end;  // nothing of it is left
        } else {
            q.begin = to;  // its owner goes on from where it is
            q.next = std::max(q.next, to);
        }
    }
    pieces_.push_back({range.begin, range.begin, range.end, -1});
}
