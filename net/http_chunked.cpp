/*
 * Reads the framing around the chunks of a body. The caller takes the data itself from the session
 * between ReadChunkSize and ReadChunkEnd, and after a size of 0 calls ReadChunkTrailerIfThere
 * instead if the connection is to be kept.
 */
#include "net/http_chunked.h"

#include <string>

#include "net/session.h"
#include "text/tokens.h"

namespace {

// A size line with extensions is short; anything longer is not framing.
constexpr std::size_t kMaxSizeLine = 1024;
constexpr int kMaxHexDigits = 15;  // below 2^60: no overflow
constexpr int kMaxTrailerLines = 32;

}  // namespace

// "1A;x=1" gives 26. size is written only on success.
bool ParseChunkSizeLine(std::string_view line, std::int64_t& size) {
    if (line.ends_with("\n")) line.remove_suffix(1);
    if (line.ends_with("\r")) line.remove_suffix(1);
    std::size_t i = 0;
    std::int64_t value = 0;
    for (; i < line.size() && HexDigitValue(line[i]) >= 0; ++i) {
        // A sixteenth digit is refused even when the leading ones are zeros.
        if (i == kMaxHexDigits) return false;
        value = value * 16 + HexDigitValue(line[i]);
    }
    if (i == 0) return false;
    // After the digits: nothing, blanks, or extensions.
    for (; i < line.size(); ++i) {
        if (line[i] == ';') break;
        if (line[i] != ' ' && line[i] != '\t') return false;
    }
    size = value;
    return true;
}

int ReadChunkSize(CSession& session, std::int64_t& size, bool& badFraming) {
    badFraming = false;
    std::string line;
    if (!session.ReadStrUntil("\n", line, kMaxSizeLine)) return 0;
    if (!ParseChunkSizeLine(line, size)) {
        badFraming = true;
        return 0;
    }
    return 1;
}

int ReadChunkEnd(CSession& session, bool& badFraming) {
    badFraming = false;
    std::string line;
    // The limit is the length of "\r\n", the longest valid end.
    if (!session.ReadStrUntil("\n", line, 2)) return 0;
    if (line != "\r\n" && line != "\n") {
        badFraming = true;
        return 0;
    }
    return 1;
}

int ReadChunkTrailerIfThere(CSession& session) {
    for (int i = 0; i < kMaxTrailerLines; ++i) {
        // Asked before each line, so that a trailer which has not come is not waited for.
        if (!session.IsReadyToRead(session.Socket())) return 0;
        std::string line;
        if (!session.ReadStrUntil("\n", line, kMaxSizeLine)) return 0;
        if (line == "\r\n" || line == "\n") return 1;
    }
    return 0;
}
