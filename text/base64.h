#pragma once
// Base64 of RFC 2045 (alphabet A-Z a-z 0-9 + /, "=" padding), for Basic
// authorization.

#include <cstddef>
#include <string>
#include <string_view>

// Bytes that EncodeBase64 writes for length input bytes, the zero included.
constexpr std::size_t Base64BufferSize(std::size_t length) { return (length + 2) / 3 * 4 + 1; }

// Writes the Base64 form of input and a terminating zero to output, which must
// hold Base64BufferSize(length) bytes. length -1 reads input up to its zero.
void EncodeBase64(const void* input, int length, char* output);
std::string EncodeBase64(std::string_view input);
