#pragma once
// The sums of a file fetched in pieces, taken as its bytes reach the disk.
// Each of the piece sums a Metalink gives is checked as soon as all its
// bytes are there, read back from the part file that just took them. The
// sum of the whole file takes the bytes in their order as the done prefix
// grows: from the block itself when it is written at the prefix's end, else
// from the part file, each byte once, and never past a piece not yet found
// good; so the file is not read again at the end. Thread-safe.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/piece_sums.h"
#include "engine/pieces/piece_plan.h"

class CPartFile;

class CPieceChecks {
public:
    // Takes the file's bytes in order: count bytes after its first before.
    using InOrder = std::function<void(const char* data, std::size_t count, std::int64_t before)>;
    // The first byte from at on that is not done (the plan, under its lock).
    using DoneFrom = std::function<std::int64_t(std::int64_t at)>;
    struct Bad {
        std::int64_t index = -1;  // -1: none
        ByteRange range;
    };

    // sums are checked only when they cover a file of total bytes exactly;
    // fileHash is null when no sum of the whole file is wanted (it is called
    // once with no bytes at once, to start over). fromBlocks:
    // a written block is final (no rollback may cut it back), so it may be
    // hashed as it is.
    CPieceChecks(const PieceSums& sums, std::int64_t total, InOrder fileHash, const CPartFile& part, DoneFrom doneFrom,
                 bool fromBlocks);

    bool Wanted() const { return pieces_ || fileHash_; }
    HashAlgorithm PieceAlgorithm() const { return sums_.algorithm; }
    // Bytes [at, at + count) of data are on disk and done: the first piece
    // they complete that has another sum (its bytes are to be fetched again).
    Bad Written(std::int64_t at, const char* data, std::size_t count);
    // Checks the pieces that are done and not yet checked (a part file's
    // bytes from an earlier run, a piece whose read failed); the first bad one.
    Bad CheckDone();
    // Brings the sum of the whole file to the end of the done prefix.
    void CatchUp();

private:
    enum State : unsigned char { kUnchecked, kChecking, kGood };
    ByteRange PieceRange(std::int64_t index) const;
    // Checks piece index when it is done and unchecked; true when it is bad.
    bool Check(std::int64_t index);
    // The whole sum, hashMutex_ held: data, the bytes at the prefix's end,
    // when given, then what the part file holds done from there on.
    void AdvanceLocked(std::int64_t at, const char* data, std::size_t count);
    // The end of the run of good pieces from at (the file's end without sums).
    std::int64_t GoodFrom(std::int64_t at);

    const PieceSums sums_;
    const bool pieces_;
    const std::int64_t total_;
    const InOrder fileHash_;
    const CPartFile& part_;
    const DoneFrom doneFrom_;
    const bool fromBlocks_;

    std::mutex mutex_;  // the states
    std::vector<State> states_;
    std::mutex hashMutex_;  // the whole sum
    std::int64_t hashed_ = 0;
};
