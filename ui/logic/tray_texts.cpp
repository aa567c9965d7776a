#include "ui/logic/tray_texts.h"

#include "resources/strings.h"
#include "text/format.h"

namespace {

constexpr unsigned kSuspendedLine = 2448;  // "Suspended: %s"; then Cooperative, High priority
constexpr unsigned kSpeedUnits = 2451;     // "B/s", "KB/s", "MB/s", "GB/s"

// A limit in decimal units, one decimal below ten: "200 B/s", "1 KB/s", "1.5 MB/s".
std::string LimitText(std::int64_t bytes) {
    int unit = 0;
    // Tenths of the unit, rounded.
    std::int64_t tenths = bytes * 10;
    while (unit < 3 && tenths >= 9995) {
        tenths = (tenths + 500) / 1000;
        ++unit;
    }
    const std::string name = LoadText(kSpeedUnits + static_cast<unsigned>(unit));
    if (unit == 0 || tenths >= 100 || tenths % 10 == 0)
        return FormatText("%lld %s", static_cast<long long>((tenths + 5) / 10), name.c_str());
    return FormatText("%lld.%lld %s", static_cast<long long>(tenths / 10), static_cast<long long>(tenths % 10), name.c_str());
}

}  // namespace

std::string TrafficModeLine(int mode, std::int64_t limit) {
    if (mode != 0 && mode != 1) return LoadText(kSuspendedLine + 2);
    return FormatRuntime(LoadText(kSuspendedLine + static_cast<unsigned>(mode)).c_str(), LimitText(limit).c_str());
}

std::string TrayTooltip(int mode, std::int64_t limit, const std::string& text) {
    return TrafficModeLine(mode, limit) + "\n" + text;
}
