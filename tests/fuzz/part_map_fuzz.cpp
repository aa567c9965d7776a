// The map of a part file as read back by a new run: whatever the text, the
// reader never reads past it, and what it accepts is exactly a map the
// writer makes (written again it gives the same text), whose ranges are in
// order, apart and within the file.
#include <string>

#include "engine/pieces/part_map.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string text(input.Rest());
    PartMap map;
    if (!ParsePartMap(text, map)) return 0;
    FUZZ_CHECK(FormatPartMap(map) == text);
    std::int64_t at = 0;
    for (const ByteRange& r : map.done) {
        FUZZ_CHECK(r.begin >= at && r.end > r.begin && r.end <= map.total);
        at = r.end;
    }
    return 0;
}
