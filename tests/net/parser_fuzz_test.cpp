// Random and mutated inputs through every text parser; run under the
// sanitizer build, where any read or write past a buffer aborts.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "text/format.h"
#include "text/paths.h"
#include "text/tokens.h"
#include "net/url.h"

namespace {

std::string RandomText(std::mt19937& rng) {
    static const std::string alphabet = "htpfHTPF:/@%?#;=.*\\ \t\r\n0123456789aAfFzZ~-,()type";
    static const char* seeds[] = {"http://", "ftp://u:p@h:21/a;type=i", "www.", "ftp", "mailto:", "%", "%4",
                                  ":99999999999999999999", "@", "/..", "C:", "*.*"};
    std::uniform_int_distribution<int> len(0, 40), pick(0, 255);
    std::string text;
    if (pick(rng) % 2) text = seeds[pick(rng) % (sizeof seeds / sizeof *seeds)];
    int n = len(rng);
    for (int i = 0; i < n; ++i) {
        int r = pick(rng);
        text += r < 200 ? alphabet[r % alphabet.size()] : static_cast<char>(r);
    }
    return text;
}

}  // namespace

TEST(ParserFuzz, RandomInputsStayInBounds) {
    std::mt19937 rng(20240601);
    for (int round = 0; round < 20000; ++round) {
        std::string text = RandomText(rng);
        for (int defaultScheme : {-1, 0, 1, 3, 10}) {
            CUrl url;
            ASSERT_EQ(url.Parse(text, defaultScheme), 1);
            ASSERT_GE(url.scheme, -1);
            ASSERT_LT(url.scheme, CUrl::kSchemeCount);
            ASSERT_GE(url.port, 0);
            ASSERT_LE(url.port, 65535);
            ASSERT_TRUE(url.path.empty() || url.path[0] == '/') << text;
            url.GetServerUrl();
            url.GetRequestPath();
            ASSERT_LE(url.GetDecodedPath().size(), url.path.size());
            url.GetFileName();
            url.GetFileExt();
            url.GetDirectory(0);
            url.GetDirectory(1);
        }
        std::string drive, folder, name, ext;
        SplitPath(text, drive, folder, name, ext);
        // Splitting loses nothing but a trailing bare dot.
        if (text.empty() || text.back() != '.') {
            ASSERT_EQ(MakePath(drive, folder, name, ext), text);
        }
        MatchFileMask(text, RandomText(rng));
        std::size_t pos = 0;
        int guard = 0;
        while (!NextToken(text, ":/ ", pos).empty()) ASSERT_LT(++guard, 100);
        std::int64_t values[7];
        ASSERT_GE(ExtractNumbers(text, values, 7), 0);
        FormatRuntime("%s", text.c_str());
    }
}
