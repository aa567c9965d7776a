// The tray tooltip names the traffic mode and its limit first, so the cut
// at the tray's length takes the queue's text, never the mode.

#include <gtest/gtest.h>

#include "ui/logic/tray_texts.h"

TEST(TrayTextsTest, TheModeAndItsLimitInReadableUnits) {
    const struct {
        int mode;
        std::int64_t limit;
        const char* line;
    } cases[] = {
        {1, 1000, "Cooperative: 1 KB/s"},      {1, 1500, "Cooperative: 1.5 KB/s"},
        {1, 12345, "Cooperative: 12 KB/s"},    {1, 2500000, "Cooperative: 2.5 MB/s"},
        {1, 9999, "Cooperative: 10 KB/s"},     {0, 200, "Suspended: 200 B/s"},
        {0, 999, "Suspended: 999 B/s"},        {0, 0, "Suspended: 0 B/s"},
        {2, 100000, "High priority: no limit"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrafficModeLine(c.mode, c.limit), c.line) << c.limit;
    EXPECT_EQ(TrayTooltip(1, 1000, "Open Halvo - Default.dlq"), "Cooperative: 1 KB/s\nOpen Halvo - Default.dlq");
}
