// Long words of a tooltip are broken so that the tooltip fits on the screen.

#include <gtest/gtest.h>

#include "ui/logic/tooltip_text.h"

TEST(TooltipTextTest, OnlyWordsLongerThanALineAreBroken) {
    const struct {
        const char* text;
        const char* broken;
    } cases[] = {
        {"", ""},
        {"short words stay as they are", "short words stay as they are"},
        {"abcdefgh", "abcdefgh"},
        {"abcdefghi", "abcdefgh\ni"},
        {"GET /abcdefghijklmnop HTTP/1.0", "GET /abcdefg\nhijklmno\np HTTP/1.0"},
        {"abc defghijkl", "abc defghijk\nl"},
        {"abcdefgh\nabcdefgh", "abcdefgh\nabcdefgh"},
        // Characters, not bytes: a Cyrillic letter is two bytes and never split.
        {"абвгдеёжзи", "абвгдеёж\nзи"},
    };
    for (const auto& c : cases) EXPECT_EQ(BreakLongWords(c.text, 8), c.broken) << c.text;
    EXPECT_EQ(BreakLongWords("abcdef", 0), "abcdef");
}
