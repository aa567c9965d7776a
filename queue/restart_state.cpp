/*
 * Writes a download's counters as "_Name=value" lines and takes them back one line at a time. The
 * writer leaves out what equals a newly made ShownCounters, and the parser touches only the field
 * its line names. A caller must therefore parse into a fresh record, or omitted values would keep
 * old contents. The names in both functions have to match.
 */
#include "queue/restart_state.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "settings/value_text.h"
#include "text/text.h"

namespace {

// Decimal digits with an optional sign; numbers beyond 64 bits are clamped.
std::int64_t ParseCount(std::string_view text) {
    // Reading stops at the first character that is no digit: "12ab" gives 12, and text without a
    // leading number gives 0.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::int64_t n = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        // The test comes before the multiplication, which could overflow. With n at
        // 922337203685477580, a digit 7 still fits and gives exactly kMax, while 8 clamps to it.
        // Once clamped, further digits change nothing.
        n = n > (kMax - digit) / 10 ? kMax : n * 10 + digit;
    }
    // n is at most kMax, so negating it cannot overflow.
    return negative ? -n : n;
}

void WriteCount(std::string& out, std::string_view name, std::int64_t value) {
    out.append(name);
    out += '=';
    out += std::to_string(value);
    out += "\r\n";
}

}  // namespace

void WriteShownCounters(std::string& out, const ShownCounters& c) {
    const ShownCounters fresh;
    if (c.totalSize != fresh.totalSize) WriteCount(out, "_Size", c.totalSize);
    if (c.transferStartSize != fresh.transferStartSize) WriteCount(out, "_StartSize", c.transferStartSize);
    if (c.elapsed != fresh.elapsed) WriteCount(out, "_Elapsed", c.elapsed);
    if (c.attempt != fresh.attempt) WriteIntLine(out, "_Attempt", c.attempt);
    if (c.resumeMode != fresh.resumeMode) WriteIntLine(out, "_Resume", c.resumeMode);
    if (!c.serverName.empty()) WriteTextLine(out, "_ServerName", c.serverName);
    if (!c.lastError.empty()) WriteTextLine(out, "_Error", c.lastError);
    if (c.integrity != fresh.integrity) WriteIntLine(out, "_Integrity", c.integrity);
}

// True means the name was recognised, whatever the value was worth; the queue reader then counts
// the line as part of a block. On false c is unchanged and the line is tried as something else.
bool ParseShownCounter(std::string_view name, std::string_view value, ShownCounters& c) {
    if (EqualsNoCase(name, "_Size")) c.totalSize = ParseCount(value);
    else if (EqualsNoCase(name, "_StartSize")) c.transferStartSize = ParseCount(value);
    else if (EqualsNoCase(name, "_Elapsed")) c.elapsed = ParseCount(value);
    else if (EqualsNoCase(name, "_Attempt")) c.attempt = ParseIntValue(value);
    else if (EqualsNoCase(name, "_Resume")) c.resumeMode = ParseIntValue(value);
    else if (EqualsNoCase(name, "_ServerName")) c.serverName = std::string(value);
    else if (EqualsNoCase(name, "_Error")) c.lastError = std::string(value);
    else if (EqualsNoCase(name, "_Integrity")) c.integrity = ParseIntValue(value);
    else return false;
    return true;
}
