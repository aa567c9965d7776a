#pragma once
// The sums of a file's pieces (a Metalink gives them): every piece but the
// last is length bytes. Their text form, as a download keeps it:
//   "sha-1 262144 HEX HEX ..."
// and the check of the pieces as the file is written, in order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/checksum.h"

struct PieceSums {
    HashAlgorithm algorithm = HashAlgorithm::None;
    std::int64_t length = 0;
    std::vector<std::string> digests;  // raw bytes

    bool operator==(const PieceSums&) const = default;
};

// False for text that is not the form above (an unknown algorithm, a digest
// not of its length, no piece at all).
bool ParsePieceSums(std::string_view text, PieceSums& out);
std::string PieceSumsText(const PieceSums& sums);

// The media type of an answer that carries a Metalink document (RFC 5854)
// in place of the file.
bool IsMetalinkMediaType(std::string_view contentType);

class CPieceCheck {
public:
    // The sums of a file of size bytes; sums that do not cover that size
    // exactly check nothing.
    void Expect(const PieceSums& sums, std::int64_t size);
    bool Wanted() const { return sums_.algorithm != HashAlgorithm::None; }

    // Whether Add after before bytes reads some of them first.
    bool NeedsRead(std::int64_t before) const {
        return Wanted() && seen_ != before && before % sums_.length != 0;
    }
    // Count bytes written to the file at path after its first before bytes.
    // The piece they begin in is read from the file first when this check has
    // not seen its bytes (a resume, a cut). Returns the index of a piece that
    // the bytes complete and that has another sum, else -1. A piece whose
    // bytes before could not be read is left unchecked.
    std::int64_t Add(const std::string& path, std::int64_t before, const char* data, std::size_t count);
    // The first byte of piece index.
    std::int64_t PieceStart(std::int64_t index) const { return index * sums_.length; }
    std::int64_t PieceEnd(std::int64_t index) const;
    HashAlgorithm Algorithm() const { return sums_.algorithm; }

private:
    PieceSums sums_;
    std::int64_t size_ = 0;
    CHasher hasher_;
    std::int64_t seen_ = -1;   // the byte of the file the hash has reached, -1 none
    bool unread_ = false;      // the current piece's first bytes could not be read
};
