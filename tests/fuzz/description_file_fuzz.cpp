// The folder description file as another program may have left it, updated
// for a file whose name comes from a URL: the update keeps every other line
// that has a name, in order, and leaves exactly one line that the reader
// finds again under the file's name (none for an empty description).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/description_file_update.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// The lines of the file as the updater reads them; nullopt-like false when absent.
bool Lines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string line;
    while (ReadFileLine(fd, line)) lines.push_back(line);
    ::close(fd);
    return true;
}

void WriteAll(const std::string& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(text.data(), 1, text.size(), f) == text.size());
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string_view existing = input.Part();
    std::string name;
    for (char c : input.Part())
        if (c != '/' && c != '\\') name += c;  // a name, never a path
    const std::string description(input.Rest());

    const std::string descPath = FuzzScratchDir() + "/descript.ion";
    std::remove(descPath.c_str());
    if (!existing.empty()) WriteAll(descPath, existing);
    std::vector<std::string> before;
    const bool hadFile = Lines(descPath, before);

    const int result = UpdateDescriptionFile(FuzzScratchDir() + "/" + name, description, "descript.ion");
    std::vector<std::string> after;
    const bool hasFile = Lines(descPath, after);

    if (name.empty() || name.find_first_of("\r\n") != std::string::npos) {
        FUZZ_CHECK(result == 0);
        FUZZ_CHECK(hasFile == hadFile && after == before);
        return 0;
    }
    FUZZ_CHECK(result == 1);

    std::vector<std::string> expected;
    std::string lineName;
    for (const std::string& line : before) {
        if (line.empty() || !ReadDescriptionName(line, lineName) || SameName(lineName, name)) continue;
        expected.push_back(line);
    }
    bool described = false;
    for (char c : description)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') described = true;
    if (!hadFile && !described) {
        FUZZ_CHECK(!hasFile);
        return 0;
    }
    FUZZ_CHECK(hasFile);
    FUZZ_CHECK(after.size() == expected.size() + (described ? 1 : 0));
    for (std::size_t i = 0; i < expected.size(); ++i) FUZZ_CHECK(after[i] == expected[i]);
    if (described) {
        FUZZ_CHECK(ReadDescriptionName(after.back(), lineName));
        FUZZ_CHECK(lineName == name);
    }
    return 0;
}
