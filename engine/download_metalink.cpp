// A download made from a Metalink: the addresses of its file, its size, and
// the check of its pieces as they are written.
#include <algorithm>

#include "engine/download_checksum.h"
#include "engine/download_record.h"
#include "engine/download_settings.h"
#include "engine/worker.h"
#include "text/text.h"

std::vector<std::string> CDownloadSettings::MirrorUrls() const {
    const UrlSettings url = GetUrlSettings();
    std::vector<std::string> out{url.Url};
    std::string_view rest = url.Mirrors;
    while (!(rest = Trim(rest)).empty()) {
        const std::size_t blank = rest.find_first_of(" \t");
        const std::string mirror(rest.substr(0, blank));
        if (std::find(out.begin(), out.end(), mirror) == out.end()) out.push_back(mirror);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
    }
    return out;
}

std::int64_t CDownloadSettings::ExpectedSize() const {
    const std::string text = GetUrlSettings().Size;
    if (text.empty() || text.size() > 18) return -1;
    std::int64_t size = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        size = size * 10 + (c - '0');
    }
    return size;
}

void CDownloadChecksum::PreparePieces(CDownloadRecord& r) {
    PieceSums sums;
    const std::string text = r.GetUrlSettings().Pieces;
    if (!text.empty() && !ParsePieceSums(text, sums)) sums = PieceSums{};
    // Nothing to make when there are no sums and never were.
    if (sums.algorithm == HashAlgorithm::None && !piecesWanted_.load()) {
        std::lock_guard<std::recursive_mutex> lock(r.mutex_);
        if (!state_) return;
    }
    State& state = StateOf(r);
    std::lock_guard<std::mutex> lock(state.mutex);
    state.pieces.Expect(sums, r.ExpectedSize());
    state.badPiece = -1;
    piecesWanted_ = state.pieces.Wanted();
}

void CDownloadChecksum::CheckPieces(CDownloadRecord& r, const char* data, int count, std::int64_t before,
                                    CWorker* by) {
    State& state = StateOf(r);
    std::lock_guard<std::mutex> lock(state.mutex);
    // The piece's first bytes are read when this check has not seen them;
    // gathered ones must be on the disk first.
    if (state.pieces.NeedsRead(before)) r.localFile_.Flush(by);
    const std::int64_t bad = state.pieces.Add(r.localFile_.OpenPath(), before, data, static_cast<std::size_t>(count));
    if (bad >= 0 && state.badPiece < 0) state.badPiece = bad;
}

bool CDownloadChecksum::TakeBadPiece(CDownloadRecord& r, BadPiece& piece) {
    if (!piecesWanted_.load()) return false;
    State& state = StateOf(r);
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.badPiece < 0) return false;
    piece.index = state.badPiece;
    piece.start = state.pieces.PieceStart(piece.index);
    piece.end = state.pieces.PieceEnd(piece.index);
    piece.sum = HashAlgorithmTitle(state.pieces.Algorithm());
    state.badPiece = -1;
    return true;
}
