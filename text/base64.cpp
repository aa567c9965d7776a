/*
 * Turns bytes into Base64 text. Both public forms work out the input length and leave the
 * conversion to one local function, which writes no terminator and relies on its caller for a
 * buffer of the right size. The pointer form adds the zero itself; the string form needs none.
 */
#include "text/base64.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes length bytes to out, which holds Base64BufferSize(length) - 1 bytes.
void Encode(const unsigned char* in, std::size_t length, char* out) {
    std::size_t i = 0;
    // Written as a sum because length - 3 would wrap around for inputs shorter than three bytes.
    for (; i + 3 <= length; i += 3) {
        // Three bytes form 24 bits, cut into four indexes of 6 bits. "Man" is 0x4D616E, which
        // gives 19, 22, 5, 46 and so "TWFu".
        const unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    // One or two bytes are left over; the missing bits count as zero and "=" fills the group to
    // four characters. "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i < length) {
        const bool two = i + 1 < length;
        const unsigned v = (in[i] << 16) | (two ? in[i + 1] << 8 : 0);
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = two ? kAlphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
}

}  // namespace

void EncodeBase64(const void* input, int length, char* output) {
    const auto* in = static_cast<const unsigned char*>(input);
    const std::size_t n =
        length < 0 ? std::strlen(static_cast<const char*>(input)) : static_cast<std::size_t>(length);
    Encode(in, n, output);
    // The size includes the terminator, so its place is the last byte: for three input bytes the
    // size is 5 and the zero goes to index 4.
    output[Base64BufferSize(n) - 1] = '\0';
}

std::string EncodeBase64(std::string_view input) {
    // One less than the buffer size, since std::string keeps its own terminator. Empty input gives
    // length 0 and an empty result.
    std::string out(Base64BufferSize(input.size()) - 1, '\0');
    Encode(reinterpret_cast<const unsigned char*>(input.data()), input.size(), out.data());
    return out;
}
