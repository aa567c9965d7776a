// What messages show of outside text: clipped lines, and places to wrap.
#include <gtest/gtest.h>

#include "text/message_text.h"

namespace {

// Checks how outside text is prepared for messages: clipping counts characters, either per line or
// over the whole text, and marks a cut, while long runs get places to wrap. Expected results are
// joined from the two constants here, a UTF-8 ellipsis and a zero-width space, each three bytes
// long.
const std::string kEllipsis = "\xE2\x80\xA6";
const std::string kBreak = "\xE2\x80\x8B";

TEST(MessageTextTest, ClipsLinesByCharactersNotBytes) {
    struct Case {
        const char* name;
        std::string in;
        std::size_t max;
        std::string out;
    };
    const std::string e = "\xC3\xA9";  // two bytes, one character
    const Case cases[] = {
        {"short line kept", "abc", 3, "abc"},
        {"long line cut", "abcdef", 3, "abc" + kEllipsis},
        {"each line on its own", "abcdef\nxy\nuvwxyz", 3, "abc" + kEllipsis + "\nxy\nuvw" + kEllipsis},
        {"characters of two bytes", e + e + e + e, 3, e + e + e + kEllipsis},
        {"never inside a character", "ab" + e + "cd", 3, "ab" + e + kEllipsis},
        {"empty lines", "\n\n", 1, "\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipMessageLines(c.in, c.max), c.out);
    }
    EXPECT_EQ(ClipText(std::string(5000, 'x')), std::string(kQuotedLineCharacters, 'x') + kEllipsis);
    // The line break counts as a character here: a, b and the break use up the three.
    // ClipMessageLines instead gives each line its own limit.
    EXPECT_EQ(ClipText("ab\ncd", 3), "ab\n" + kEllipsis);
}

TEST(MessageTextTest, LongRunsGetPlacesToWrap) {
    EXPECT_EQ(BreakLongRuns("abcdefg", 3), "abc" + kBreak + "def" + kBreak + "g");
    EXPECT_EQ(BreakLongRuns("abc def\nghi", 3), "abc def\nghi");
    EXPECT_EQ(BreakLongRuns("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9" + kBreak + "\xC3\xA9");
    // A quoted line of any length comes out short enough for a box.
    const std::string shown = MessageBoxText("Invalid string [" + std::string(100000, 'x') + "] - ignored.");
    // Allows 300 bytes of text plus three bytes for each break: one per full run, and one to
    // spare.
    EXPECT_LT(shown.size(), 300u + 3 * (300 / kMessageRunCharacters + 1));
}

}  // namespace
