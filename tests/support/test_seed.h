#pragma once
// The seed of a randomised test: HALVO_TEST_SEED when set (to repeat a run
// that failed), else a new one each run. A test prints it with its failures:
//   const std::uint32_t seed = testsupport::TestSeed();
//   SCOPED_TRACE(testsupport::SeedNote(seed));

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace testsupport {

inline std::uint32_t TestSeed() {
    if (const char* given = std::getenv("HALVO_TEST_SEED"); given && *given)
        return static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

inline std::string SeedNote(std::uint32_t seed) {
    return "seed " + std::to_string(seed) + " (HALVO_TEST_SEED=" + std::to_string(seed) + " repeats it)";
}

}  // namespace testsupport
