// The text of a settings store file as found on disk (edited by hand, cut
// short, damaged): read as far as it is valid; what was read, written and read
// again gives the same keys and values, and the written text reads undamaged.
#include <string>

#include "platform/store_text.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

void CheckSame(const platform::StoreTree& a, const platform::StoreTree& b) {
    FUZZ_CHECK(a.size() == b.size());
    for (const auto& [lower, key] : a) {
        auto it = b.find(lower);
        FUZZ_CHECK(it != b.end());
        FUZZ_CHECK(it->second.name == key.name);
        FUZZ_CHECK(it->second.values.size() == key.values.size());
        for (const auto& [name, entry] : key.values) {
            auto v = it->second.values.find(name);
            FUZZ_CHECK(v != it->second.values.end());
            FUZZ_CHECK(v->second.name == entry.name && v->second.value == entry.value);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string_view text = input.Rest();

    platform::StoreTree tree;
    const platform::StoreParseResult result = platform::ParseStoreText(text, tree);
    FUZZ_CHECK(result.damaged == (result.badLine > 0));
    for (const auto& [lower, key] : tree) {
        FUZZ_CHECK(platform::StoreLower(key.name) == lower);
        FUZZ_CHECK(platform::NormalizeKeyPath(key.name) == key.name);
        // Every key's parents are keys too.
        const std::size_t slash = lower.rfind('\\');
        if (slash != std::string::npos) FUZZ_CHECK(tree.count(lower.substr(0, slash)) == 1);
    }

    const std::string written = platform::FormatStoreText(tree);
    platform::StoreTree back;
    FUZZ_CHECK(!platform::ParseStoreText(written, back).damaged);
    CheckSame(tree, back);
    FUZZ_CHECK(platform::FormatStoreText(back) == written);
    return 0;
}
