/*
 * Both directions, writing a number into a name and recognising it again, split at the same
 * extension point, so they must change together; they compare text alone and never look at the
 * disk.
 */
#include "engine/download_local_file_names.h"

#include <algorithm>

namespace {

// Where the number goes in: before the extension.
std::size_t ExtensionAt(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name.size() : dot;
}

}  // namespace

std::string NumberedFileName(const std::string& name, int n) {
    const std::size_t at = ExtensionAt(name);
    return name.substr(0, at) + " (" + std::to_string(n) + ")" + name.substr(at);
}

bool IsNumberedFileNameOf(const std::string& name, const std::string& base) {
    if (name == base) return true;
    const std::size_t at = ExtensionAt(base);
    const std::size_t tail = base.size() - at;
    // The four extra characters are the shortest " (n)"; they also keep head and tail from
    // overlapping, so the length taken for mid cannot wrap below zero.
    if (name.size() < base.size() + 4 || name.compare(0, at, base, 0, at) != 0 ||
        name.compare(name.size() - tail, tail, base, at, tail) != 0)
        return false;
    const std::string mid = name.substr(at, name.size() - tail - at);  // " (n)"
    // Four to seven characters leave one to four digits; "(0)" and "(01)" are refused.
    if (mid.size() < 4 || mid.size() > 7 || mid.compare(0, 2, " (") != 0 || mid.back() != ')' || mid[2] == '0')
        return false;
    return std::all_of(mid.begin() + 2, mid.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}
