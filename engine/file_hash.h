#pragma once
// The hash of a download's local file, taken as the bytes are written, in
// their order: the file is not read again at the end. A file resumed from a
// partial (or cut back) is read once up to its length first.

#include <cstdint>
#include <string>

#include "engine/checksum.h"

// Adds the bytes [from, to) of the file at path to hasher; false (errno set)
// when they could not all be read.
bool HashFileRange(CHasher& hasher, const std::string& path, std::int64_t from, std::int64_t to);

class CFileHash {
public:
    // The sum the file is to have; a new one starts the hash over.
    void Expect(const Checksum& expected);
    const Checksum& Expected() const { return expected_; }
    bool Wanted() const { return expected_.algorithm != HashAlgorithm::None; }

    // Whether Add after size bytes of the file reads them first.
    bool NeedsRead(std::int64_t size) const { return Wanted() && seen_ != size; }
    // Count bytes appended to the file at path, which held size bytes before
    // them (already written out). False, with errno, when the bytes before
    // had to be read and could not be.
    bool Add(const std::string& path, std::int64_t size, const char* data, std::size_t count);
    // The digest of the file of size bytes at path; "" (errno set) when it
    // could not be read. The hash then starts over.
    std::string Digest(const std::string& path, std::int64_t size);

private:
    // Brings the hash to the first size bytes of the file.
    bool CatchUp(const std::string& path, std::int64_t size);

    Checksum expected_;
    CHasher hasher_;
    std::int64_t seen_ = 0;  // bytes of the file the hash has taken
};
