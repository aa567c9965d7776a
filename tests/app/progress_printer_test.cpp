#include "app/console/progress_printer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int a, b;  // identities of two downloads

TEST(ProgressPrinter, WithoutTerminalOneLinePerStateChange) {
    ProgressPrinter p(false);
    EXPECT_EQ(p.Render({{&a, "a.zip", 1, false, 0, 0, ""}, {&b, "b.zip", 0, false, 0, 0, ""}}, 1000),
              "a.zip: Waiting in queue\nb.zip: Pause (0 bytes)\n");
    EXPECT_EQ(p.Render({{&a, "a.zip", 1, false, 0, 0, ""}, {&b, "b.zip", 0, false, 0, 0, ""}}, 1000), "");
    EXPECT_EQ(p.Render({{&a, "a.zip", 2, true, 500, 1000, ""}, {&b, "b.zip", 0, false, 0, 0, ""}}, 1000),
              "a.zip: Download\n");
    EXPECT_EQ(p.Render({{&a, "a.zip", 5, false, 1000, 1000, ""}}, 1000), "a.zip: Ok (1000 bytes)\n");
    // An error tells why.
    EXPECT_EQ(p.Render({{&b, "b.zip", 4, false, 0, 0, "404 Not Found"}}, 1000),
              "b.zip: Error (0 bytes): 404 Not Found\n");
}

TEST(ProgressPrinter, OnTerminalRedrawsActiveRowsAndTotalInPlace) {
    ProgressPrinter p(true);
    std::string first = p.Render({{&a, "a.zip", 2, true, 0, 4096, ""}, {&b, "b.zip", 1, false, 0, 0, ""}},
                                 1000);
    EXPECT_EQ(first.find("\x1b["), first.find("\x1b[K"));  // nothing to erase yet
    EXPECT_NE(first.find("a.zip"), std::string::npos);
    EXPECT_EQ(first.find("b.zip"), std::string::npos);  // not active
    EXPECT_NE(first.find("active 1, waiting 1, ok 0, errors 0"), std::string::npos);

    std::string second = p.Render({{&a, "a.zip", 2, true, 2048, 4096, ""}}, 1000);
    EXPECT_EQ(second.rfind("\x1b[2A\r\x1b[J", 0), 0u);  // two lines of the last frame erased
    EXPECT_NE(second.find(" 50%"), std::string::npos);
    EXPECT_NE(second.find("2.0 KB/s"), std::string::npos);
    EXPECT_NE(second.find("0:00:01"), std::string::npos);  // 2048 left at 2048 a second
    EXPECT_EQ(p.Clear(), "\x1b[2A\r\x1b[J");
    EXPECT_EQ(p.Clear(), "");
}

TEST(ProgressPrinter, RedrawKeepsToItsRowLimit) {
    int ids[5];
    std::vector<ProgressRow> rows;
    for (int& id : ids) rows.push_back({&id, "f.bin", 2, true, 10, 100, ""});
    ProgressPrinter p(true, 2);
    const std::string out = p.Render(rows, 1000);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);  // two downloads and the total
    EXPECT_NE(out.find("active 5,"), std::string::npos);
    EXPECT_EQ(p.Clear(), "\x1b[3A\r\x1b[J");
}

TEST(ProgressPrinter, HumanSizes) {
    EXPECT_EQ(HumanSize(0), "0 B");
    EXPECT_EQ(HumanSize(1023), "1023 B");
    EXPECT_EQ(HumanSize(1536), "1.5 KB");
    EXPECT_EQ(HumanSize(5LL << 30), "5.0 GB");
}

}  // namespace
