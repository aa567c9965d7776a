// The record's checksum of its local file (engine/file_hash.h): the sum the
// download is to have, the hash of its bytes as they are written, the check
// at the end.
#include "engine/download_checksum.h"

#include <cerrno>
#include <cstring>

#include "engine/download_record.h"
#include "engine/worker.h"
#include "resources/strings.h"

namespace {

constexpr unsigned kMismatchText = 1879;  // "mismatch", as the integrity column says

}  // namespace

CDownloadChecksum::State& CDownloadChecksum::StateOf(CDownloadRecord& r) {
    std::lock_guard<std::recursive_mutex> lock(r.mutex_);
    if (!state_) state_ = std::make_unique<State>();
    return *state_;
}

void CDownloadChecksum::Prepare(CDownloadRecord& r, CWorker* by) {
    const std::string text = r.GetUrlSettings().Checksum;
    Checksum expected;
    if (!text.empty() && !ParseChecksum(text, expected)) {
        RecordWrite write(r, by);
        if (write.Allowed()) r.Log().AddFormatId(1713, kindError, text.c_str());
    }
    integrity_ = kIntegrityNone;  // this run checks again
    // Nothing to make when there is no sum and never was one.
    if (expected.algorithm == HashAlgorithm::None && !wanted_.load()) {
        std::lock_guard<std::recursive_mutex> lock(r.mutex_);
        if (!state_) return;
    }
    State& state = StateOf(r);
    std::lock_guard<std::mutex> lock(state.mutex);
    state.hash.Expect(expected);
    wanted_ = state.hash.Wanted();
}

void CDownloadChecksum::HashBlock(CDownloadRecord& r, const char* data, int count, std::int64_t before,
                                  CWorker* by) {
    State& state = StateOf(r);
    std::lock_guard<std::mutex> lock(state.mutex);
    // The bytes before this block are read once when the hash has not seen
    // them; gathered ones must be on the disk first.
    const bool read = state.hash.NeedsRead(before);
    if (read) r.localFile_.Flush(by);
    // A failure is read again, and reported, by the check at the end. The
    // path is asked for only when there is something to read: a copy per
    // block would cost an allocation per block.
    state.hash.Add(read ? r.localFile_.OpenPath() : std::string(), before, data, static_cast<std::size_t>(count));
}

int CDownloadChecksum::Verify(CDownloadRecord& r, CWorker* by) {
    if (!wanted_.load() || (by && by->Killed())) return 1;
    State& state = StateOf(r);
    std::lock_guard<std::mutex> lock(state.mutex);
    const Checksum expected = state.hash.Expected();
    const char* title = HashAlgorithmTitle(expected.algorithm);
    std::string path;
    if (r.localFile_.IsOpen()) {
        if (!r.localFile_.Flush(by)) return 0;
        path = r.localFile_.OpenPath();
    } else {
        std::lock_guard<std::recursive_mutex> record(r.mutex_);
        path = r.localFile_.OwnPathLocked();
    }
    errno = ENOENT;
    const std::string digest = path.empty() ? std::string() : state.hash.Digest(path, r.GetLocalSize());
    const int error = errno;
    RecordWrite write(r, by);
    if (!write.Allowed()) return 0;
    if (digest.empty()) {
        r.Log().AddFormatId(1712, kindError, title, std::strerror(error));
        return 0;
    }
    if (digest == expected.digest) {
        r.Log().AddFormatId(1710, kindInfo, title);
        integrity_ = kIntegrityVerified;
        return 1;
    }
    r.Log().AddFormatId(1711, kindError, title, HexText(expected.digest).c_str(), HexText(digest).c_str());
    // The row says "SHA-256 mismatch"; the log keeps both sums.
    r.Log().SetErrorReason(std::string(title) + " " + LoadText(kMismatchText));
    // The file stays as it came; the next start fetches it again.
    r.localFile_.RefetchOnNextOpen();
    integrity_ = kIntegrityMismatch;
    return 0;
}

void CDownloadChecksum::Announce(CDownloadRecord& r, const Checksum& sum, CWorker* by) {
    Checksum own;
    if (ParseChecksum(r.GetUrlSettings().Checksum, own)) return;  // the user's sum is the one checked
    {
        RecordWrite write(r, by);
        if (!write.Allowed()) return;
        r.Log().AddFormatId(1714, kindInfo, HashAlgorithmTitle(sum.algorithm), HexText(sum.digest).c_str());
    }
    State& state = StateOf(r);
    std::lock_guard<std::mutex> lock(state.mutex);
    state.hash.Expect(sum);
    wanted_ = state.hash.Wanted();
}

void CDownloadChecksum::RestoreIntegrity(int integrity) {
    if (integrity >= kIntegrityNone && integrity <= kIntegrityMismatch) integrity_ = integrity;
}
