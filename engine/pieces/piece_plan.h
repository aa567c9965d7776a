#pragma once
// Which bytes of a file each connection fetches. The file is cut into pieces;
// a piece is fetched from its first byte on, so its done part is always a
// prefix. An idle connection takes an unowned piece, else the second half of
// the rest of the largest piece another connection is fetching, so that a slow
// connection never holds up the end. No piece is cut below the minimum size.
// Not thread-safe: the caller locks.

#include <algorithm>
#include <cstdint>
#include <vector>

// Bytes [begin, end) of a file.
struct ByteRange {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::int64_t Size() const { return end - begin; }
    bool operator==(const ByteRange&) const = default;
};

class CPiecePlan {
public:
    struct Piece {
        std::int64_t begin = 0;
        std::int64_t next = 0;  // the first byte not yet fetched
        std::int64_t end = 0;   // one past the last byte; moves down when the rest is taken over
        int owner = -1;         // the connection fetching it, -1 none
        std::int64_t writing = 0;  // the end of a write on its way to the disk, 0 none
        std::int64_t Rest() const { return end - next; }
        // What a take-over may cut: the rest past a write on its way.
        std::int64_t FreeRest() const { return end - std::max(next, writing); }
    };

    // A file of total bytes of which the ranges of done are fetched already
    // (sorted, apart from each other, within the file: as ReadPartMap gives them).
    CPiecePlan(std::int64_t total, std::int64_t minPiece, const std::vector<ByteRange>& done = {});

    // Cuts what is missing into at most n pieces of about the same size, none
    // below the minimum (a gap smaller than it stays one piece). Only unowned
    // pieces are cut; call it before the first Take.
    void Split(int n);
    // Work for connection conn (which lets go of the piece it held): an unowned piece (the lowest), else the second
    // half of the rest of the largest owned piece when both halves keep the
    // minimum. The piece's index, or -1 when there is none.
    int Take(int conn);
    // Connection conn lets go of piece (it failed or stopped); what it fetched stays done.
    void Release(int piece);
    // bytes of piece, from its next byte on, are about to be written: the
    // count kept to its rest, which no take-over then cuts into. Advance
    // ends the reservation.
    std::int64_t Reserve(int piece, std::int64_t bytes);
    // bytes more of piece are on disk, from its next byte on (no more than its rest).
    void Advance(int piece, std::int64_t bytes);
    // bytes of piece's fetched end are taken back (a proxy's error page cut
    // off); never below the piece's first byte.
    void Retreat(int piece, std::int64_t bytes);
    // The piece's current state (its end may move down between two calls).
    // A piece keeps its index for the life of the plan.
    const Piece& At(int piece) const { return pieces_[static_cast<std::size_t>(piece)]; }
    int Pieces() const { return static_cast<int>(pieces_.size()); }

    std::int64_t Total() const { return total_; }
    std::int64_t DoneBytes() const;
    bool Complete() const { return DoneBytes() == total_; }
    // The ranges fetched, merged and sorted: what the map records. Up to
    // holdBack bytes at the end of each piece a connection is fetching are
    // left out (they may yet be cut back).
    std::vector<ByteRange> Done(std::int64_t holdBack = 0) const;
    // The first byte from at on that is not done (as Done(holdBack) has it).
    std::int64_t DoneFrom(std::int64_t at, std::int64_t holdBack = 0) const;
    // The bytes of range, all done, are to be fetched again (they were found
    // bad): they become an unowned piece of their own; a connection fetching
    // past them goes on where it is. A range not all done is left as it is.
    void Forget(ByteRange range);

private:
    std::int64_t total_;
    std::int64_t minPiece_;
    std::vector<Piece> pieces_;  // in the order made; together they cover the file
};
