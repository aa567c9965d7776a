/*
 * Copies well-formed UTF-8 sequences whole and puts one '?' for each other byte, in a single pass.
 * The result therefore has exactly as many bytes as the input.
 */
#include "urllist/queue_text_utf8.h"

#include <cstddef>

namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0 (RFC 3629 table).
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    // C0 and C1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead >= 0xE1 && lead <= 0xEC) length = 3;
    else if (lead == 0xED) length = 3, high = 0x9F;  // no surrogates
    else if (lead >= 0xEE && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    else return 0;
    // Must come before the checks below, which read up to byte i + length - 1.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string QueueTextFromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = utf8[i] == '\0' ? 0 : SequenceLength(utf8, i);
        if (length == 0) {
            out += '?';
            ++i;
        } else {
            out.append(utf8, i, length);
            i += length;
        }
    }
    return out;
}
