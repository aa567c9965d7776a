/*
 * Converts checksums between text and raw digest bytes, and runs the hashes themselves over
 * OpenSSL's EVP. The parsers build their result in a local string and assign the out argument only
 * on success, so a failed parse leaves the caller's value as it was. CHasher keeps one EVP context
 * across resets, and its algorithm_ doubles as the sign that this context is ready: while it is
 * None, Add and Finish do nothing.
 */
#include "engine/checksum.h"

#include <openssl/evp.h>

#include "text/text.h"

namespace {

struct AlgorithmName {
    const char* name;
    HashAlgorithm algorithm;
};

constexpr AlgorithmName kNames[] = {
    {"sha-256", HashAlgorithm::Sha256}, {"sha256", HashAlgorithm::Sha256},
    {"sha-512", HashAlgorithm::Sha512}, {"sha512", HashAlgorithm::Sha512},
    {"sha-1", HashAlgorithm::Sha1},     {"sha1", HashAlgorithm::Sha1},
    {"sha", HashAlgorithm::Sha1},       {"md5", HashAlgorithm::Md5},
};

// Null for None, which Reset takes as nothing to hash.
const EVP_MD* Method(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::Md5: return EVP_md5();
        case HashAlgorithm::Sha1: return EVP_sha1();
        case HashAlgorithm::Sha256: return EVP_sha256();
        case HashAlgorithm::Sha512: return EVP_sha512();
        case HashAlgorithm::None: break;
    }
    return nullptr;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

HashAlgorithm HashAlgorithmNamed(std::string_view name) {
    for (const AlgorithmName& n : kNames)
        if (EqualsNoCase(name, n.name)) return n.algorithm;
    return HashAlgorithm::None;
}

const char* HashAlgorithmTitle(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::Md5: return "MD5";
        case HashAlgorithm::Sha1: return "SHA-1";
        case HashAlgorithm::Sha256: return "SHA-256";
        case HashAlgorithm::Sha512: return "SHA-512";
        case HashAlgorithm::None: break;
    }
    return "";
}

int HashStrength(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::Sha512: return 4;
        case HashAlgorithm::Sha256: return 3;
        case HashAlgorithm::Sha1: return 2;
        case HashAlgorithm::Md5: return 1;
        case HashAlgorithm::None: break;
    }
    return 0;
}

std::size_t DigestSize(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::Md5: return 16;
        case HashAlgorithm::Sha1: return 20;
        case HashAlgorithm::Sha256: return 32;
        case HashAlgorithm::Sha512: return 64;
        case HashAlgorithm::None: break;
    }
    return 0;
}

bool ParseHex(std::string_view text, std::string& out) {
    // Rejecting an odd length first keeps text[i + 1] in range below. Empty text passes and gives
    // empty bytes.
    if (text.size() % 2 != 0) return false;
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return false;
        // "9F" gives 9 * 16 + 15 = 159, the byte 0x9F.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    out = std::move(bytes);
    return true;
}

std::string HexText(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and index before kDigits; as
        // unsigned, 0x9F splits into 9 and 15, "9f".
        const auto b = static_cast<unsigned char>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

bool ParseBase64(std::string_view text, std::string& out) {
    if (text.empty() || text.size() % 4 != 0) return false;
    // At least four characters are left here, so the look back stays in range. A third '=' is not
    // counted and fails the alphabet check below.
    std::size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
    for (std::size_t i = 0; i + padding < text.size(); ++i) {
        const char c = text[i];
        // EVP_DecodeBlock passes over white space at the ends, so strictness has to come from this
        // check.
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return false;
    }
    // Four characters make three bytes: "TQ==" decodes to n = 3, and taking off its padding of 2
    // leaves the single byte "M".
    std::string bytes(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts the padding as bytes of zeros.
    bytes.resize(static_cast<std::size_t>(n) - padding);
    out = std::move(bytes);
    return true;
}

bool ParseChecksum(std::string_view text, Checksum& out) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return false;
    const HashAlgorithm algorithm = HashAlgorithmNamed(Trim(text.substr(0, eq)));
    std::string digest;
    // The length is compared in bytes, so sha-256 needs 64 hex digits for its 32. An empty digest
    // fails here too, since each known algorithm has a size above 0.
    if (algorithm == HashAlgorithm::None || !ParseHex(Trim(text.substr(eq + 1)), digest) ||
        digest.size() != DigestSize(algorithm))
        return false;
    out = {algorithm, std::move(digest)};
    return true;
}

// The lower-cased titles are all names in kNames, which lets ParseChecksum read back what
// ChecksumText writes. None gives an empty name.
std::string HashAlgorithmKey(HashAlgorithm algorithm) {
    std::string name = HashAlgorithmTitle(algorithm);
    for (char& c : name) c = LowerAscii(c);
    return name;
}

std::string ChecksumText(const Checksum& checksum) { return HashAlgorithmKey(checksum.algorithm) + "=" + HexText(checksum.digest); }

CHasher::CHasher(HashAlgorithm algorithm) { Reset(algorithm); }

CHasher::~CHasher() { EVP_MD_CTX_free(context_); }

void CHasher::Reset(HashAlgorithm algorithm) {
    algorithm_ = algorithm;
    const EVP_MD* method = Method(algorithm);
    // An existing context is kept for a later Reset.
    if (!method) return;
    if (!context_) context_ = EVP_MD_CTX_new();
    // Falling back to None on failure keeps Add and Finish away from a null or unprepared context.
    if (!context_ || !EVP_DigestInit_ex(context_, method, nullptr)) algorithm_ = HashAlgorithm::None;
}

void CHasher::Add(const void* data, std::size_t count) {
    if (algorithm_ != HashAlgorithm::None && count > 0) EVP_DigestUpdate(context_, data, count);
}

std::string CHasher::Finish() {
    // Empty also stands for a failed final step; a real digest has at least 16 bytes, so the two
    // cannot be confused.
    if (algorithm_ == HashAlgorithm::None) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    std::string out;
    if (EVP_DigestFinal_ex(context_, digest, &size)) out.assign(reinterpret_cast<const char*>(digest), size);
    // A finalised context takes no more data until it is initialised again.
    Reset(algorithm_);
    return out;
}
