#include "text/tokens.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// All tokens from both overloads, which must agree.
std::vector<std::string> Tokens(const std::string& text, const std::string& separators) {
    std::vector<std::string> fromString, fromArray;
    std::size_t pos = 0;
    for (std::string t; !(t = NextToken(text, separators, pos)).empty();) fromString.push_back(t);
    pos = 0;
    for (std::string t; !(t = NextToken(text.c_str(), separators.c_str(), pos)).empty();) fromArray.push_back(t);
    EXPECT_EQ(fromString, fromArray) << text;
    return fromString;
}

}  // namespace

TEST(NextToken, SkipsRunsOfSeparators) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Tokens("\r\n\r\nline one\r\n\r\nline two", "\r\n"), (V{"line one", "line two"}));
    EXPECT_EQ(Tokens("exe; zip,,rar ;", "; ,"), (V{"exe", "zip", "rar"}));
    EXPECT_EQ(Tokens("ERROR, PROXY", ","), (V{"ERROR", " PROXY"}));  // a blank after a comma is kept
    EXPECT_EQ(Tokens("", ","), V{});
    EXPECT_EQ(Tokens(",,,", ","), V{});
    EXPECT_EQ(Tokens("whole", ""), V{"whole"});
}

TEST(NextToken, PositionIsLeftAfterTrailingSeparators) {
    std::string text = "ab,,cd";
    std::size_t pos = 0;
    EXPECT_EQ(NextToken(text, ",", pos), "ab");
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(NextToken(text, ",", pos), "cd");
    EXPECT_EQ(pos, 6u);
    EXPECT_EQ(NextToken(text, ",", pos), "");
    pos = 1000;  // past the end: used up, never read
    EXPECT_EQ(NextToken(text, ",", pos), "");
    EXPECT_EQ(pos, text.size());
    pos = 0;
    EXPECT_EQ(NextToken(nullptr, ",", pos), "");
    EXPECT_EQ(NextToken("a b", nullptr, pos), "a b");
}

TEST(ExtractNumbers, PassiveReplyAndCapacity) {
    std::int64_t v[7] = {};
    ASSERT_EQ(ExtractNumbers("227 Entering Passive Mode (10,0,0,1,4,1).", v, 7), 7);
    EXPECT_EQ(std::vector<std::int64_t>(v, v + 7), (std::vector<std::int64_t>{227, 10, 0, 0, 1, 4, 1}));

    // More runs than room: only the first ones are stored, the count tells.
    std::int64_t small[3] = {-1, -1, -1};
    EXPECT_EQ(ExtractNumbers("227 (192,168,1,2,195,80)", small, 2), 7);
    EXPECT_EQ(small[0], 227);
    EXPECT_EQ(small[1], 192);
    EXPECT_EQ(small[2], -1);  // never written past capacity

    EXPECT_EQ(ExtractNumbers("no digits", v, 7), 0);
    EXPECT_EQ(ExtractNumbers("", v, 7), 0);
    EXPECT_EQ(ExtractNumbers("1 2 3", nullptr, 0), 3);
    EXPECT_EQ(ExtractNumbers("1 2 3", v, -5), 3);
}

TEST(ExtractNumbers, LongRunsStayIn64Bits) {
    std::int64_t v[3] = {};
    ASSERT_EQ(ExtractNumbers("size 5000000000 big 99999999999999999999999 end 12", v, 3), 3);
    EXPECT_EQ(v[0], 5000000000LL);
    EXPECT_EQ(v[1], INT64_MAX);  // nineteen nines exceed the range
    EXPECT_EQ(v[2], 12);
    // The first 19 digits of a longer run give its value.
    ASSERT_EQ(ExtractNumbers("12345678901234567890123", v, 1), 1);
    EXPECT_EQ(v[0], 1234567890123456789LL);
}
