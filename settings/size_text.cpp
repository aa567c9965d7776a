#include "settings/size_text.h"

#include <cstdio>

#include "resources/strings.h"
#include "text/format.h"

namespace {

// Text numbers of the units: bytes, then the decimal and the binary steps.
constexpr unsigned kBytesText = 1860;
constexpr unsigned kDecimalTexts[] = {1861, 1862, 1863, 1864, 1874};
constexpr unsigned kBinaryTexts[] = {1865, 1866, 1867, 1868, 1875};
constexpr unsigned kPerSecondText = 1869;
constexpr unsigned kDecimalMarkText = 1870;

std::string Readable(std::int64_t bytes, bool binary) {
    const bool negative = bytes < 0;
    const double base = binary ? 1024.0 : 1000.0;
    double value = negative ? -static_cast<double>(bytes) : static_cast<double>(bytes);
    std::string sign = negative ? "-" : "";
    if (value < base) return sign + FormatInt(static_cast<std::int64_t>(value)) + " " + LoadText(kBytesText);
    const unsigned* units = binary ? kBinaryTexts : kDecimalTexts;
    int unit = -1;
    // Step up while the rounded figure would show the next unit's base
    // ("1000 kB" is "1.0 MB"), up to the last unit.
    while (unit < 4 && value >= base * 0.9995) {
        value /= base;
        ++unit;
    }
    char buffer[64];
    // Three figures at most: "1.5", "12.3", "123".
    if (value < 99.95)
        std::snprintf(buffer, sizeof buffer, "%.1f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    std::string number = buffer;
    if (const std::size_t dot = number.find('.'); dot != std::string::npos)
        number.replace(dot, 1, LoadText(kDecimalMarkText));
    return sign + number + " " + LoadText(units[unit]);
}

}  // namespace

bool IsReadableSizeFormat(int format) { return format == kSizeDecimal || format == kSizeBinary; }

std::string FormatSize(std::int64_t bytes, int format) {
    if (IsReadableSizeFormat(format)) return Readable(bytes, format == kSizeBinary);
    return FormatNumber(bytes, format);
}

std::string FormatSpeed(std::int64_t bytesPerSecond, int format) {
    if (!IsReadableSizeFormat(format)) return FormatNumber(bytesPerSecond, format);
    return FormatRuntime(LoadText(kPerSecondText).c_str(), FormatSize(bytesPerSecond, format).c_str());
}
