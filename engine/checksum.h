#pragma once
// Checksums of whole files: the algorithms a publisher or a server names,
// their text forms, and the hash itself (OpenSSL's EVP).

#include <cstddef>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

enum class HashAlgorithm { None, Md5, Sha1, Sha256, Sha512 };

struct Checksum {
    HashAlgorithm algorithm = HashAlgorithm::None;
    std::string digest;  // the raw bytes

    bool operator==(const Checksum&) const = default;
};

// "sha-256", "sha-512", "sha-1", "md5" (any case; also without the dash, and
// "sha" for SHA-1 as digest headers name it); None for any other name.
HashAlgorithm HashAlgorithmNamed(std::string_view name);
// "sha-256", as the text forms write it.
std::string HashAlgorithmKey(HashAlgorithm algorithm);
// "SHA-256", as the log says it.
const char* HashAlgorithmTitle(HashAlgorithm algorithm);
// Higher for a stronger algorithm (0 for None): of two sums of one file the
// stronger is checked.
int HashStrength(HashAlgorithm algorithm);
// Digest bytes of the algorithm (0 for None).
std::size_t DigestSize(HashAlgorithm algorithm);

// "ALGORITHM=HEX" with blanks around either part allowed, e.g.
// "sha-256=9F86D0...": false for an unknown algorithm or a digest that is
// not hex of the algorithm's length.
bool ParseChecksum(std::string_view text, Checksum& out);
// The text form ParseChecksum reads: "sha-256=" and lower-case hex.
std::string ChecksumText(const Checksum& checksum);
std::string HexText(std::string_view bytes);
// Hex of any case into bytes; false when text is not an even run of hex digits.
bool ParseHex(std::string_view text, std::string& out);
// Standard base64 (with its padding) into bytes; false for anything else.
bool ParseBase64(std::string_view text, std::string& out);

// One running hash.
class CHasher {
public:
    explicit CHasher(HashAlgorithm algorithm = HashAlgorithm::None);
    ~CHasher();
    CHasher(const CHasher&) = delete;
    CHasher& operator=(const CHasher&) = delete;

    HashAlgorithm Algorithm() const { return algorithm_; }
    // Starts over for algorithm (None: hashes nothing).
    void Reset(HashAlgorithm algorithm);
    void Add(const void* data, std::size_t count);
    // The digest of the bytes added since the reset; the hash starts over.
    std::string Finish();

private:
    HashAlgorithm algorithm_ = HashAlgorithm::None;
    evp_md_ctx_st* context_ = nullptr;
};
