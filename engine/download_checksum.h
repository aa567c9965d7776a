#pragma once
// The checksum of one download's local file (engine/file_hash.h): the sum the
// download is to have, the hash of its bytes as the worker writes them, the
// check at the end. A part of CDownloadRecord, r in every call; failures are
// logged through the worker (nothing once it is killed).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/checksum.h"
#include "engine/download_snapshot.h"
#include "engine/file_hash.h"
#include "engine/piece_sums.h"

class CDownloadRecord;
class CWorker;

class CDownloadChecksum {
public:
    CDownloadChecksum() = default;
    CDownloadChecksum(const CDownloadChecksum&) = delete;
    CDownloadChecksum& operator=(const CDownloadChecksum&) = delete;

    // The sum the url settings name, for the run that begins (an unreadable
    // one is logged and not checked).
    void Prepare(CDownloadRecord& r, CWorker* by);
    bool Wanted() const { return wanted_.load(); }
    // The hash of count bytes written after before bytes of the local file.
    void HashBlock(CDownloadRecord& r, const char* data, int count, std::int64_t before, CWorker* by);
    // At the end of a complete transfer: 1 when no sum is wanted or the file
    // has it (logged); 0 when it has another, or could not be hashed (logged
    // with both values; the next start then fetches the file again).
    int Verify(CDownloadRecord& r, CWorker* by);
    // A sum the server announces for the whole file (engine/server_digest.h),
    // checked in this run unless the download names one of its own.
    void Announce(CDownloadRecord& r, const Checksum& sum, CWorker* by);
    // The result of the last check (Integrity), kept over a restart.
    int Integrity() const { return integrity_.load(); }
    void RestoreIntegrity(int integrity);

    // ---- the sums of the pieces a Metalink gives
    // The piece sums of the url settings, for the run that begins.
    void PreparePieces(CDownloadRecord& r);
    bool PiecesWanted() const { return piecesWanted_.load(); }
    // The pieces count bytes written after before bytes complete.
    void CheckPieces(CDownloadRecord& r, const char* data, int count, std::int64_t before, CWorker* by);
    // A piece that a written block completed and that had another sum: its
    // bytes [start, end) and the name of the sum.
    struct BadPiece {
        std::int64_t index = -1;
        std::int64_t start = 0;
        std::int64_t end = 0;
        const char* sum = "";
    };
    // The first such piece since the last call; false when none.
    bool TakeBadPiece(CDownloadRecord& r, BadPiece& piece);

private:
    // Made for the first sum the download is to have, so that the many
    // downloads of a long queue without one carry only a pointer.
    struct State {
        std::mutex mutex;
        CFileHash hash;
        // The piece check, with the first bad piece not yet taken.
        CPieceCheck pieces;
        std::int64_t badPiece = -1;
    };
    // Made under the record lock, and kept for the record's life.
    State& StateOf(CDownloadRecord& r);

    std::unique_ptr<State> state_;
    std::atomic<bool> wanted_{false};
    std::atomic<bool> piecesWanted_{false};
    std::atomic<int> integrity_{kIntegrityNone};  // of the last check
};
