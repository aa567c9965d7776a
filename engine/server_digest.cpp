/*
 * Picks one checksum out of an answer's digest headers. Both header forms go through ParseMembers,
 * which walks the comma-separated members and keeps the strongest one that decodes properly.
 * AnnouncedChecksum tries Repr-Digest first and turns to Digest only when that gives nothing and
 * the body is whole.
 */
#include "engine/server_digest.h"

#include "net/http_headers.h"
#include "text/text.h"

namespace {

// Members "name=value" separated by commas (base64 has none); colons: the
// value is a byte sequence of a structured field, ":BASE64:", with any
// parameters after it left aside.
bool ParseMembers(std::string_view text, bool colons, Checksum& out) {
    Checksum best;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view member = Trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t eq = member.find('=');
        if (eq == std::string_view::npos) continue;
        const HashAlgorithm algorithm = HashAlgorithmNamed(Trim(member.substr(0, eq)));
        // Must be stronger than the best so far: among equals the first one stays.
        if (HashStrength(algorithm) <= HashStrength(best.algorithm)) continue;
        std::string_view value = Trim(member.substr(eq + 1));
        if (colons) {
            if (value.size() < 2 || value.front() != ':') continue;
            // The search starts past the opening colon: ":YWJj:;p=1" has its end at 5 and gives
            // "YWJj".
            const std::size_t end = value.find(':', 1);
            if (end == std::string_view::npos) continue;
            value = value.substr(1, end - 1);
        } else {
            value = value.substr(0, value.find(';'));
        }
        std::string digest;
        // A sum of the wrong length is passed over before best changes, so a weaker valid member
        // can still win.
        if (!ParseBase64(Trim(value), digest) || digest.size() != DigestSize(algorithm)) continue;
        best = {algorithm, std::move(digest)};
    }
    if (best.algorithm == HashAlgorithm::None) return false;
    // Written only on success; on false the caller's out is untouched.
    out = std::move(best);
    return true;
}

}  // namespace

bool ParseReprDigest(std::string_view value, Checksum& out) { return ParseMembers(value, true, out); }

bool ParseDigestHeader(std::string_view value, Checksum& out) { return ParseMembers(value, false, out); }

bool AnnouncedChecksum(const CHttpHeaders& headers, bool wholeBody, Checksum& out) {
    if (ParseReprDigest(headers.Get("Repr-Digest"), out)) return true;
    return wholeBody && ParseDigestHeader(headers.Get("Digest"), out);
}
