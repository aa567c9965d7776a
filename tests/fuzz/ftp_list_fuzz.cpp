// A server's LIST answer: ParseListLine on each line, and the walk of
// CFtp::NextListEntry over the whole listing.
#include <string>

#include "net/ftp.h"
#include "net/ftp_list.h"
#include "tests/fuzz/fuzz_input.h"

// The listing is tested in two independent passes. The first cuts it into lines here and gives
// each one to ParseListLine and NumberAt; the second lets NextListEntry do its own cutting, with
// position carrying its place from call to call. The passes share only the text, and their entries
// are not compared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string listing(input.Rest());

    std::size_t lineStart = 0;
    // With <= the empty piece at the end is tried too: "a\r\n" gives "a", "" and "", and an empty
    // listing gives one empty line.
    while (lineStart <= listing.size()) {
        std::size_t end = listing.find_first_of("\r\n", lineStart);
        if (end == std::string::npos) end = listing.size();
        const std::string line = listing.substr(lineStart, end - lineStart);
        FtpListEntry entry;
        if (ParseListLine(line, entry)) {
            FUZZ_CHECK(!entry.name.empty());
            FUZZ_CHECK(entry.size >= 0);
            FUZZ_CHECK(entry.time.month >= 1 && entry.time.month <= 12);
            FUZZ_CHECK((entry.flags & ~(kFtpEntryDirectory | kFtpEntryLink)) == 0);
        }
        for (std::size_t at : {std::size_t{0}, line.size() / 2, line.size()}) FUZZ_CHECK(NumberAt(line, at) >= 0);
        lineStart = end + 1;
    }

    CFtp ftp(nullptr, nullptr, 1);
    std::size_t position = 0;
    FtpListEntry entry;
    for (;;) {
        const std::size_t before = position;
        if (!ftp.NextListEntry(listing, position, entry)) break;
        // Each entry must use up some text, or this loop would never end.
        FUZZ_CHECK(position > before && position <= listing.size());
        FUZZ_CHECK(!entry.name.empty());
    }
    return 0;
}
