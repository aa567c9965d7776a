/*
 * Turns the raw bytes of a clipboard or drop into text, and tests a file extension against an
 * ignore list. UrlFromFormatData picks the address by MIME type and passes what it takes for
 * UTF-16 through Utf8FromUtf16, which encodes each character with AppendUtf8. FirstLine makes the
 * cut at a line end for both URL formats and for PasteText. The results own their text, so the
 * data may go away afterwards.
 */
#include "queue/clipboard_text.h"

#include <strings.h>

#include <cstdint>

#include "text/tokens.h"

namespace {

// c must be below 0x110000 and no surrogate, which Utf8FromUtf16 sees to. 0x20AC, for example,
// takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The result points into text, so text must outlive it.
std::string_view FirstLine(std::string_view text) {
    std::size_t end = text.find_first_of("\r\n");
    return end == std::string_view::npos ? text : text.substr(0, end);
}

}  // namespace

std::string Utf8FromUtf16(std::string_view data) {
    bool big = false;
    std::size_t at = 0;
    if (data.size() >= 2) {
        auto b0 = static_cast<unsigned char>(data[0]), b1 = static_cast<unsigned char>(data[1]);
        if (b0 == 0xFF && b1 == 0xFE) at = 2;
        if (b0 == 0xFE && b1 == 0xFF) at = 2, big = true;
    }
    auto unit = [&](std::size_t i) -> std::uint32_t {
        // Without the casts a byte above 0x7F could turn negative and spoil the upper bits.
        // Callers check that i + 1 is inside data.
        auto a = static_cast<unsigned char>(data[i]), b = static_cast<unsigned char>(data[i + 1]);
        return big ? (a << 8 | b) : (b << 8 | a);
    };
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::string out;
    for (; at + 1 < data.size(); at += 2) {
        std::uint32_t c = unit(at);
        if (c == 0) break;
        if (c >= 0xD800 && c < 0xE000) {
            // A surrogate is a character only as a high one followed by a low
            // one; alone it has no UTF-8 form and would break the queue file.
            const bool paired = c < 0xDC00 && at + 3 < data.size() && unit(at + 2) >= 0xDC00 &&
                                unit(at + 2) < 0xE000;
            if (paired) {
                // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
                // step below skips the low surrogate.
                c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
                at += 2;
            } else {
                c = kReplacement;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string UrlFromFormatData(std::string_view format, std::string_view data) {
    if (format == "text/x-moz-url") {
        // UTF-16 text of ASCII addresses has a NUL in every other byte.
        bool wide = data.size() >= 2 && data.find('\0') != std::string_view::npos;
        std::string text = wide ? Utf8FromUtf16(data) : std::string(data.substr(0, data.find('\0')));
        return std::string(FirstLine(text));
    }
    if (format == "text/uri-list") {
        std::string_view rest = data.substr(0, data.find('\0'));
        while (!rest.empty()) {
            std::string_view line = FirstLine(rest);
            if (!line.empty() && line[0] != '#') return std::string(line);
            std::size_t next = rest.find('\n');
            if (next == std::string_view::npos) break;
            rest.remove_prefix(next + 1);
        }
        return std::string();
    }
    return std::string(data.substr(0, data.find('\0')));
}

std::string PasteText(std::string_view data) {
    std::size_t start = data.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::string();
    // The limit counts from the first character that is not a blank, so leading blanks don't use
    // it up.
    std::string_view text = FirstLine(data.substr(start, 1022));
    std::size_t end = text.find_last_not_of(' ');
    // end is npos when a line end follows the leading blanks directly, as in "  \nabc"; the result
    // is then empty.
    return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

bool IsIgnoredExtension(const std::string& extension, const std::string& ignoreExt) {
    std::size_t position = 0;
    // position carries the place in ignoreExt from one call to the next. Tokens are compared
    // whole, so ".zip" matches ".ZIP" but "zip" does not.
    for (std::string token; !(token = NextToken(ignoreExt, ";, ", position)).empty();)
        if (strcasecmp(token.c_str(), extension.c_str()) == 0) return true;
    return false;
}
