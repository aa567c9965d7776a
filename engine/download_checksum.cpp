// The record's checksum of its local file (engine/file_hash.h): the sum the
// download is to have, the hash of its bytes as they are written, the check
// at the end.
#include <cerrno>
#include <cstring>

#include "engine/download_record.h"
#include "engine/worker.h"
#include "resources/strings.h"

namespace {

constexpr unsigned kMismatchText = 1879;  // "mismatch", as the integrity column says

}  // namespace

CDownloadRecord::HashState& CDownloadRecord::Hash() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!hash_) hash_ = std::make_unique<HashState>();
    return *hash_;
}

void CDownloadRecord::PrepareChecksum(CWorker* by) {
    const std::string text = GetUrlSettings().Checksum;
    Checksum expected;
    if (!text.empty() && !ParseChecksum(text, expected)) {
        RecordWrite write(*this, by);
        if (write.Allowed()) Log().AddFormatId(1713, kindError, text.c_str());
    }
    integrity_ = kIntegrityNone;  // this run checks again
    // Nothing to make when there is no sum and never was one.
    if (expected.algorithm == HashAlgorithm::None && !hashWanted_.load() && !hash_) return;
    HashState& state = Hash();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.hash.Expect(expected);
    hashWanted_ = state.hash.Wanted();
}

void CDownloadRecord::HashBlock(const char* data, int count, std::int64_t before, CWorker* by) {
    HashState& state = Hash();
    std::lock_guard<std::mutex> lock(state.mutex);
    CFileHash& hash = state.hash;
    // The bytes before this block are read once when the hash has not seen
    // them; gathered ones must be on the disk first.
    if (hash.NeedsRead(before)) FlushLocalFile(by);
    // A failure is read again, and reported, by the check at the end.
    hash.Add(File().Path(), before, data, static_cast<std::size_t>(count));
}

int CDownloadRecord::VerifyChecksum(CWorker* by) {
    if (!hashWanted_.load() || (by && by->Killed())) return 1;
    HashState& state = Hash();
    std::lock_guard<std::mutex> lock(state.mutex);
    CFileHash& hash = state.hash;
    const Checksum expected = hash.Expected();
    const char* title = HashAlgorithmTitle(expected.algorithm);
    std::string path;
    if (IsFileOpen()) {
        if (!FlushLocalFile(by)) return 0;
        path = File().Path();
    } else {
        std::lock_guard<std::recursive_mutex> record(mutex_);
        path = ownFile_;
    }
    errno = ENOENT;
    const std::string digest = path.empty() ? std::string() : hash.Digest(path, GetLocalSize());
    const int error = errno;
    RecordWrite write(*this, by);
    if (!write.Allowed()) return 0;
    if (digest.empty()) {
        Log().AddFormatId(1712, kindError, title, std::strerror(error));
        return 0;
    }
    if (digest == expected.digest) {
        Log().AddFormatId(1710, kindInfo, title);
        integrity_ = kIntegrityVerified;
        return 1;
    }
    Log().AddFormatId(1711, kindError, title, HexText(expected.digest).c_str(), HexText(digest).c_str());
    // The row says "SHA-256 mismatch"; the log keeps both sums.
    Log().SetErrorReason(std::string(title) + " " + LoadText(kMismatchText));
    // The file stays as it came; the next start fetches it again.
    refetch_ = true;
    integrity_ = kIntegrityMismatch;
    return 0;
}

void CDownloadRecord::AnnounceChecksum(const Checksum& sum, CWorker* by) {
    Checksum own;
    if (ParseChecksum(GetUrlSettings().Checksum, own)) return;  // the user's sum is the one checked
    {
        RecordWrite write(*this, by);
        if (!write.Allowed()) return;
        Log().AddFormatId(1714, kindInfo, HashAlgorithmTitle(sum.algorithm), HexText(sum.digest).c_str());
    }
    HashState& state = Hash();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.hash.Expect(sum);
    hashWanted_ = state.hash.Wanted();
}
