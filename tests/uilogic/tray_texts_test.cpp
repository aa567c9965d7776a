// The tray tooltip names the traffic mode and its limit first, so the cut
// at the tray's length takes the queue's text, never the mode; the limit is
// written in the units the list and the status bar use.

#include <gtest/gtest.h>

#include "settings/size_text.h"
#include "ui/logic/tray_texts.h"

TEST(TrayTextsTest, TheModeAndItsLimitInTheWindowsUnits) {
    const struct {
        int mode;
        std::int64_t limit;
        int format;
        const char* line;
    } cases[] = {
        {1, 1000, kSizeDecimal, "Cooperative: 1.0 kB/s"},
        {1, 1500, kSizeDecimal, "Cooperative: 1.5 kB/s"},
        {1, 12345, kSizeDecimal, "Cooperative: 12.3 kB/s"},
        {1, 2500000, kSizeDecimal, "Cooperative: 2.5 MB/s"},
        {1, 9999, kSizeDecimal, "Cooperative: 10.0 kB/s"},
        {0, 200, kSizeDecimal, "Suspended: 200 B/s"},
        {0, 999, kSizeDecimal, "Suspended: 999 B/s"},
        {0, 0, kSizeDecimal, "Suspended: 0 B/s"},
        {1, 1536, kSizeBinary, "Cooperative: 1.5 KiB/s"},
        // The list's bare numbers, with the unit the tooltip has no header for.
        {1, 1500, kSizePlain, "Cooperative: 1500 B/s"},
        {1, 1500000, kSizeGrouped, "Cooperative: 1 500 000 B/s"},
        {0, 12345, kSizeThousands, "Suspended: 12 K B/s"},
        {2, 100000, kSizeDecimal, "High priority: no limit"},
        {2, 100000, kSizePlain, "High priority: no limit"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrafficModeLine(c.mode, c.limit, c.format), c.line) << c.limit << " format " << c.format;
    EXPECT_EQ(TrayTooltip(1, 1000, kSizeDecimal, "Open Halvo - Default.dlq"),
              "Cooperative: 1.0 kB/s\nOpen Halvo - Default.dlq");
}
