#pragma once
// Cutting text into tokens and reading the numbers of server replies.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The next token of text from position: separators before it are skipped, the
// token runs to the next separator, and position is left after the separators
// that follow it. An empty result means the text is used up. A position past
// the end counts as the end.
std::string NextToken(const std::string& text, const std::string& separators, std::size_t& position);
// The same over a NUL-terminated character array (nullptr counts as empty).
std::string NextToken(const char* text, const char* separators, std::size_t& position);

// Reads the runs of decimal digits of text, left to right, and stores the first
// `capacity` of them in values. Returns the number of runs in text, so a result
// above capacity means some were left out. A run is read from at most its first
// 19 digits; a value beyond the 64-bit range is stored as INT64_MAX.
int ExtractNumbers(std::string_view text, std::int64_t* values, int capacity);

// The value of a hexadecimal digit (either letter case), -1 for any other character.
int HexDigitValue(char c);
