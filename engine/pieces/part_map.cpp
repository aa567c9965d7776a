/*
 * Writes and reads the text form of a part file's map. FormatPartMap builds the head, total,
 * validator and range lines and ends them with a sum over all of that text. ParsePartMap goes the
 * other way: it verifies the sum first, then takes the lines in the same fixed order and holds
 * each range against the one before it.
 */
#include "engine/pieces/part_map.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr std::string_view kHead = "halvo-part 1\n";

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // Without the cast a negative char would be sign-extended and change the upper bits too,
        // so the sum would depend on the platform's char.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string CheckLine(std::string_view body) {
    char line[32];
    // Zero padding gives the line a fixed 23 characters (6 + 16 + 1), the least ParsePartMap
    // expects after the head.
    std::snprintf(line, sizeof line, "check %016llx\n", static_cast<unsigned long long>(Fnv1a(body)));
    return line;
}

// Takes the line up to its "\n" (not part of it); false when there is none.
bool TakeLine(std::string_view& text, std::string_view& line) {
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) return false;
    line = text.substr(0, lf);
    text.remove_prefix(lf + 1);
    return true;
}

// A decimal number of digits only, as written.
bool Number(std::string_view text, std::int64_t& value) {
    // The largest 64-bit value has 19 digits; a larger number of 19 digits fails in from_chars.
    // Leading zeros are refused, so "0" passes and "007" does not.
    if (text.empty() || text.size() > 19 || (text.size() > 1 && text.front() == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

}  // namespace

std::string FormatPartMap(const PartMap& map) {
    // A line break would split the validator's line and make the map unreadable.
    const bool plain = map.validator.find_first_of("\r\n") == std::string::npos;
    std::string body(kHead);
    body += "total " + std::to_string(map.total) + "\n";
    body += "validator " + (plain ? map.validator : std::string()) + "\n";
    for (const ByteRange& r : map.done) body += "done " + std::to_string(r.begin) + " " + std::to_string(r.end) + "\n";
    return body + CheckLine(body);
}

bool ParsePartMap(std::string_view text, PartMap& map) {
    map = PartMap{};
    // The check line is the last one; everything before it is what it sums.
    if (text.size() < kHead.size() + 23 || text.back() != '\n') return false;
    // Searching from the end finds the check line even when the validator contains the same word.
    const std::size_t checkAt = text.rfind("check ", text.size() - 1);
    if (checkAt == std::string_view::npos || (checkAt > 0 && text[checkAt - 1] != '\n')) return false;
    const std::string_view body = text.substr(0, checkAt);
    // The line is built anew and compared whole, so its spacing and digit case must match as well.
    if (text.substr(checkAt) != CheckLine(body)) return false;
    std::string_view rest = body;
    std::string_view line;
    if (!StartsWith(rest, kHead)) return false;
    rest.remove_prefix(kHead.size());
    if (!TakeLine(rest, line) || !StartsWith(line, "total ") || !Number(line.substr(6), map.total)) return false;
    if (!TakeLine(rest, line) || !StartsWith(line, "validator ")) return false;
    map.validator = std::string(line.substr(10));
    if (map.validator.find('\r') != std::string::npos) return false;
    while (!rest.empty()) {
        if (!TakeLine(rest, line) || !StartsWith(line, "done ") || map.done.size() >= kMaxPartRanges) return false;
        line.remove_prefix(5);
        const std::size_t blank = line.find(' ');
        ByteRange r;
        if (blank == std::string_view::npos || !Number(line.substr(0, blank), r.begin) ||
            !Number(line.substr(blank + 1), r.end))
            return false;
        const std::int64_t from = map.done.empty() ? 0 : map.done.back().end;
        // After "done 0 100", a range from 99 is refused as overlapping. CPartFile::Open relies on
        // this order when it looks only at the last end.
        if (r.begin < from || r.end <= r.begin || r.end > map.total) return false;
        map.done.push_back(r);
    }
    return true;
}
