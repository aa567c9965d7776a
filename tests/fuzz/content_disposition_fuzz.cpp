// File names that a server gives in Content-Disposition, and the cleaning of
// every server or URL name before it becomes a local file name: a cleaned
// name is a plain name of the download folder, and cleaning it again changes
// nothing. A name written as a quoted filename, or as an RFC 5987 filename*,
// is read back as it was.
#include <cstdio>
#include <string>

#include "engine/server_file_name.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

void CheckClean(const std::string& name) {
    const std::string clean = CleanServerFileName(name);
    FUZZ_CHECK(clean.size() <= 255);
    FUZZ_CHECK(clean.find_first_of("/\\") == std::string::npos);
    for (char c : clean) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    if (!clean.empty()) {
        FUZZ_CHECK(clean.front() != '.' && clean.front() != ' ');
        FUZZ_CHECK(clean.back() != '.' && clean.back() != ' ');
    }
    FUZZ_CHECK(CleanServerFileName(clean) == clean);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string value(input.Part());
    const std::string name(input.Rest());

    CheckClean(value);
    CheckClean(ContentDispositionFileName(value));

    if (!name.empty()) {
        std::string quoted = "attachment; filename=\"";
        for (char c : name) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        FUZZ_CHECK(ContentDispositionFileName(quoted + "\"") == name);

        std::string extended = "attachment; filename=\"other\"; filename*=UTF-8''";
        for (unsigned char c : name) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            extended += hex;
        }
        FUZZ_CHECK(ContentDispositionFileName(extended) == name);
    }
    CheckClean(name);
    return 0;
}
