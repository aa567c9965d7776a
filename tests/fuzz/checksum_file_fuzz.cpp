// Checksum files: whatever the text, every entry is a file name and a digest
// of its algorithm's length, each name once, every problem on a line of the
// text; and the entries written back in the tools' form read back the same.
#include <algorithm>
#include <set>
#include <string>

#include "integrity/checksum_file.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string_view text = input.Rest();
    const ChecksumFileContents got = ReadChecksumFile(text);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::set<std::string> names;
    std::string again;
    for (const ChecksumFileEntry& e : got.entries) {
        FUZZ_CHECK(!e.name.empty() && e.name.find_first_of("/\\") == std::string::npos);
        FUZZ_CHECK(e.name != "." && e.name != "..");
        FUZZ_CHECK(e.sum.algorithm != HashAlgorithm::None && e.sum.digest.size() == DigestSize(e.sum.algorithm));
        FUZZ_CHECK(names.insert(e.name).second);
        // Names the line form cannot carry as they are (the tools escape them).
        if (e.name.find_first_of("\n\r") != std::string::npos) continue;
        again += HexText(e.sum.digest) + (again.size() % 2 ? " *" : "  ") + e.name + "\n";
    }
    for (const ChecksumFileProblem& p : got.problems) FUZZ_CHECK(p.line >= 1 && p.line <= lines && p.text != 0);
    const ChecksumFileContents reread = ReadChecksumFile(again);
    FUZZ_CHECK(reread.problems.empty());
    std::size_t j = 0;
    for (const ChecksumFileEntry& e : got.entries) {
        if (e.name.find_first_of("\n\r") != std::string::npos) continue;
        FUZZ_CHECK(j < reread.entries.size() && reread.entries[j].name == e.name && reread.entries[j].sum == e.sum);
        ++j;
    }
    FUZZ_CHECK(j == reread.entries.size());
    return 0;
}
