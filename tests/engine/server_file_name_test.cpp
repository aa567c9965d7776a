#include "engine/server_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ServerFileName, ContentDispositionValues) {
    struct Case {
        const char* value;
        const char* name;  // after cleaning
    } cases[] = {
        {"attachment; filename=plain.zip", "plain.zip"},
        {"attachment; filename=\"a b.txt\"", "a b.txt"},
        {"attachment;filename=\"q\\\"uote.txt\"", "q\"uote.txt"},
        {"attachment;filename=\"dir\\\\d.txt\"", "d.txt"},  // an escaped backslash still parts a path
        {"ATTACHMENT; FileName = \"spaced.bin\" ; size=10", "spaced.bin"},
        {"inline; filename=\"x.pdf\"", "x.pdf"},
        // filename* wins over filename, whichever comes first.
        {"attachment; filename=\"fallback.txt\"; filename*=UTF-8''na%C3%AFve%20file.txt", "naïve file.txt"},
        {"attachment; filename*=utf-8'en'%E2%82%AC%20rates.csv; filename=rates.csv", "€ rates.csv"},
        {"attachment; filename*=ISO-8859-1''caf%E9.txt", "café.txt"},
        // An unknown charset or a broken escape falls back to filename.
        {"attachment; filename*=KOI8-R''x.txt; filename=ok.txt", "ok.txt"},
        {"attachment; filename*=UTF-8''bad%G1.txt; filename=ok.txt", "ok.txt"},
        // Path parts, dots and control characters never leave the folder.
        {"attachment; filename=\"../../etc/passwd\"", "passwd"},
        {"attachment; filename=\"..\\\\..\\\\boot.ini\"", "boot.ini"},
        {"attachment; filename*=UTF-8''..%2F..%2Fevil.sh", "evil.sh"},
        {"attachment; filename=\"..\"", ""},
        {"attachment; filename=\"/\"", ""},
        {"attachment; filename=\".bashrc\"", "bashrc"},
        {"attachment; filename=\"a\tb\rc\nd\x7f.txt\"", "abcd.txt"},
        {"attachment; filename*=UTF-8''line%0Abreak%00.txt", "linebreak.txt"},
        {"attachment; filename=\"trailing. . \"", "trailing"},
        // No name at all.
        {"attachment", ""},
        {"attachment; size=3", ""},
        {"", ""},
        {"attachment; filename=", ""},
        {"attachment; filename=\"unclosed", "unclosed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanServerFileName(ContentDispositionFileName(c.value)), c.name) << c.value;
}

TEST(ServerFileName, LongNamesAreCutOnACharacterBoundary) {
    std::string name;
    for (int i = 0; i < 200; ++i) name += "\xC3\xA9";  // 400 bytes of "é"
    const std::string cleaned = CleanServerFileName(name);
    EXPECT_EQ(cleaned.size(), 254u);  // 127 whole characters
    EXPECT_EQ(cleaned.substr(252), "\xC3\xA9");
    EXPECT_EQ(CleanServerFileName(std::string(300, 'a')).size(), 255u);
}

}  // namespace
