#pragma once
// Sizes and speeds as a window writes them, by the columns' number format
// (ColumnSettings::NumberFormat): bytes as they are, grouped, "123K", or
// readable in decimal ("1.5 MB") or binary ("1.4 MiB") units. The unit names
// and the decimal mark come from the language in force.

#include <cstdint>
#include <string>

enum SizeFormat {
    kSizePlain,      // "1500000"
    kSizeGrouped,    // "1 500 000"
    kSizeThousands,  // "1500 K"
    kSizeDecimal,    // "1.5 MB"
    kSizeBinary,     // "1.4 MiB"
    kSizeFormats
};

// A readable format (decimal or binary units).
bool IsReadableSizeFormat(int format);
std::string FormatSize(std::int64_t bytes, int format);
// Bytes a second: "2.1 MB/s" in a readable format, the bare number otherwise.
std::string FormatSpeed(std::int64_t bytesPerSecond, int format);
