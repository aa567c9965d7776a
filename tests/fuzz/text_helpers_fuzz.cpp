// The helpers that cut and read outside text: tokens, the numbers of server
// replies, path pieces and file masks, settings values and environment
// references in expandable settings.
#include <cstdint>
#include <string>

#include "text/paths.h"
#include "text/tokens.h"
#include "platform/env_expand.h"
#include "settings/value_text.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string separators(input.Part());
    const std::string text(input.Part());
    const std::string other(input.Rest());

    // Tokens are never empty, never hold a separator, and the walk ends.
    std::size_t position = 0;
    for (;;) {
        const std::size_t before = position;
        const std::string token = NextToken(text, separators, position);
        if (token.empty()) break;
        FUZZ_CHECK(token.find_first_of(separators) == std::string::npos);
        FUZZ_CHECK(position > before);
    }
    position = 0;
    while (!NextToken(text.c_str(), separators.c_str(), position).empty()) {
    }

    std::int64_t values[7] = {};
    const int runs = ExtractNumbers(text, values, 7);
    FUZZ_CHECK(runs >= 0);
    for (int i = 0; i < runs && i < 7; ++i) FUZZ_CHECK(values[i] >= 0);
    FUZZ_CHECK(ExtractNumbers(text, nullptr, 0) == runs);

    std::string drive, folder, name, ext;
    SplitPath(text, drive, folder, name, ext);
    // Splitting loses nothing but a bare trailing dot.
    if (text.empty() || text.back() != '.') FUZZ_CHECK(MakePath(drive, folder, name, ext) == text);
    FUZZ_CHECK(PathFolder(text) == drive + folder);
    PathReplaceExt(text, other);
    PathDefaultExt(text, other);
    MatchFileMask(other, text);
    WildcardMatch(other, text);
    FUZZ_CHECK(WildcardMatch("*", text));

    ParseIntValue(text);
    FUZZ_CHECK(platform::ExpandEnvironmentReferences(text, 64).size() <= 64);
    return 0;
}
