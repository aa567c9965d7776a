#pragma once
// The map of a part file: the file's length, the server's validator of its
// version and the ranges already on disk. Text with a check sum on its last
// line, so that a map cut short or changed reads as damaged, never as more
// than is there.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pieces/piece_plan.h"

struct PartMap {
    std::int64_t total = 0;
    std::string validator;  // "" unknown; one line of text
    std::vector<ByteRange> done;  // sorted, apart, within [0, total)
    bool operator==(const PartMap&) const = default;
};

// At most this many ranges (a map with more is damaged; a plan of 16
// connections makes a few dozen).
inline constexpr std::size_t kMaxPartRanges = 100000;

// The map's text. A validator with a line break in it is written as "" (the
// version is then taken as unknown).
std::string FormatPartMap(const PartMap& map);
// False for anything that FormatPartMap would not write: a wrong check sum,
// a range out of order, overlapping, empty or past the total.
bool ParsePartMap(std::string_view text, PartMap& map);
