/*
 * Checks the program's numbered texts in two ways: LoadText must return the right text for a
 * number, and the English table itself must be fit for its use as format strings. LoadText asks
 * the current module first and falls back to English, then to an empty text. The current module is
 * shared by all callers, so the test that replaces it puts English back at its end.
 */
#include "resources/strings.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <algorithm>
#include <regex>
#include <string>

#include "resources/string_table.h"

namespace {

struct Sample {
    unsigned id;
    const char* text;
};

// The comparison is exact: padding blanks, line breaks and the '|' separators of file filters are
// part of the texts.
TEST(LoadTextTest, EnglishTextsAcrossTheRanges) {
    const Sample samples[] = {
        {102, " 88:88:88 "},
        {128, "Halvo\n\nHalvo\nHalvo Files (*.dlq)\n.DLQ\nHalvo.Document\nHalvo Document"},
        {154, "Open Halvo - %s"},
        {500, "Pause"},
        {506, "Halvo"},
        {508, "Waiting"},
        {1001, "Going to: [%s]"},
        {1002, "Error [%d] in \"%s\" - %s"},
        {1017, "Trying to download at %lld b"},
        {1029, "File wasn't completely recieved"},
        {1036, "Pause"},
        {1059, "Halvo files (*.dlq)|*.dlq|URL list files (*.lst)|*.lst|All Files (*.*)|*.*||"},
        {1504, "Date        "},
        {1603, "Error [%d %s] in \"%s\""},
        {1607, "Server not found"},
        {10004, "WSAEINTR - The (blocking) call was canceled using WSACancelBlockingCall"},
        {10022, "WSAEINVAL - Invalid argument"},
        {11004, "WSANO_DATA - Valid name, no data record of requested type"},
        {40057, "\nSuspended mode (Minimal traffic)"},
        {57344, "Halvo"},
        {57345, "For Help, press F1"},
    };
    for (const Sample& s : samples) EXPECT_EQ(LoadText(s.id), s.text) << s.id;
}

TEST(LoadTextTest, TheImportFilterOffersEveryKindOfFileImportReads) {
    // The first choice of the Import list dialog: its patterns, ';' apart.
    const std::string filter = LoadText(1045);
    // A filter alternates labels and patterns, parted by '|', so the first patterns lie between
    // the first and second '|'. In text 1059 that would be "*.dlq".
    const std::size_t from = filter.find('|') + 1;
    const std::string first = filter.substr(from, filter.find('|', from) - from);
    // Tries the patterns one by one. After the last one find gives npos, which min turns into the
    // end of the text, so at then passes the size and the loop ends. fnmatch returns 0 for a
    // match.
    const auto offered = [&](const char* name) {
        std::size_t at = 0;
        while (at <= first.size()) {
            const std::size_t end = std::min(first.find(';', at), first.size());
            if (fnmatch(first.substr(at, end - at).c_str(), name, 0) == 0) return true;
            at = end + 1;
        }
        return false;
    };
    for (const char* name : {"urls.lst", "release.meta4", "old.metalink", "SHA256SUMS", "MD5SUMS", "file.iso.sha256",
                             "file.iso.sha512", "file.iso.sha1", "file.iso.md5"})
        EXPECT_TRUE(offered(name)) << name << " in " << first;
    // A catch-all "*" would satisfy the loop above but fails here.
    EXPECT_FALSE(offered("queue.dlq"));
    EXPECT_TRUE(filter.ends_with("|*.*||")) << "All files last";
}

// Covers gaps between used numbers as well as both ends. 4000000000 does not fit a signed 32-bit
// number, so the lookup must keep it unsigned.
TEST(LoadTextTest, UnknownNumbersGiveEmptyText) {
    for (unsigned id : {0u, 101u, 509u, 1003u, 10000u, 11005u, 65535u, 4000000000u})
        EXPECT_EQ(LoadText(id), "") << id;
}

TEST(LoadTextTest, CurrentModuleOverridesAndFallsBackToEnglish) {
    static const StringEntry russian[] = {{500, "Пауза"}, {1024, "Закачка остановлена"}, {70000, "только здесь"}};
    CStringTableModule module(russian);
    SetCurrentResources(&module);
    EXPECT_EQ(&CurrentResources(), &module);
    EXPECT_EQ(LoadText(500), "Пауза");
    EXPECT_EQ(LoadText(1024), "Закачка остановлена");
    EXPECT_EQ(LoadText(70000), "только здесь");
    EXPECT_EQ(LoadText(501), "Waiting in queue");  // missing in the module
    EXPECT_EQ(LoadText(1003), "");
    // Null selects English again. It also drops the pointer to the local module before that is
    // destroyed.
    SetCurrentResources(nullptr);
    EXPECT_EQ(&CurrentResources(), &EnglishResources());
    EXPECT_EQ(LoadText(500), "Pause");
}

// A bad entry (a stray "%", "%n", a "*" width) would make a formatter read
// arguments it was never given.
TEST(StringTableTest, EveryPercentIsAPlainConversion) {
    const std::regex conversion(R"(%(%|[-+ #0]*[0-9]*(\.[0-9]+)?(hh|h|ll|l|z|j|t)?[diouxXcs]))");
    for (const StringEntry& e : EnglishStringTable()) {
        std::string text = e.text;
        for (std::size_t p = text.find('%'); p != std::string::npos; p = text.find('%', p)) {
            std::smatch m;
            std::string rest = text.substr(p);
            // match_continuous ties the match to the '%' at p. Without it the search would skip a
            // bad '%' and accept a good one further on.
            ASSERT_TRUE(std::regex_search(rest, m, conversion, std::regex_constants::match_continuous))
                << e.id << ": " << text;
            // Steps over the whole conversion, so the second half of "%%" is not taken for the
            // start of another.
            p += m.length(0);
        }
    }
}

TEST(StringTableTest, SizeTextsTakeLongLong) {
    // Callers pass 64-bit sizes and byte counts to these.
    for (unsigned id : {1017u, 1021u, 1027u, 1047u}) {
        // "%d" is not a substring of "%lld", so the two checks do not collide.
        std::string text = LoadText(id);
        EXPECT_NE(text.find("%lld"), std::string::npos) << id << ": " << text;
        EXPECT_EQ(text.find("%d"), std::string::npos) << id << ": " << text;
    }
}

}  // namespace
