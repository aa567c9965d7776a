#include "ui/logic/tray_texts.h"

#include "resources/strings.h"
#include "settings/size_text.h"
#include "text/format.h"

namespace {

constexpr unsigned kSuspendedLine = 2448;  // "Suspended: %s"; then Cooperative, High priority
constexpr unsigned kBytesPerSecond = 2451; // "B/s"

std::string LimitText(std::int64_t bytes, int sizeFormat) {
    if (IsReadableSizeFormat(sizeFormat)) return FormatSpeed(bytes, sizeFormat);
    // The list's bare numbers carry no unit: the tooltip stands alone, so it names it.
    return FormatSpeed(bytes, sizeFormat) + " " + LoadText(kBytesPerSecond);
}

}  // namespace

std::string TrafficModeLine(int mode, std::int64_t limit, int sizeFormat) {
    if (mode != 0 && mode != 1) return LoadText(kSuspendedLine + 2);
    return FormatRuntime(LoadText(kSuspendedLine + static_cast<unsigned>(mode)).c_str(),
                         LimitText(limit, sizeFormat).c_str());
}

std::string TrayTooltip(int mode, std::int64_t limit, int sizeFormat, const std::string& text) {
    return TrafficModeLine(mode, limit, sizeFormat) + "\n" + text;
}
