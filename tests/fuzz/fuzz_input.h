#pragma once
// What every fuzz target shares: the input cut into the pieces a target needs,
// and the check of a property. A broken property aborts, so that libFuzzer
// keeps the input as a finding and the corpus replay test fails.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__,      \
                         #condition);                                                     \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : text_(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return text_.empty(); }
    // The next byte, 0 when the input is used up.
    std::uint8_t Byte() {
        if (text_.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(text_.front());
        text_.remove_prefix(1);
        return b;
    }
    // The text up to the next NUL (taken too) or the end: inputs made of several
    // texts separate them by NUL bytes.
    std::string_view Part() {
        const std::size_t nul = text_.find('\0');
        const std::string_view part = text_.substr(0, nul);
        text_.remove_prefix(nul == std::string_view::npos ? text_.size() : nul + 1);
        return part;
    }
    std::string_view Rest() {
        const std::string_view rest = text_;
        text_ = {};
        return rest;
    }

private:
    std::string_view text_;
};
