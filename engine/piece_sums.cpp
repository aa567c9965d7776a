/*
 * Turns piece sums into one line of text and back, and checks a file's pieces against them as the
 * file is written. Expect sets the sums and the file's size, then Add carries one running hash
 * through the blocks it is given and compares it with a digest at each piece's end. When a block
 * does not start where the hash stopped, Add first rebuilds the hash from the file.
 */
#include "engine/piece_sums.h"

#include <algorithm>

#include "engine/file_hash.h"
#include "text/text.h"

bool ParsePieceSums(std::string_view text, PieceSums& out) {
    std::vector<std::string_view> words;
    while (!(text = Trim(text)).empty()) {
        const std::size_t blank = text.find_first_of(" \t");
        words.push_back(text.substr(0, blank));
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank);
    }
    if (words.size() < 3) return false;
    PieceSums sums;
    sums.algorithm = HashAlgorithmNamed(words[0]);
    // At most 18 digits keep the length below 10^18, so the loop below cannot overflow 64 bits.
    if (sums.algorithm == HashAlgorithm::None || words[1].size() > 18) return false;
    for (const char c : words[1]) {
        if (c < '0' || c > '9') return false;
        sums.length = sums.length * 10 + (c - '0');
    }
    if (sums.length <= 0) return false;
    for (std::size_t i = 2; i < words.size(); ++i) {
        std::string digest;
        if (!ParseHex(words[i], digest) || digest.size() != DigestSize(sums.algorithm)) return false;
        sums.digests.push_back(std::move(digest));
    }
    // Set only here, so a failed parse leaves the caller's value as it was.
    out = std::move(sums);
    return true;
}

std::string PieceSumsText(const PieceSums& sums) {
    std::string out = HashAlgorithmKey(sums.algorithm) + " " + std::to_string(sums.length);
    for (const std::string& d : sums.digests) out += " " + HexText(d);
    return out;
}

void CPieceCheck::Expect(const PieceSums& sums, std::int64_t size) {
    const auto pieces = static_cast<std::int64_t>(sums.digests.size());
    // A shorter last piece counts as one: 600000 bytes in pieces of 262144 need 599999 / 262144 +
    // 1 = 3 digests, 524288 bytes need 2.
    const bool covers = sums.algorithm != HashAlgorithm::None && sums.length > 0 && size > 0 &&
                        pieces == (size - 1) / sums.length + 1;
    sums_ = covers ? sums : PieceSums{};
    size_ = covers ? size : 0;
    hasher_.Reset(sums_.algorithm);
    seen_ = -1;
    unread_ = false;
}

std::int64_t CPieceCheck::PieceEnd(std::int64_t index) const {
    return std::min(size_, (index + 1) * sums_.length);
}

std::int64_t CPieceCheck::Add(const std::string& path, std::int64_t before, const char* data, std::size_t count) {
    if (!Wanted()) return -1;
    if (seen_ != before) {
        // Bytes this check has not seen: their piece is hashed from its start.
        hasher_.Reset(sums_.algorithm);
        // Rounds down to the piece's start: with pieces of 262144, a before of 300000 gives
        // 262144.
        const std::int64_t start = before / sums_.length * sums_.length;
        unread_ = !HashFileRange(hasher_, path, start, before);
        seen_ = before;
    }
    std::int64_t bad = -1;
    while (count > 0 && seen_ < size_) {
        const std::int64_t index = seen_ / sums_.length;
        const std::int64_t end = PieceEnd(index);
        const std::size_t take = static_cast<std::size_t>(std::min<std::int64_t>(end - seen_, count));
        hasher_.Add(data, take);
        data += take;
        count -= take;
        seen_ += static_cast<std::int64_t>(take);
        if (seen_ == end) {
            const std::string digest = hasher_.Finish();
            // Only the call's first bad piece is reported, but the loop goes on so that the hash
            // and seen_ stay in step with the file.
            if (!unread_ && bad < 0 && digest != sums_.digests[static_cast<std::size_t>(index)]) bad = index;
            unread_ = false;
        }
    }
    // Bytes past the size the sums cover: the whole file's check tells.
    if (count > 0) seen_ += static_cast<std::int64_t>(count);
    return bad;
}

bool IsMetalinkMediaType(std::string_view contentType) {
    const std::size_t semicolon = contentType.find(';');
    return EqualsNoCase(Trim(contentType.substr(0, semicolon)), "application/metalink4+xml");
}
