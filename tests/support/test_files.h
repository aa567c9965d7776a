#pragma once
// Test data and file helpers.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

// The same n pseudo-random bytes for the same seed, on every machine.
std::string RandomBytes(std::size_t n, std::uint32_t seed = 1);

// Creates parent folders as needed; files are readable by all (mode 0644).
bool WriteFile(const std::string& path, std::string_view content);
// A sparse file of `size` bytes, zero except for the given (offset, bytes) patches.
bool WriteSparseFile(const std::string& path, std::int64_t size,
                     const std::vector<std::pair<std::int64_t, std::string>>& patches);
// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);
std::string ReadFileRange(const std::string& path, std::int64_t offset, std::int64_t length);

}  // namespace testsupport
