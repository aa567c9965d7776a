/*
 * Reads a list of file sums into entries of name and digest, and collects a numbered reason for
 * each line it cannot take. ForEachLine cuts the text and skips what holds no sum; ParseLine turns
 * one line into a name and a sum, or into a reason. ReadChecksumFile merges the lines that share a
 * name, while LooksLikeChecksumFile judges by the first line that counts. Reasons stay numbers
 * with an argument until ChecksumFileProblemText puts them into words.
 */
#include "integrity/checksum_file.h"

#include <unordered_map>

#include "resources/strings.h"
#include "text/format.h"
#include "text/text.h"

namespace {

// Only the four listed algorithms are tried: 40 hex digits make 20 bytes and so Sha1. Another
// length gives None, which ParseLine reports as a bad sum.
HashAlgorithm AlgorithmOfLength(std::size_t bytes) {
    for (const HashAlgorithm a : {HashAlgorithm::Md5, HashAlgorithm::Sha1, HashAlgorithm::Sha256, HashAlgorithm::Sha512})
        if (DigestSize(a) == bytes) return a;
    return HashAlgorithm::None;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The sum tools' escaped name (a line that starts with a backslash): "\\" and "\n".
bool Unescape(std::string_view name, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            out.push_back(name[i]);
            continue;
        }
        // A backslash at the very end escapes nothing, so the name is refused. On false, out may
        // hold the part read so far and must not be used.
        if (++i == name.size()) return false;
        if (name[i] == '\\') out.push_back('\\');
        else if (name[i] == 'n') out.push_back('\n');
        else if (name[i] == 'r') out.push_back('\r');
        else return false;
    }
    return true;
}

// One line that is not blank nor a comment: the name as the line gives it and
// the sum, or the reason it is not a sum line.
bool ParseLine(std::string_view line, std::string& name, Checksum& sum, ChecksumFileProblem& reason) {
    // The mark is taken off before the forms are told apart; otherwise the count of hex digits
    // would stop at 0.
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped) line.remove_prefix(1);
    std::string_view rawName;
    std::string_view hex;
    HashAlgorithm tagged = HashAlgorithm::None;
    // The first " (" and the last ") = " are taken, so brackets within a name survive: "SHA256 (a
    // (1).iso) = HEX" names "a (1).iso".
    const std::size_t open = line.find(" (");
    const std::size_t close = line.rfind(") = ");
    std::size_t hexEnd = 0;
    while (hexEnd < line.size() && IsHexDigit(line[hexEnd])) ++hexEnd;
    // Tested before the tag form, so an untagged line whose name contains " (" and ") = " is still
    // read as untagged. Exactly two characters separate sum and name; a third space belongs to the
    // name.
    if (hexEnd > 0 && hexEnd + 1 < line.size() && line[hexEnd] == ' ' &&
        (line[hexEnd + 1] == ' ' || line[hexEnd + 1] == '*')) {
        hex = line.substr(0, hexEnd);
        rawName = line.substr(hexEnd + 2);
    } else if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        tagged = HashAlgorithmNamed(line.substr(0, open));
        if (tagged == HashAlgorithm::None) {
            // The line number is 0 here, as ParseLine does not know it; ReadChecksumFile fills it
            // in.
            reason = {0, 1722, std::string(line.substr(0, open))};
            return false;
        }
        // The length cannot fall below zero: close lies after open, and open + 1 holds the opening
        // bracket, so close is at least open + 2.
        rawName = line.substr(open + 2, close - open - 2);
        hex = Trim(line.substr(close + 4));
    } else {
        reason = {0, 1721, {}};
        return false;
    }
    std::string digest;
    const bool isHex = ParseHex(hex, digest);
    const HashAlgorithm algorithm = tagged != HashAlgorithm::None ? tagged : AlgorithmOfLength(digest.size());
    // A tag does not excuse a wrong length: a SHA256 tag with a 20-byte digest is refused.
    if (!isHex || algorithm == HashAlgorithm::None || digest.size() != DigestSize(algorithm)) {
        reason = {0, 1723, std::string(hex.substr(0, 160))};
        return false;
    }
    std::string unescaped;
    if (escaped ? !Unescape(rawName, unescaped) : false) {
        reason = {0, 1724, std::string(rawName.substr(0, 160))};
        return false;
    }
    // Unescaping comes first, so a backslash it restores also separates folders here.
    name = ChecksumFileName(escaped ? std::string_view(unescaped) : rawName);
    if (name.empty()) {
        reason = {0, 1724, std::string(rawName.substr(0, 160))};
        return false;
    }
    sum = {algorithm, std::move(digest)};
    return true;
}

template <typename Each>
void ForEachLine(std::string_view text, Each each) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Skipped lines are counted too, so the number matches the line in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        // The callback gets the untrimmed line, since spaces at the end may belong to the name. It
        // returns false to stop.
        if (!each(number, line)) return;
    }
}

}  // namespace

// "dist/a.zip" gives "a.zip"; a name that ends in a separator gives "".
std::string ChecksumFileName(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (name == "." || name == "..") return std::string();
    return std::string(name);
}

ChecksumFileContents ReadChecksumFile(std::string_view text) {
    ChecksumFileContents out;
    struct Seen {
        std::size_t index;  // into out.entries
        int line;
        bool conflict;
    };
    // The indexes stay right because nothing is removed from out.entries before the loop is over.
    std::unordered_map<std::string, Seen> seen;
    ForEachLine(text, [&](int number, std::string_view line) {
        std::string name;
        Checksum sum;
        ChecksumFileProblem reason;
        if (!ParseLine(line, name, sum, reason)) {
            reason.line = number;
            out.problems.push_back(std::move(reason));
            return true;
        }
        auto [it, added] = seen.try_emplace(name, Seen{out.entries.size(), number, false});
        if (added) {
            // The map has already copied the name as its key, so it can be moved here.
            out.entries.push_back({std::move(name), std::move(sum)});
            return true;
        }
        Seen& first = it->second;
        // One report a name: its later lines are ignored after a conflict.
        if (first.conflict) return true;
        Checksum& kept = out.entries[first.index].sum;
        // The same digest given twice is no conflict. Sums of different algorithms are not
        // compared: the stronger one stays.
        if (sum.algorithm == kept.algorithm && sum.digest != kept.digest) {
            // Which of the two is meant cannot be told: the name gets none.
            out.problems.push_back({number, 1725, name});
            first.conflict = true;
        } else if (HashStrength(sum.algorithm) > HashStrength(kept.algorithm)) {
            kept = std::move(sum);
        }
        return true;
    });
    std::vector<ChecksumFileEntry> kept;
    kept.reserve(out.entries.size());
    // Names in conflict are left out only now, and the others keep their order.
    for (ChecksumFileEntry& e : out.entries)
        if (!seen[e.name].conflict) kept.push_back(std::move(e));
    out.entries = std::move(kept);
    return out;
}

bool LooksLikeChecksumFile(std::string_view text) {
    bool looks = false;
    ForEachLine(text, [&](int, std::string_view line) {
        std::string name;
        Checksum sum;
        ChecksumFileProblem reason;
        looks = ParseLine(line, name, sum, reason);
        // Stops at the first line that counts; a text with none leaves looks false.
        return false;
    });
    return looks;
}

std::string ChecksumFileProblemText(const std::string& file, const ChecksumFileProblem& problem) {
    const std::string reason = FormatRuntime(LoadText(problem.text).c_str(), problem.arg.c_str());
    return FormatRuntime(LoadText(1720).c_str(), file.c_str(), problem.line, reason.c_str());
}
