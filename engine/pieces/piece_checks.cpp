/*
 * Checks the pieces of a file that several connections write out of order, and feeds the whole
 * file's hash in order. Written checks the pieces a block touches, then moves the whole hash on as
 * far as the bytes are on disk and, where piece sums exist, found good. CheckDone goes over the
 * pieces still unchecked, and CatchUp hashes what was passed over. mutex_ guards the piece states
 * and hashMutex_ the position of the whole hash.
 */
#include "engine/pieces/piece_checks.h"

#include <algorithm>

#include "engine/checksum.h"
#include "engine/pieces/part_file.h"

namespace {

constexpr std::int64_t kReadBack = 1024 * 1024;  // bytes read at a time for the whole sum

bool Covers(const PieceSums& sums, std::int64_t total) {
    const auto pieces = static_cast<std::int64_t>(sums.digests.size());
    return sums.algorithm != HashAlgorithm::None && sums.length > 0 && total > 0 &&
           pieces == (total - 1) / sums.length + 1;
}

}  // namespace

CPieceChecks::CPieceChecks(const PieceSums& sums, std::int64_t total, InOrder fileHash, const CPartFile& part,
                           DoneFrom doneFrom, bool fromBlocks)
    : sums_(Covers(sums, total) ? sums : PieceSums{}),
      pieces_(Covers(sums, total)),
      total_(total),
      fileHash_(std::move(fileHash)),
      part_(part),
      doneFrom_(std::move(doneFrom)),
      fromBlocks_(fromBlocks),
      states_(pieces_ ? sums_.digests.size() : 0, kUnchecked) {
    // The whole sum starts at the file's first byte, on the caller's thread
    // (a hash of an earlier attempt is dropped here, not by a connection).
    if (fileHash_) fileHash_(nullptr, 0, 0);
}

ByteRange CPieceChecks::PieceRange(std::int64_t index) const {
    return {index * sums_.length, std::min(total_, (index + 1) * sums_.length)};
}

// True only when the piece was read and its sum differs; a piece that is incomplete, already good
// or being checked elsewhere gives false.
bool CPieceChecks::Check(std::int64_t index) {
    const ByteRange range = PieceRange(index);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        State& state = states_[static_cast<std::size_t>(index)];
        // doneFrom_ runs under mutex_ here, so it must not call back into a method that takes it.
        if (state != kUnchecked || doneFrom_(range.begin) < range.end) return false;
        // Claims the piece, so the slow read and hash can run without the lock and no other thread
        // repeats them.
        state = kChecking;
    }
    std::string bytes;
    const bool read = part_.ReadAt(range.begin, static_cast<std::size_t>(range.Size()), bytes);
    bool good = false;
    if (read) {
        CHasher hasher(sums_.algorithm);
        hasher.Add(bytes.data(), bytes.size());
        good = hasher.Finish() == sums_.digests[static_cast<std::size_t>(index)];
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An unread piece is checked again later (CheckDone).
        states_[static_cast<std::size_t>(index)] = good ? kGood : kUnchecked;
    }
    // The bytes just read serve the whole sum too when it has reached them.
    if (good && fileHash_) {
        // Skipping when the lock is taken loses nothing, since AdvanceLocked reads passed-over
        // bytes from the file. mutex_ must be free by now, because GoodFrom takes it.
        std::unique_lock<std::mutex> lock(hashMutex_, std::try_to_lock);
        if (lock.owns_lock()) AdvanceLocked(range.begin, bytes.data(), bytes.size());
    }
    return read && !good;
}

std::int64_t CPieceChecks::GoodFrom(std::int64_t at) {
    if (!pieces_) return total_;
    std::lock_guard<std::mutex> lock(mutex_);
    std::int64_t index = at / sums_.length;
    while (index < static_cast<std::int64_t>(states_.size()) && states_[static_cast<std::size_t>(index)] == kGood) ++index;
    // With pieces of 1000, a total of 2500 and at = 1200, this gives 2500 if pieces 1 and 2 are
    // good, but 1000 if piece 1 is not. A result at or below at means no progress.
    return std::min(total_, index * sums_.length);
}

void CPieceChecks::AdvanceLocked(std::int64_t at, const char* data, std::size_t count) {
    const std::int64_t end = at + static_cast<std::int64_t>(count);
    // The caller's bytes serve only if they start exactly where the hash stands and lie in good
    // pieces; otherwise the loop below reads from the file.
    if (data && at == hashed_ && GoodFrom(at) >= end) {
        fileHash_(data, count, hashed_);
        hashed_ = end;
    }
    for (;;) {
        const std::int64_t limit = std::min(doneFrom_(hashed_), GoodFrom(hashed_));
        if (limit <= hashed_) return;
        const std::int64_t n = std::min(limit - hashed_, kReadBack);
        std::string bytes;
        if (!part_.ReadAt(hashed_, static_cast<std::size_t>(n), bytes)) return;  // read again later
        fileHash_(bytes.data(), bytes.size(), hashed_);
        hashed_ += n;
    }
}

CPieceChecks::Bad CPieceChecks::Written(std::int64_t at, const char* data, std::size_t count) {
    Bad bad;
    if (pieces_ && count > 0) {
        // The - 1 keeps a block that ends on a boundary out of the next piece: with pieces of
        // 1000, 200 bytes at 900 touch pieces 0 and 1, 100 bytes only piece 0.
        const std::int64_t last = (at + static_cast<std::int64_t>(count) - 1) / sums_.length;
        for (std::int64_t index = at / sums_.length; index <= last; ++index) {
            if (Check(index) && bad.index < 0) bad = {index, PieceRange(index)};
        }
    }
    if (fileHash_) {
        // Another connection that is at it takes these bytes later.
        std::unique_lock<std::mutex> lock(hashMutex_, std::try_to_lock);
        if (lock.owns_lock()) AdvanceLocked(at, fromBlocks_ ? data : nullptr, count);
    }
    return bad;
}

CPieceChecks::Bad CPieceChecks::CheckDone() {
    Bad bad;
    for (std::int64_t index = 0; index < static_cast<std::int64_t>(states_.size()); ++index)
        if (Check(index) && bad.index < 0) bad = {index, PieceRange(index)};
    return bad;
}

void CPieceChecks::CatchUp() {
    if (!fileHash_) return;
    // Waits for the lock, unlike Written, so a hash step under way elsewhere does not make this
    // call skip its work.
    std::lock_guard<std::mutex> lock(hashMutex_);
    AdvanceLocked(hashed_, nullptr, 0);
}
