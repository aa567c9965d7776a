/*
 * Tests the text form of the settings store: a tree of keys is formatted to text and parsed back,
 * and must come out equal. The parser is then fed broken, cut and altered text. It reports the
 * first bad line and keeps the values read before it, which lets a caller save what is left of a
 * damaged file. The closing "; end" line is how a cut at a line break gets noticed.
 */
#include "platform/store_text.h"

#include <gtest/gtest.h>

namespace {

using platform::StoreTree;
using platform::StoreValue;

// Builds a tree with the cases that are hard to write as text. The map index is the lower-case
// name used for lookups, and the name inside the entry keeps its spelling, so both must survive.
StoreTree SampleTree() {
    StoreTree t;
    auto& general = platform::AddKeyPath(t, "Software\\Korvel\\Halvo\\Settings\\General");
    general.values["trycount"] = {"TryCount", StoreValue::Number(10)};
    general.values["max"] = {"Max", StoreValue::Number(0xffffffffu)};
    // Holds the characters with a meaning in the format, control characters, and "]=[", which must
    // not be taken for syntax. The g ends the \x01 escape, as it is no hex digit.
    general.values["quote \"\\ name"] = {"Quote \"\\ Name", StoreValue::Text("a\"b\\c\nd\re\tf\x01g]=[")};
    general.values[""] = {"", StoreValue::Text("default value")};
    // Empty text is a value of its own and must not vanish or turn into a missing one.
    general.values["empty"] = {"Empty", StoreValue::Text("")};
    general.values["path"] = {"Path", StoreValue::Expand("%HOME%/dl \"x\"")};
    general.values["utf8"] = {"Utf8", StoreValue::Text("\xd0\x9f\xd1\x80\xd0\xb8")};
    // This key has no values and still has to be written and read back.
    platform::AddKeyPath(t, "AppEvents\\Schemes\\Apps\\Halvo\\HalvoDlEnd\\.Current");
    return t;
}

// Equal sizes, and every entry of a found in b, together mean that b has nothing extra. The sizes
// are asserted first for that reason.
void ExpectSameTree(const StoreTree& a, const StoreTree& b) {
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [k, key] : a) {
        auto it = b.find(k);
        ASSERT_NE(it, b.end()) << k;
        EXPECT_EQ(it->second.name, key.name);
        ASSERT_EQ(it->second.values.size(), key.values.size()) << k;
        for (const auto& [n, e] : key.values) {
            auto v = it->second.values.find(n);
            ASSERT_NE(v, it->second.values.end()) << n;
            EXPECT_EQ(v->second.name, e.name);
            EXPECT_TRUE(v->second.value == e.value) << n;
        }
    }
}

TEST(StoreText, EveryValueKindRoundTripsWithEscapes) {
    StoreTree original = SampleTree();
    std::string text = platform::FormatStoreText(original);
    // Numbers are written as eight hex digits, so 10 becomes 0000000a.
    EXPECT_NE(text.find("\"TryCount\"=dword:0000000a\n"), std::string::npos);
    EXPECT_NE(text.find("@=\"default value\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Path\"=expand:\"%HOME%/dl \\\"x\\\"\"\n"), std::string::npos);
    EXPECT_NE(text.find("[Software\\Korvel\\Halvo]\n"), std::string::npos) << "parents are keys";

    StoreTree back;
    auto r = platform::ParseStoreText(text, back);
    EXPECT_FALSE(r.damaged);
    ExpectSameTree(original, back);

    // Windows line ends read alike.
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    r = platform::ParseStoreText(crlf, back);
    EXPECT_FALSE(r.damaged);
    ExpectSameTree(original, back);
}

TEST(StoreText, KeyPathsAreNormalized) {
    // Leading, trailing and doubled separators are dropped. A path with no name left after that is
    // no key at all and gives nullopt.
    EXPECT_EQ(platform::NormalizeKeyPath("\\A\\\\B\\"), "A\\B");
    EXPECT_EQ(platform::NormalizeKeyPath("\\\\"), std::nullopt);
    EXPECT_EQ(platform::NormalizeKeyPath(""), std::nullopt);
    EXPECT_EQ(platform::NormalizeKeyPath("A\nB"), std::nullopt);
}

TEST(StoreText, UnreadableLinesStopTheReadAndMarkTheFileDamaged) {
    struct Case {
        const char* text;
        int badLine;
        int valuesKept;  // values of key K read before the bad line
    };
    const Case cases[] = {
        {"Halvo Settings Store 1\n[K]\n\"a\"=dword:1\n\"b\"=\"cut", 4, 1},
        {"Halvo Settings Store 1\n[K]\n\"a\"=dword:1\n\"b\"=dword:123456789\n; end\n", 4, 1},
        {"Halvo Settings Store 1\n[K]\n\"a\"=dword:1\n\"b\"=dword:\n; end\n", 4, 1},
        {"Halvo Settings Store 1\n[K]\n\"a\"=dword:1\n\"b\"=\"x\" junk\n; end\n", 4, 1},
        {"Halvo Settings Store 1\n[K]\n\"a\"=dword:1\n\"b\"=\"bad \\q escape\"\n; end\n", 4, 1},
        {"Halvo Settings Store 1\n[K]\n\"a\"=dword:1\n\"b\"=\"\\x4\"\n; end\n", 4, 1},
        {"Halvo Settings Store 1\n[K]\n\"a\"=dword:1\n\"b\"=hex:00\n; end\n", 4, 1},
        {"Halvo Settings Store 1\n[K]\n\"a\"=dword:1\n[K\n; end\n", 4, 1},
        {"Halvo Settings Store 1\n[K]\n\"a\"=dword:1\ngarbage\n\"b\"=dword:2\n; end\n", 4, 1},
        {"Halvo Settings Store 1\n\"a\"=dword:1\n[K]\n; end\n", 2, 0},  // value before any key
        {"Halvo Settings Store 1\n[K]\n\"a\"=dword:1\n\"b\"=dword:2\n", 5, 2},  // end line missing
        {"Halvo Settings Store 1\n[K]\n\"a\"=dword:1\n\"b\"=dword:2\n; en", 6, 2},
        {"Halvo Settings St\n[K]\n\"a\"=dword:1\n; end\n", 1, 1},  // damaged header, body read
    };
    for (const auto& c : cases) {
        StoreTree t;
        auto r = platform::ParseStoreText(c.text, t);
        EXPECT_TRUE(r.damaged) << c.text;
        EXPECT_EQ(r.badLine, c.badLine) << c.text;
        // Looks with count first, because t["k"] would add the key if it were absent. In the case
        // with a value before any key, reading stops before [K] and K never exists.
        int kept = t.count("k") ? static_cast<int>(t["k"].values.size()) : 0;
        EXPECT_EQ(kept, c.valuesKept) << c.text;
    }

    StoreTree t;
    EXPECT_FALSE(platform::ParseStoreText("", t).damaged) << "an empty file is an empty store";
    EXPECT_FALSE(platform::ParseStoreText("Halvo Settings Store 1\n\n; comment\n; end\n", t).damaged);
}

// A write cut short can end at any byte, so each length is tried. Cut 0 is an empty file and
// valid.
TEST(StoreText, EveryCutOfAValidFileReadsAPrefixSafely) {
    std::string text = platform::FormatStoreText(SampleTree());
    StoreTree full;
    platform::ParseStoreText(text, full);
    std::size_t fullValues = 0;
    for (const auto& [k, key] : full) fullValues += key.values.size();

    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        // A copy of exactly cut bytes, so a read past the end shows under the sanitizer.
        std::string part = text.substr(0, cut);
        StoreTree t;
        auto r = platform::ParseStoreText(part, t);
        std::size_t values = 0;
        for (const auto& [k, key] : t) values += key.values.size();
        // A cut may lose values but must never invent one.
        EXPECT_LE(values, fullValues);
        // Only the final line break may go without notice.
        if (cut > 0 && cut + 1 < text.size()) {
            EXPECT_TRUE(r.damaged) << "cut at " << cut;
        }
    }
    // Characters that steer the reader, put at every place of the text.
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (char c : {'"', '\\', '\n', '[', ']', '=', 'x', '\0'}) {
            std::string bent = text;
            // Overwrites one character and keeps the length. The result may be valid or damaged,
            // so nothing is asserted: the parser just has to return without a crash or a bad
            // access.
            bent[at] = c;
            StoreTree t;
            platform::ParseStoreText(bent, t);
        }
    }
}

}  // namespace
